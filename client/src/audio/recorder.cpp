/*
 * Gathers mono samples in a buffer shared with the input callback and turns them into WAV bytes at
 * the end. start_with settles the rate and reserves the buffer before any stream exists; from then
 * on the callback adds sound through append. Synthetic mode has no callback: the methods here that
 * examine or convert the sound call pump_synthetic first, which extends the tone up to the present
 * moment. The level functions work on plain vectors and leave the locking to their callers.
 */
#include "client/src/audio/recorder.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

#include <fmt/format.h>

#include "shared/src/audio_engine/resample.hpp"
#include "shared/src/audio_engine/wav.hpp"

namespace client::audio {

void AudioRecorder::reserve_for(std::uint32_t rate) {
  auto samples = take_->samples.lock_or_recover();
  std::size_t& limit = take_->limit;
  // At 48000 the first try is 57,600,000 samples; one refusal halves it to 28,800,000, which is 10
  // minutes. If every try is refused the limit ends at 0 and append keeps nothing.
  limit = static_cast<std::size_t>(rate) * kMaxTakeSecs;
  // Reserved address space; pages are only touched as the take grows. A system that will not
  // reserve that much gets a shorter bound rather than a callback that allocates.
  while (limit > 0) {
    try {
      samples->reserve(limit);
      return;
    } catch (const std::bad_alloc&) {
      limit /= 2;
    }
  }
}

// The caller holds the samples' lock. A buffer that fits only partly is cut: with a limit of 1000
// and 900 held, 256 new samples leave 100 kept and set full. A buffer that fits exactly leaves
// full unset until more sound arrives.
void AudioRecorder::append(Take& take, std::vector<float>& samples, std::span<const float> mono) {
  const std::size_t room = take.limit > samples.size() ? take.limit - samples.size() : 0;
  const std::size_t n = std::min(room, mono.size());
  samples.insert(samples.end(), mono.begin(), mono.begin() + static_cast<std::ptrdiff_t>(n));
  if (n < mono.size()) take.full.store(true);
}

// A missing device, configuration or stream is not reported as an error: the caller gets a
// recorder whose live() is false.
base::Result<std::unique_ptr<AudioRecorder>> AudioRecorder::start_with(AudioBackend backend) {
  std::unique_ptr<AudioRecorder> r(new AudioRecorder());
  r->started_at_ = monotonic_now();
  if (backend == AudioBackend::Synthetic) {
    r->device_name_ = "Synthetic input";
    r->sample_rate_ = kSyntheticRate;
    r->synthetic_since_ = r->started_at_;
    r->reserve_for(r->sample_rate_);
    r->pump_synthetic();
    return r;
  }
  if (backend != AudioBackend::Device) {
    r->reserve_for(r->sample_rate_);
    return r;
  }
  auto device = default_host().default_input_device();
  if (!device) {
    r->reserve_for(r->sample_rate_);
    return r;
  }
  auto name = device->name();
  r->device_name_ = name ? *name : std::string("Unknown Device");
  auto config = device->default_input_config();
  if (!config) {
    r->reserve_for(r->sample_rate_);
    return r;
  }
  r->sample_rate_ = config->sample_rate;
  // The bound has to be set before the stream is built: with a limit of 0, append would drop the
  // first buffers and set full.
  r->reserve_for(r->sample_rate_);
  auto stream = build_mono_input(*device, *config, [take = r->take_](std::span<const float> mono) {
    auto samples = take->samples.lock_or_recover();
    append(*take, *samples, mono);
  });
  // A stream that will not play is dropped here, so live() stays false.
  if (stream && stream->play()) r->stream_ = std::move(stream);
  return r;
}

void AudioRecorder::pump_synthetic() {
  if (!synthetic_since_) return;
  const double secs = seconds_between(*synthetic_since_, monotonic_now());
  const auto target = static_cast<std::size_t>(std::max(secs, 0.0) * 48000.0);
  auto samples = take_->samples.lock_or_recover();
  // At least 480 samples (10 ms) are asked for, so a read right after the start already finds some
  // tone.
  const std::size_t end = std::min(std::max({samples->size(), target, std::size_t{480}}), take_->limit);
  if (std::max(target, std::size_t{480}) > take_->limit) take_->full.store(true);
  for (std::size_t i = samples->size(); i < end; ++i) {
    // The sine is computed from the sample's index in the take, so the tone runs on without a jump
    // between calls.
    const float t = static_cast<float>(i) / 48000.0f;
    samples->push_back(std::sin((t * 440.0f) * 6.2831855f) * 0.3f);
  }
}

std::string take_limit_text(std::size_t limit, std::uint32_t rate) {
  // A bound halved three times from 20 minutes is 150 seconds, not a whole number of minutes, and
  // reads "150-second". The divisor is at least 1, so a rate of 0 cannot divide by zero.
  const std::size_t secs = limit / std::max<std::uint32_t>(rate, 1);
  const std::string span = secs % 60 == 0 ? fmt::format("{}-minute", secs / 60) : fmt::format("{}-second", secs);
  return fmt::format("The recording reached its {} limit and stopped; what was recorded is kept.", span);
}

std::optional<std::string> AudioRecorder::limit_message() {
  // pump_synthetic takes the samples' lock itself, so it runs before this method takes it.
  pump_synthetic();
  if (!take_->full.load()) return std::nullopt;
  auto samples = take_->samples.lock_or_recover();  // the bound is read under the samples' lock
  return take_limit_text(take_->limit, sample_rate_);
}

bool signal_in(const std::vector<float>& s, std::uint32_t sample_rate) {
  // So short a take is too little to judge and counts as having sound.
  if (s.size() < 1000) return true;
  const std::size_t n = std::min<std::size_t>(s.size(), sample_rate);
  float sum = 0;
  for (std::size_t i = s.size() - n; i < s.size(); ++i) sum += s[i] * s[i];
  // The measure is the root mean square of the last second; the test tone, with amplitude 0.3,
  // gives about 0.21.
  return std::sqrt(sum / static_cast<float>(n)) > 0.003f;
}

bool AudioRecorder::has_signal() {
  pump_synthetic();
  auto samples = take_->samples.lock_or_recover();
  return signal_in(*samples, sample_rate_);
}

std::vector<float> waveline_of(const std::vector<float>& s, std::uint32_t sample_rate, std::size_t count,
                               double idle_phase) {
  std::vector<float> v(count, 0.0f);
  if (s.empty()) {
    for (std::size_t i = 0; i < count; ++i)
      v[i] = static_cast<float>(std::sin(0.2 * static_cast<double>(i) + idle_phase) * 0.5);
    return v;
  }
  const std::size_t window = std::min<std::size_t>(s.size(), sample_rate / 2);
  const std::size_t from = s.size() - window;
  // At 48000 with a count of 100, the window is 24000 samples and each value covers 240. With
  // fewer samples than values the step is 1, and the values past the window stay 0.
  const std::size_t step = std::max<std::size_t>(window / std::max<std::size_t>(count, 1), 1);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t start = i * step;
    if (start >= window) continue;
    const std::size_t end = std::min(window, start + step);
    float sum = 0;
    for (std::size_t k = start; k < end; ++k) sum += s[from + k] * s[from + k];
    v[i] = std::sqrt(sum / static_cast<float>(end - start));
  }
  float peak = 0;
  for (float x : v) peak = std::max(peak, x);
  // The loudest value is scaled to 0.8, so quiet speech still shows; below the threshold nothing
  // is scaled, which keeps near silence from being drawn as loud sound.
  if (peak > 0.001f)
    for (float& x : v) x = std::min(x * 0.8f / peak, 1.0f);
  return v;
}

std::vector<float> AudioRecorder::get_waveline(std::size_t count) {
  pump_synthetic();
  auto samples = take_->samples.lock_or_recover();
  double phase = 0;
  if (samples->empty()) {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    // The idle wave takes its phase from the wall clock, so it moves on between calls without any
    // stored state.
    phase = std::max(std::chrono::duration<double>(since_epoch).count(), 0.0) * 5.0;
  }
  return waveline_of(*samples, sample_rate_, count, phase);
}

base::Result<std::vector<std::uint8_t>> AudioRecorder::stop(std::unique_ptr<AudioRecorder> r) {
  // Brings the tone up to the moment of stopping; a device take is left as it is.
  r->pump_synthetic();
  if (r->stream_) {
    (void)r->stream_->pause();
    r->stream_.reset();
  }
  // The input stream is gone, so nothing else holds the take: it is converted where it lies
  // rather than copied first.
  std::vector<float> at16k;
  {
    auto samples = r->take_->samples.lock_or_recover();
    at16k = shared::audio_engine::resample(*samples, r->sample_rate_, 16000);
  }
  return shared::audio_engine::encode_wav_mono16(at16k, 16000);
}

}  // namespace client::audio
