#pragma once
// Turns a looping click timeline into samples: knows which click comes next and at which sample,
// and mixes the clicks still ringing. Re-timing keeps the loop's phase, so a tempo change never
// breaks the beat. Not thread-safe: its owner guards it with one mutex shared with the audio
// callback.
#include <array>
#include <cstdint>
#include <vector>

#include "shared/src/ruler_audio/ruler_audio.hpp"

namespace shared::ruler_audio {

class ClickSequencer {
 public:
  static constexpr std::size_t kMaxVoices = 16;

  ClickSequencer(AudioTimeline timeline, std::uint16_t bpm, std::uint32_t sample_rate);

  void set_timeline(AudioTimeline timeline, std::uint16_t bpm);
  // The next `n` output samples, each in -1..1. Each sample is the sum of the voices ringing
  // then (a click starting on it counts), clamped; the sum is built a sound at a time over the
  // stretches between click starts, so any split of the same samples into calls gives the same
  // output. Never allocates.
  void render(float* out, std::size_t n);

  // Fraction of the current cycle, 0 at its start.
  float phase() const;
  const AudioTimeline& timeline() const { return timeline_; }
  std::uint32_t sample_rate() const { return sample_rate_; }
  std::uint16_t bpm() const { return bpm_; }
  std::int64_t clock() const { return clock_; }
  std::int64_t next_at() const { return next_at_; }
  std::size_t voice_count() const { return voice_count_; }

 private:
  struct Voice {
    std::uint8_t sound = 0;
    std::uint32_t index = 0;
  };

  void start_due_clicks();
  double cycle_samples() const;
  double position() const;  // cycles since the start, fractional
  std::int64_t event_at(std::uint64_t cycle_from_anchor, std::size_t index) const;

  AudioTimeline timeline_;
  std::array<std::vector<float>, kClickPitchCount> sounds_;
  std::array<Voice, kMaxVoices> voices_{};
  std::size_t voice_count_ = 0;
  std::int64_t clock_ = 0;
  std::int64_t anchor_ = 0;
  std::uint64_t anchor_cycle_ = 0;
  std::uint64_t next_cycle_ = 0;
  std::size_t next_index_ = 0;
  std::int64_t next_at_ = 0;
  std::uint32_t sample_rate_ = 1;
  std::uint16_t bpm_ = 40;
};

}  // namespace shared::ruler_audio
