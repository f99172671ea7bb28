/*
 * Prepares a clip at the output's sample rate and tracks its playing position by one of two
 * routes: the stream callback moves it in Device mode, elapsed clock time in Synthetic mode. The
 * interface and the callback meet in shared cells, where a queued seek is taken up before the
 * position moves. A seek on a paused or finished clip, and a stop, also write the position at
 * once. In Synthetic mode position and finished are only as fresh as the last advance_synthetic.
 */
#include "client/src/audio/clip_player.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "shared/src/audio_engine/clip_decode.hpp"

namespace client::audio {

namespace {

// A float cannot hold all integers above 2^24: a total of 16777219 becomes 16777220, so at q = 1
// the product would pass the end without the min.
std::size_t seek_target(float q, std::size_t total) {
  return std::min(total, static_cast<std::size_t>(q * static_cast<float>(total)));
}

// Applies a pending seek, if any; the caller holds no lock of the cells.
void apply_pending_seek(AudioPlayer::Cells& c, std::size_t total) {
  // This guard stays held while position and finished are taken, in the documented lock order, so
  // a newer seek cannot slip in between.
  auto seek = c.pending_seek.lock_or_recover();
  if (!seek->has_value()) return;
  const float q = **seek;
  seek->reset();
  auto pos = c.position.lock_or_recover();
  *pos = seek_target(q, total);
  *c.finished.lock_or_recover() = false;
}

}  // namespace

base::Result<std::unique_ptr<AudioPlayer>> AudioPlayer::start_with(AudioBackend backend, std::vector<std::uint8_t> clip,
                                                                   std::string clip_label) {
  std::unique_ptr<AudioPlayer> p(new AudioPlayer());
  p->clip_label_ = std::move(clip_label);
  if (backend == AudioBackend::Synthetic) {
    // Nothing is played, so only the length of the prepared clip is needed.
    auto length = shared::audio_engine::prepared_length(clip, kSyntheticRate);
    if (!length) return base::err(length.error());
    p->total_ = *length;
    p->sample_rate_ = kSyntheticRate;
    p->synthetic_clock_.emplace(monotonic_now());
    return p;
  }
  if (backend != AudioBackend::Device) return base::err(kClipTexts.no_device);
  auto target = find_output(default_host(), kClipTexts);
  if (!target) return base::err(target.error());
  // The clip is held whole at the output's rate, in a buffer nothing clears before it is filled.
  auto held = std::make_shared<shared::audio_engine::HeldSamples>();
  if (auto prepared = shared::audio_engine::prepare_clip_into(clip, target->config.sample_rate, *held); !prepared)
    return base::err(prepared.error());
  // The length must be read before held is moved into the callback below.
  p->total_ = held->size();
  p->sample_rate_ = target->config.sample_rate;
  auto stream = open_output(
      *target, kClipTexts,
      [cells = p->cells_, held = std::move(held)](float* out, std::size_t frames, std::uint16_t channels) {
        const std::span<const float> samples = std::as_const(*held).samples();
        const std::size_t total = samples.size();
        apply_pending_seek(*cells, total);
        bool at_end = false;
        {
          auto pos = cells->position.lock_or_recover();
          for (std::size_t f = 0; f < frames; ++f) {
            float v = 0.0f;
            if (*pos < total) v = samples[(*pos)++];
            // The mono sample goes to all channels, and position counts frames: 480 stereo frames
            // write 960 floats but advance it by 480. Past the end, v stays silent.
            for (std::uint16_t c = 0; c < channels; ++c) out[f * channels + c] = v;
          }
          at_end = *pos >= total;
        }
        if (at_end) *cells->finished.lock_or_recover() = true;
      });
  if (!stream) return base::err(stream.error());
  p->stream_ = std::move(*stream);
  return p;
}

void AudioPlayer::advance_synthetic() {
  if (!synthetic_clock_) return;
  auto clock = synthetic_clock_->lock_or_recover();
  const Instant now = monotonic_now();
  const double elapsed = seconds_between(*clock, now);
  *clock = now;
  apply_pending_seek(*cells_, total_);
  if (paused()) return;
  auto pos = cells_->position.lock_or_recover();
  *pos = std::min(total_, *pos + static_cast<std::size_t>(std::max(elapsed, 0.0) * sample_rate_));
  if (*pos >= total_) *cells_->finished.lock_or_recover() = true;
}

std::size_t AudioPlayer::position() { return *cells_->position.lock_or_recover(); }
bool AudioPlayer::finished() { return *cells_->finished.lock_or_recover(); }

void AudioPlayer::play() {
  advance_synthetic();
  if (finished()) seek(0.0f);
  advance_synthetic();
  if (stream_) (void)stream_->play();
  *paused_.lock_or_recover() = false;
  *cells_->finished.lock_or_recover() = false;
}

void AudioPlayer::pause() {
  // Time played so far must be counted before the flag is set, since a paused clip no longer
  // advances.
  advance_synthetic();
  if (stream_) (void)stream_->pause();
  *paused_.lock_or_recover() = true;
}

void AudioPlayer::toggle_play_pause() {
  if (paused()) {
    play();
    return;
  }
  advance_synthetic();
  if (finished())
    play();
  else
    pause();
}

void AudioPlayer::stop() {
  if (stream_) (void)stream_->pause();
  *paused_.lock_or_recover() = true;
  *cells_->pending_seek.lock_or_recover() = 0.0f;
  auto pos = cells_->position.lock_or_recover();
  *pos = 0;
  *cells_->finished.lock_or_recover() = false;
}

void AudioPlayer::seek(float fraction) {
  // NaN passes through clamp unchanged and has no valid integer conversion, so it becomes the
  // start.
  const float q = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
  *cells_->pending_seek.lock_or_recover() = q;
  auto pos = cells_->position.lock_or_recover();
  auto fin = cells_->finished.lock_or_recover();
  if (paused() || *fin) {
    *pos = seek_target(q, total_);
    *fin = total_ > 0 && *pos == total_;
  }
}

}  // namespace client::audio
