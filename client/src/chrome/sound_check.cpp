#include "client/src/chrome/sound_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace client::chrome {

float meter_after(float level, std::span<const float> chunk) {
  double sum = 0;
  for (float s : chunk) sum += double(s) * s;
  const float rms = static_cast<float>(std::sqrt(sum / double(std::max<std::size_t>(1, chunk.size()))));
  return std::max(rms, level * 0.95f);
}

std::pair<std::string, VerdictKind> sound_check_verdict(float level, uint64_t pitched, uint64_t unpitched) {
  const double db = 20 * std::log10(std::max(double(level), 0.000001));
  const uint64_t total = pitched + unpitched;
  const bool silent = db < -55, quiet = !silent && db < -42, loud = db > -4;
  if (loud) return {"Very loud. Move back a little: it may distort.", VerdictKind::Problem};
  if (quiet) return {"Quiet. Play louder or move closer to the microphone.", VerdictKind::Problem};
  if (total < 6) {
    if (silent) return {"Nothing heard yet. Play a note.", VerdictKind::Neutral};
    return {"Play a few notes, then a passage from your score.", VerdictKind::Neutral};
  }
  const float ratio = static_cast<float>(pitched) / static_cast<float>(total);
  const auto understood = [&](std::string_view s) { return fmt::format("Understood {} of {} notes struck. {}", pitched, total, s); };
  if (ratio >= 0.8f) return {understood("The page turner understands your sound."), VerdictKind::Good};
  if (ratio >= 0.5f)
    return {understood("It misses some notes. Try closer to the microphone, or a little louder."),
            VerdictKind::Neutral};
  return {understood("It cannot follow this well: most notes had no clear pitch. Noise in the room or a buzzing "
                     "string is the usual cause."),
          VerdictKind::Problem};
}

std::optional<SoundCheckReading> MicrophonePageTurn::sound_check() const {
  if (!stream_ || !meter_) return std::nullopt;
  float level = 0;
  {
    std::lock_guard lock(meter_->m);
    level = meter_->level;
  }
  SoundCheckReading r;
  auto [text, kind] = sound_check_verdict(level, 0, 0);
  r.verdict = std::move(text);
  r.verdict_kind = kind;
  return r;
}

base::Result<void> MicrophonePageTurn::start_sound_check() {
  stop_sound_check();
  std::unique_ptr<audio::Device> device = host_().default_input_device();
  if (!device) return base::err(std::string(kNoMicrophone));
  const auto config = device->default_input_config();
  if (!config) return base::err(fmt::format("The microphone could not be opened: {}", config.error()));
  auto meter = std::make_shared<Meter>();
  // The input callback only takes the meter's short lock.
  std::unique_ptr<audio::Stream> stream = audio::build_mono_input(*device, *config, [meter](std::span<const float> mono) {
    std::lock_guard lock(meter->m);
    meter->level = meter_after(meter->level, mono);
  });
  if (!stream) return base::err(std::string("The microphone could not be opened."));
  if (auto played = stream->play(); !played)
    return base::err(fmt::format("The microphone could not be started: {}", played.error()));
  meter_ = std::move(meter);
  stream_ = std::move(stream);
  return base::ok();
}

void MicrophonePageTurn::stop_sound_check() {
  stream_.reset();
  meter_.reset();
}

}  // namespace client::chrome
