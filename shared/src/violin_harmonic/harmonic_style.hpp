#pragma once
// The armed style of the violin harmonic tool.
#include <cstdint>

#include "base/src/fields.hpp"

namespace shared::violin_harmonic {

enum class HarmonicType { Natural, Artificial };
TESSALINE_ENUM(HarmonicType, Natural, Artificial)
constexpr bool tessaline_enum_names_only(HarmonicType) { return true; }  // JSON: the name as a string

enum class TouchInterval { Octave, Fifth, Fourth, MajorThird };
TESSALINE_ENUM(TouchInterval, Octave, Fifth, Fourth, MajorThird)
constexpr bool tessaline_enum_names_only(TouchInterval) { return true; }  // JSON: the name as a string

enum class ViolinString { G, D, A, E };
TESSALINE_ENUM(ViolinString, G, D, A, E)
constexpr bool tessaline_enum_names_only(ViolinString) { return true; }  // JSON: the name as a string

struct HarmonicStyle {
  HarmonicType harmonic_type = HarmonicType::Natural;
  TouchInterval touch_interval = TouchInterval::Fourth;
  ViolinString string = ViolinString::A;
  std::uint8_t stopped_pitch = 69;  // MIDI note number
  bool show_sounding_pitch = true;
  TESSALINE_RECORD(HarmonicStyle, harmonic_type, touch_interval, string, stopped_pitch, show_sounding_pitch)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const HarmonicStyle&) const = default;

  // The stopped pitch the style implies: the open string for a natural harmonic (G 55, D 62,
  // A 69, E 76), the stopped pitch clamped to 55..96 for an artificial one.
  std::uint8_t stopped() const;

  // The stopped pitch clamped to 55..96 (G3 to C7).
  HarmonicStyle sanitized() const {
    HarmonicStyle out = *this;
    if (out.stopped_pitch < 55) out.stopped_pitch = 55;
    if (out.stopped_pitch > 96) out.stopped_pitch = 96;
    return out;
  }
};

}  // namespace shared::violin_harmonic
