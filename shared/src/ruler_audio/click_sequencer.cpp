/*
 * Plays a looping timeline against a running count of output samples. The render loop starts the
 * clicks that are due, mixes the ringing voices up to the next start, then advances the clock.
 * Event times are computed from an anchor, the sample where a known cycle began, and a new
 * timeline or tempo moves that anchor so that the current fraction of the cycle is kept.
 */
#include "shared/src/ruler_audio/click_sequencer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shared::ruler_audio {

namespace {
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
}

ClickSequencer::ClickSequencer(AudioTimeline timeline, std::uint16_t bpm, std::uint32_t sample_rate)
    : timeline_(std::move(timeline)), sample_rate_(std::max<std::uint32_t>(sample_rate, 1)), bpm_(clamp_bpm(bpm)) {
  // Every sound is made here at the output rate, so render only reads finished buffers.
  for (int p = 0; p < kClickPitchCount; ++p) sounds_[p] = generate_click_pcm(static_cast<ClickPitch>(p), sample_rate_);
  next_at_ = timeline_.events.empty() ? kNever : event_at(0, 0);
}

// Four beats at 120 bpm and 48000 Hz make 4 * 60 * 48000 / 120 = 96000 samples.
double ClickSequencer::cycle_samples() const {
  return static_cast<double>(std::max<std::uint32_t>(timeline_.beats, 1)) * 60.0 * sample_rate_ / bpm_;
}

double ClickSequencer::position() const {
  return static_cast<double>(clock_ - anchor_) / cycle_samples() + static_cast<double>(anchor_cycle_);
}

// Takes cycles counted from the anchor, whereas next_cycle_ is an absolute count; callers subtract
// the anchor's cycle first.
std::int64_t ClickSequencer::event_at(std::uint64_t cycle_from_anchor, std::size_t index) const {
  return anchor_ + static_cast<std::int64_t>(
                       sample_offset(cycle_from_anchor, timeline_.events[index], timeline_, bpm_, sample_rate_));
}

float ClickSequencer::phase() const {
  const double x = position();
  return static_cast<float>(x - std::trunc(x));
}

void ClickSequencer::start_due_clicks() {
  const auto& events = timeline_.events;
  // Several clicks due at the same sample all start.
  while (!events.empty() && next_at_ <= clock_) {
    // With all slots taken the oldest voice is cut off. The rest shift down, which keeps the array
    // in order of age.
    if (voice_count_ == kMaxVoices) {
      std::move(voices_.begin() + 1, voices_.end(), voices_.begin());
      --voice_count_;
    }
    voices_[voice_count_++] = {static_cast<std::uint8_t>(events[next_index_].pitch), 0};
    if (++next_index_ >= events.size()) {
      next_index_ = 0;
      ++next_cycle_;
    }
    next_at_ = event_at(next_cycle_ - anchor_cycle_, next_index_);
  }
}

void ClickSequencer::render(float* out, std::size_t n) {
  std::fill(out, out + n, 0.0f);
  std::size_t pos = 0;
  while (pos < n) {
    start_due_clicks();
    // Up to the next click start, the ringing voices are the same for every sample: each is
    // added over the whole stretch, oldest first, so every sample sums its voices in one order.
    std::size_t len = n - pos;
    // start_due_clicks leaves next_at_ after the clock, so the stretch is at least one sample long
    // and the loop advances.
    if (next_at_ != kNever && next_at_ > clock_)
      len = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(len), next_at_ - clock_));
    std::size_t kept = 0;
    for (std::size_t v = 0; v < voice_count_; ++v) {
      Voice voice = voices_[v];
      const auto& sound = sounds_[voice.sound];
      if (voice.index < sound.size()) {
        const std::size_t m = std::min<std::size_t>(len, sound.size() - voice.index);
        const float* from = sound.data() + voice.index;
        for (std::size_t i = 0; i < m; ++i) out[pos + i] += from[i];
      }
      voice.index += static_cast<std::uint32_t>(len);
      // Voices with samples left are packed to the front in the same order; finished ones drop
      // out.
      if (voice.index < sound.size()) voices_[kept++] = voice;
    }
    voice_count_ = kept;
    clock_ += static_cast<std::int64_t>(len);
    pos += len;
  }
  for (std::size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void ClickSequencer::set_timeline(AudioTimeline t, std::uint16_t bpm) {
  bpm = clamp_bpm(bpm);
  if (t.cycle_ms == timeline_.cycle_ms && t.beats == timeline_.beats && t.events == timeline_.events && bpm == bpm_)
    return;
  const bool same_beats = t.beats == timeline_.beats;
  // Must be read before the timeline and tempo are replaced, because position() depends on both.
  const double x = position();
  const std::uint64_t g = static_cast<std::uint64_t>(std::max(std::floor(x), 0.0));
  const double f = x - static_cast<double>(g);
  bool same_shape = same_beats && t.events.size() == timeline_.events.size();
  for (std::size_t i = 0; same_shape && i < t.events.size(); ++i) {
    const AudioClickEvent& a = timeline_.events[i];
    const AudioClickEvent& b = t.events[i];
    // Positions are compared as fractions by cross products, so 1/2 equals 2/4.
    same_shape = a.position_num * b.position_den == b.position_num * a.position_den && a.pitch == b.pitch;
  }
  // A next click counted in a cycle before the current one would put it a whole wrap of the
  // counter away; look it up afresh instead.
  if (next_cycle_ < g) same_shape = false;
  timeline_ = std::move(t);
  bpm_ = bpm;
  // At 48000 Hz with four beats, going from 120 to 60 bpm at sample 48000 keeps f = 0.5. The new
  // cycle has 192000 samples, so the anchor becomes 48000 - 96000 = -48000; a negative anchor is
  // normal.
  anchor_ = clock_ - static_cast<std::int64_t>(std::round(f * cycle_samples()));
  anchor_cycle_ = g;
  // With an unchanged shape the next click keeps its cycle and index, so rounding at the switch
  // can't repeat or skip one. Otherwise the search takes the first event at or after the clock, or
  // the next cycle's first event if this one has none left.
  if (!same_shape) {
    next_cycle_ = g;
    next_index_ = 0;
    while (next_index_ < timeline_.events.size() && event_at(0, next_index_) < clock_) ++next_index_;
    if (next_index_ == timeline_.events.size()) {
      next_cycle_ = g + 1;
      next_index_ = 0;
    }
  }
  next_at_ = timeline_.events.empty() ? kNever : event_at(next_cycle_ - g, next_index_);
}

}  // namespace shared::ruler_audio
