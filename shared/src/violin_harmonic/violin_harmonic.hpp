#pragma once
// A string harmonic marking as it is stored, and what the harmonic tool's style makes of it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/src/fields.hpp"
#include "shared/src/mark_point/mark_point.hpp"
#include "shared/src/violin_harmonic/harmonic_style.hpp"

namespace shared::violin_harmonic {

// A pitch is a MIDI note number in one byte; the tools keep it within 55..96 (G3 to C7).
struct Pitch {
  static constexpr std::uint8_t kLowest = 55;
  static constexpr std::uint8_t kHighest = 96;
  // Sharps only, then the octave p / 12 - 1: 69 is "A4", 61 "C♯4", 0 "C-1".
  static std::string name(std::uint8_t p);
  // p + n clamped to 55..96.
  static std::uint8_t stepped(std::uint8_t p, int n);
};

ViolinString next(ViolinString s);    // G, D, A, E, G
TouchInterval next(TouchInterval t);  // Octave, Fifth, Fourth, MajorThird, Octave

struct ViolinHarmonicData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::array<float, 2> pos = {0, 0};
  HarmonicType harmonic_type = HarmonicType::Natural;
  std::optional<std::uint8_t> stopped_pitch;
  TouchInterval touch_interval = TouchInterval::Fourth;
  bool show_sounding_pitch = true;
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
  TESSALINE_RECORD(ViolinHarmonicData, id, author, page_index, pos, harmonic_type, stopped_pitch, touch_interval,
                   show_sounding_pitch, color)
  bool operator==(const ViolinHarmonicData&) const = default;

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(pos, f);
  }

  static ViolinHarmonicData from_style(std::string id, std::string author, std::uint16_t page_index,
                                       const HarmonicStyle& style, std::array<std::uint8_t, 4> color,
                                       std::array<float, 2> pos);
  ViolinHarmonicData with_style(const HarmonicStyle& style) const;
  // The style that shows this marking in the options row, filling what it lacks from `current`.
  HarmonicStyle style(const HarmonicStyle& current) const;
};

}  // namespace shared::violin_harmonic
