#pragma once
// What the score player renders: the notes of a passage and the synthesiser's two entry points.
// Until the instrument synthesiser is built, a plain tone (a sine with one overtone, a short
// attack and a release) stands in for every instrument, with the same lengths and windows.
#include <cstdint>
#include <span>
#include <vector>

namespace shared::audio_engine {

struct ScoreNote {
  std::uint32_t onset_num = 0;
  std::uint32_t onset_den = 1;  // 0 counts as 1
  std::uint32_t dur_num = 1;
  std::uint32_t dur_den = 4;
  std::uint8_t midi = 60;
  std::uint8_t ornament = 0;
  bool slur_in = false;
  bool slur_out = false;
  bool operator==(const ScoreNote&) const = default;
};

// Seconds every note rings on after its written end.
inline constexpr double kReleaseSecs = 0.2;

// The mono sound of the passage from `start` for at most `length` samples; shorter (possibly
// empty) once the window reaches the end of the last note's release. A whole note lasts
// 240 / bpm seconds.
std::vector<float> render_window(std::span<const ScoreNote> notes, std::uint16_t bpm, std::uint8_t instrument,
                                 std::uint32_t sample_rate, std::uint64_t start, std::uint64_t length);

// One note held for min(secs, 1.5) seconds, rounded to whole milliseconds and at least 1 ms,
// with its release; nothing for a length that is not a finite number above 0.
std::vector<float> render_single_note(std::uint8_t midi, std::uint8_t instrument, std::uint32_t sample_rate,
                                      float secs);

}  // namespace shared::audio_engine
