/*
 * Turns tempo settings, MIDI pitches and page heights into values that are safe to use. Speed
 * passes through one clamp before it scales the base tempo, and the product is clamped again, so a
 * tempo stays in range whatever comes in. Pitch names come from one shared table.
 */
#include "shared/src/audition/tempo.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "score_reader/src/notation/page.hpp"
#include "shared/src/note_name/note_name.hpp"

namespace shared::audition {

float clamp_speed(float speed) {
  // std::clamp would hand NaN straight back, and would turn infinity into 3.0 rather than the
  // neutral 1.0.
  if (!std::isfinite(speed)) return 1.0f;
  return std::clamp(speed, 0.25f, 3.0f);
}

std::uint16_t clamp_base_bpm(int bpm) { return static_cast<std::uint16_t>(std::clamp(bpm, 30, 240)); }

std::uint16_t effective_bpm(std::uint16_t base, float speed) {
  const double bpm = std::round(static_cast<double>(clamp_speed(speed)) * base);
  // Clamped while still a double, since a large base times 3 would not fit 16 bits; 240 at speed 3
  // gives 720, then 360.
  return static_cast<std::uint16_t>(std::clamp(bpm, 30.0, 360.0));
}

std::string speed_label(float speed) {
  std::string s = fmt::format("{:.2f}", speed);
  if (s.size() >= 2 && s.back() == '0') s.pop_back();
  return s + "x";
}

const std::array<std::string, 256>& note_names(std::uint8_t note_format) {
  // Every name of both formats, made once: a passage names each of its notes again whenever its
  // format changes.
  static const auto names = [] {
    std::array<std::array<std::string, 256>, 2> t;
    for (std::uint8_t f = 0; f < 2; ++f)
      for (int m = 0; m < 256; ++m) t[f][m] = note_name::format_midi_pitch(static_cast<std::uint8_t>(m), f != 0, true);
    return t;
  }();
  return names[note_format != 0];
}

const std::string& note_name(std::uint8_t midi, std::uint8_t note_format) { return note_names(note_format)[midi]; }

std::pair<float, float> system_band_at(const score_reader::notation::PageNotation& page, float y) {
  if (page.staves.empty()) return {y, y};
  std::size_t nearest = 0;
  float best = INFINITY;
  for (std::size_t i = 0; i < page.staves.size(); ++i) {
    const auto& s = page.staves[i];
    // Zero inside a staff, so the strict comparison below keeps the first staff that contains y.
    const float d = y < s.top ? s.top - y : std::max(0.0f, y - s.bottom);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  float top = INFINITY, bottom = -INFINITY;
  for (const auto& s : page.staves)
    if (s.system == page.staves[nearest].system) {
      top = std::min(top, s.top);
      bottom = std::max(bottom, s.bottom);
    }
  return {top, bottom};
}

}  // namespace shared::audition
