#pragma once
// The listening front end: the microphone signal reduced to about 16 kHz, cut into 10 ms hops,
// attacks found from the hop level, each attack's pitch read by YIN and its first 60 to 150 ms
// asked which notes sound, one observation per struck note or chord. Single-threaded: its owner
// calls it from the audio callback.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "shared/src/audio_tracker/chord.hpp"

namespace shared::audio_tracker::pitch {

struct YinReading {
  std::optional<float> frequency;
  float confidence = 0;
};

// The YIN estimator over the last `tau_max` + `window` samples it is given.
class Yin {
 public:
  Yin(std::uint64_t tau_min, std::uint64_t tau_max, std::uint64_t window, float rate);
  YinReading read(std::span<const float> samples);
  std::uint64_t tau_min() const { return tau_min_; }
  std::uint64_t tau_max() const { return tau_max_; }
  std::uint64_t window() const { return window_; }

 private:
  std::vector<float> diff_;  // tau_max + 1 entries, kept between reads
  std::uint64_t tau_min_, tau_max_, window_;
  float rate_;
};

}  // namespace shared::audio_tracker::pitch

namespace shared::audio_tracker::onset {

using chord::Chord;

struct Observation {
  double time = 0;  // seconds on the front end's clock at which the note began
  float midi = 0;   // fractional MIDI pitch
  float confidence = 0;
  Chord chord;  // two or more notes heard, else empty
};

class Frontend {
 public:
  Frontend(std::uint32_t sample_rate, std::uint8_t low_midi, std::uint8_t high_midi);
  // The observations completed during this call, in order (a list kept from call to call, so
  // that the audio callback does not allocate); `unpitched_strikes` then holds the unpitched
  // attack times completed during it.
  const std::vector<Observation>& push(std::span<const float> samples);

  std::uint64_t clock = 0;  // decimated samples since creation
  float rate = 0;           // the working rate
  double now() const { return static_cast<double>(clock) / static_cast<double>(rate); }
  std::vector<double> unpitched_strikes;
  std::vector<float> recent_levels, long_levels;

  std::uint64_t decimation() const { return decimation_; }
  std::uint64_t hop() const { return hop_; }
  std::uint64_t strike_min() const { return strike_min_; }
  std::uint64_t strike_max() const { return strike_max_; }
  const pitch::Yin& yin() const { return yin_; }
  // Hops an attack waits before its pitch is read: the YIN window filled with sound after it.
  std::uint64_t frames() const { return (yin_.tau_max() + yin_.window() + hop_ - 1) / hop_; }

 private:
  struct Pending {
    double time;
    std::uint64_t hops;
  };
  struct Candidate {
    std::uint64_t hops;
    float midi;
    double time;
  };
  struct Strike {
    double time;
    bool pitched;
    float midi, confidence;
    bool accented, chordal, settled;
  };
  void hop_step(std::vector<Observation>& out);
  void finish_strike(std::vector<Observation>& out, std::optional<Chord> chord);
  Chord estimate_strike();

  std::optional<Pending> pending_;
  std::optional<Candidate> candidate_;
  pitch::Yin yin_;
  std::vector<float> ring_;
  std::vector<float> strike_samples_;
  std::optional<float> last_pitch_;
  std::optional<Strike> strike_;
  std::uint64_t decimation_ = 1, hop_ = 1, dec_count_ = 0;
  float dec_sum_ = 0;
  std::uint64_t hop_count_ = 0;
  double last_onset_;
  std::uint64_t strike_max_ = 0, strike_min_ = 0;
  float hop_squares_ = 0;
  std::uint8_t low_midi_, high_midi_;
  bool after_chord_ = false, pending_accent_ = false;
  Chord previous_notes_;
  chord::Scratch scratch_;
  std::vector<Observation> out_;
};

}  // namespace shared::audio_tracker::onset
