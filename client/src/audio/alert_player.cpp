/*
 * Renders a mono sound at the output's own rate, then lets the stream's callback copy it out once,
 * the same sample to each channel.
 */
#include "client/src/audio/alert_player.hpp"

#include "shared/src/safety/lock_ext.hpp"

namespace client::audio {

base::Result<std::unique_ptr<AlertPlayer>> AlertPlayer::play_with(
    AudioBackend backend, const std::function<std::vector<float>(std::uint32_t)>& render) {
  std::unique_ptr<AlertPlayer> p(new AlertPlayer());
  // Success, not an error: the player comes back without a stream and has_stream() is false.
  if (backend != AudioBackend::Device) return p;
  auto target = find_output(default_host(), kAlertTexts);
  if (!target) return base::err(target.error());
  auto position = std::make_shared<shared::safety::Mutex<std::size_t>>(0);
  auto stream = open_output(
      *target, kAlertTexts,
      [position, samples = render(target->config.sample_rate)](float* out, std::size_t frames, std::uint16_t channels) {
        auto pos = position->lock_or_recover();
        for (std::size_t f = 0; f < frames; ++f) {
          // Past the last sample the callback writes silence, so a sound ends without stopping the
          // stream.
          const float v = *pos < samples.size() ? samples[*pos] : 0.0f;
          ++*pos;
          // Frames are interleaved: with 2 channels, frame 3 fills out[6] and out[7].
          for (std::uint16_t c = 0; c < channels; ++c) out[f * channels + c] = v;
        }
      });
  if (!stream) return base::err(stream.error());
  p->stream_ = std::move(*stream);
  return p;
}

}  // namespace client::audio
