#pragma once
// The audition's tempo rules, shared by the passage, score playback, the bar fixer and the tool
// options: the user's base tempo, the speed factor, the tempo they give together and the speed's
// label; the name of a written pitch; and the band of the system nearest to a height on a page.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace score_reader::notation {
struct PageNotation;
}

namespace shared::audition {

// 1.0 for a speed that is not finite, else the speed within 0.25 … 3.0.
float clamp_speed(float speed);
// Quarter notes a minute within 30 … 240.
std::uint16_t clamp_base_bpm(int bpm);
// round(clamp_speed(speed) · base), halves away from zero, within 30 … 360.
std::uint16_t effective_bpm(std::uint16_t base, float speed);
// Two decimals, one trailing zero dropped, then "x": 1.0 → "1.0x", 0.75 → "0.75x". Not clamped.
std::string speed_label(float speed);
// Sharp names with the octave: MIDI 60 is "C4" (format 0) or "Do4" (any other format). The
// names are made once and live as long as the program; `note_names` is every pitch's, by MIDI.
const std::string& note_name(std::uint8_t midi, std::uint8_t note_format);
const std::array<std::string, 256>& note_names(std::uint8_t note_format);
// (top, bottom) of the system whose staff is nearest to y (the earliest on a tie); (y, y) on a
// page without staves.
std::pair<float, float> system_band_at(const score_reader::notation::PageNotation& page, float y);

}  // namespace shared::audition
