#pragma once
// The sound check: while it is open every microphone chunk also goes through a front end of its
// own; it meters the input, counts the strikes heard with and without a clear pitch, keeps the
// last twelve pitched ones, and gives a verdict sentence and the name of what is heard now. And
// the count-in: three low drum hits with a rim click, then a snare on the fourth beat.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "shared/src/audio_tracker/onset.hpp"
#include "shared/src/note_name/note_name_format.hpp"

namespace shared::audio_tracker::sound_check {

using note_name::NoteNameFormat;

using onset::Observation;

enum class Tone : std::uint8_t { Neutral = 0, Good = 1, Warning = 2 };

// The meter after one chunk: max(rms of the chunk, level x 0.95); an empty chunk only decays it.
float meter_after(float level, std::span<const float> chunk);
// The verdict sentence for a level and the strikes heard with and without a clear pitch.
std::pair<std::string, Tone> verdict(float level, std::uint64_t pitched, std::uint64_t unpitched);

struct SoundCheckReading {
  bool heard_recently = false;
  double since_last = 0;
  std::vector<Observation> recent;
  std::uint64_t pitched = 0, unpitched = 0;
  float level = 0;
  std::pair<std::string, Tone> status() const;
  std::optional<Observation> now_heard() const;
};

class SoundCheck {
 public:
  void open(std::uint32_t sample_rate, std::uint8_t low_midi, std::uint8_t high_midi);
  void feed(std::span<const float> samples);
  SoundCheckReading reading() const;
  bool is_open() const { return frontend.has_value(); }

  std::optional<onset::Frontend> frontend;
  std::deque<Observation> recent;
  double last_event = 0;
  enum class Kind : std::uint8_t { None, Unpitched, Pitched } last_kind = Kind::None;
  std::uint64_t pitched = 0, unpitched = 0;
  float level = 0;

 private:
  std::vector<std::pair<double, std::optional<Observation>>> entries_;
};

struct Heard {
  std::vector<std::string> names;  // note names with octave, lowest first
  std::optional<std::string> symbol;
  // `as_heard` false names the notes an octave higher (the written pitch of a guitar).
  static Heard of(const Observation& o, bool as_heard, NoteNameFormat format);
  std::string big() const;
  std::string short_text() const;
  std::optional<std::string> chord_notes() const;
};

}  // namespace shared::audio_tracker::sound_check

namespace shared::audio_tracker::count_in {

// The mono count-in at `sample_rate`: 3 beats and a 0.4 s tail.
std::vector<float> render(std::uint32_t sample_rate, double seconds_per_beat);
// The noise of the clicks: sample `i` of a hit with seed `seed`, in 0..1.
double noise(std::uint32_t seed, std::uint32_t i);

}  // namespace shared::audio_tracker::count_in
