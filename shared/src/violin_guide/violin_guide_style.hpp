#pragma once
// The armed style of the bowed-string guide tool.
#include <cstdint>
#include <optional>
#include <string>

#include "base/src/fields.hpp"

namespace shared::violin_guide {

enum class ShiftLineStyle { Dashed, Solid, Portamento };
TESSALINE_ENUM(ShiftLineStyle, Dashed, Solid, Portamento)
constexpr bool tessaline_enum_names_only(ShiftLineStyle) { return true; }  // JSON: the name as a string

enum class BowDivisionPreset { WholeBow, UpperHalf, LowerHalf, Middle, Frog, Point };
TESSALINE_ENUM(BowDivisionPreset, WholeBow, UpperHalf, LowerHalf, Middle, Frog, Point)
constexpr bool tessaline_enum_names_only(BowDivisionPreset) { return true; }  // JSON: the name as a string

enum class ContactPointZone { Tasto, Ordinario, Ponticello };
TESSALINE_ENUM(ContactPointZone, Tasto, Ordinario, Ponticello)
constexpr bool tessaline_enum_names_only(ContactPointZone) { return true; }  // JSON: the name as a string

struct ViolinGuideStyle {
  ShiftLineStyle line_style = ShiftLineStyle::Dashed;
  std::optional<std::uint8_t> start_finger = 1;
  std::optional<std::uint8_t> end_finger = 1;
  bool show_guide_note = false;
  BowDivisionPreset division = BowDivisionPreset::WholeBow;
  ContactPointZone contact_point = ContactPointZone::Ordinario;
  std::uint8_t subdivisions = 4;
  TESSALINE_RECORD(ViolinGuideStyle, line_style, start_finger, end_finger, show_guide_note, division, contact_point,
                   subdivisions)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const ViolinGuideStyle&) const = default;

  // "1-3", "2", or none (defined beside the guide's geometry).
  std::optional<std::string> finger_label() const;

  // A finger of 5 or more becomes none; subdivisions clamped to 1..8.
  ViolinGuideStyle sanitized() const {
    ViolinGuideStyle out = *this;
    if (out.start_finger && *out.start_finger >= 5) out.start_finger.reset();
    if (out.end_finger && *out.end_finger >= 5) out.end_finger.reset();
    if (out.subdivisions < 1) out.subdivisions = 1;
    if (out.subdivisions > 8) out.subdivisions = 8;
    return out;
  }
};

}  // namespace shared::violin_guide
