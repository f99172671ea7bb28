/*
 * Drives one click sequencer either from an output stream or, in synthetic mode, from elapsed
 * time. The device callback and the interface share the sequencer under its lock, so a new
 * timeline takes effect between buffers. With synthetic output, advance_synthetic renders the time
 * that has passed and throws the sound away, which moves the sequencer on as a device would.
 */
#include "client/src/audio/ruler_player.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace client::audio {

using shared::ruler_audio::AudioTimeline;
using shared::ruler_audio::ClickSequencer;

void RulerPlayer::fill(Sequencer& seq, float* out, std::size_t frames, std::uint16_t channels) {
  auto s = seq.lock_or_recover();
  if (channels == 1) {
    s->render(out, frames);
    return;
  }
  // Interleaved: mixed a stretch at a time into a buffer on the stack, then copied to each
  // channel (the callback never allocates).
  float mono[256];
  // A buffer of 600 frames is rendered as 256, 256 and 88. The lock is held across all the
  // stretches, so no change of timeline can fall between them.
  for (std::size_t f = 0; f < frames;) {
    const std::size_t n = std::min<std::size_t>(frames - f, std::size(mono));
    s->render(mono, n);
    for (std::size_t i = 0; i < n; ++i)
      for (std::uint16_t c = 0; c < channels; ++c) out[(f + i) * channels + c] = mono[i];
    f += n;
  }
}

base::Result<std::unique_ptr<RulerPlayer>> RulerPlayer::start_with(AudioBackend backend, AudioTimeline timeline,
                                                                   std::uint16_t bpm) {
  std::unique_ptr<RulerPlayer> p(new RulerPlayer());
  if (backend == AudioBackend::Synthetic) {
    p->sequencer_ = std::make_shared<Sequencer>(std::in_place, std::move(timeline), bpm, kSyntheticRate);
    p->synthetic_clock_.emplace(monotonic_now());
    return p;
  }
  if (backend != AudioBackend::Device) return base::err(kClickTexts.no_device);
  auto target = find_output(default_host(), kClickTexts);
  if (!target) return base::err(target.error());
  // The sequencer is built at the device's own rate, and before the stream, whose callback keeps
  // its own reference to it.
  p->sequencer_ = std::make_shared<Sequencer>(std::in_place, std::move(timeline), bpm, target->config.sample_rate);
  auto stream =
      open_output(*target, kClickTexts, [seq = p->sequencer_](float* out, std::size_t frames, std::uint16_t channels) {
        fill(*seq, out, frames, channels);
      });
  if (!stream) return base::err(stream.error());
  p->stream_ = std::move(*stream);
  return p;
}

void RulerPlayer::advance_synthetic() {
  if (!synthetic_clock_) return;
  auto clock = synthetic_clock_->lock_or_recover();
  const Instant now = monotonic_now();
  // The clock is locked before the sequencer and stays locked until the sound is rendered, so two
  // callers cannot count the same stretch of time twice.
  auto seq = sequencer_->lock_or_recover();
  const double secs = std::max(seconds_between(*clock, now), 0.0);
  const auto n = static_cast<std::int64_t>(std::trunc(secs * seq->sample_rate()));
  *clock = now;
  float skipped[256];
  for (std::int64_t i = 0; i < n;) {
    // At 48000, 0.1 s is 4800 samples: 18 blocks of 256 and a last one of 192.
    const auto k = std::min<std::int64_t>(n - i, static_cast<std::int64_t>(std::size(skipped)));
    seq->render(skipped, static_cast<std::size_t>(k));
    i += k;
  }
}

void RulerPlayer::set_timeline(AudioTimeline timeline, std::uint16_t bpm) {
  // The time already passed is rendered with the old timeline first; otherwise it would be counted
  // at the new tempo.
  advance_synthetic();
  sequencer_->lock_or_recover()->set_timeline(std::move(timeline), bpm);
}

float RulerPlayer::phase() {
  advance_synthetic();
  return sequencer_->lock_or_recover()->phase();
}

// These three readers do not advance the synthetic clock, so they show the sequencer as the last
// advance or change left it.
AudioTimeline RulerPlayer::timeline() { return sequencer_->lock_or_recover()->timeline(); }
std::uint16_t RulerPlayer::bpm() { return sequencer_->lock_or_recover()->bpm(); }
std::int64_t RulerPlayer::clock() { return sequencer_->lock_or_recover()->clock(); }

}  // namespace client::audio
