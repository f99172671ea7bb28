#pragma once
// The fingerboard diagram of the bowed-string tools as it is stored, its first nine-field form,
// its presets and its normalisation.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/src/fields.hpp"
#include "shared/src/mark_point/mark_point.hpp"
#include "base/src/result.hpp"
#include "shared/src/violin_fingerboard/fingerboard_options.hpp"

namespace shared::violin_fingerboard {

// Slot 0 is the open string; slots 1..7 the half-step spaces down from the window's top line.
struct FingerboardDot {
  std::uint8_t slot = 0;
  std::uint8_t finger = 0;
  TESSALINE_RECORD(FingerboardDot, slot, finger)
  bool operator==(const FingerboardDot&) const = default;
};

// Joins the dots in `lower_slot` and `lower_slot` + 1 of string 0..3.
struct HalfStepBracket {
  std::uint8_t string = 0;
  std::uint8_t lower_slot = 0;
  TESSALINE_RECORD(HalfStepBracket, string, lower_slot)
  bool operator==(const HalfStepBracket&) const = default;
  auto operator<=>(const HalfStepBracket&) const = default;
};

using StringDots = std::array<std::vector<FingerboardDot>, 4>;

// The diagram before the instrument could be chosen (sidecar layouts 12 to 25).
struct ViolinFingerboardDataV1 {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::array<float, 2> pos = {0, 0};
  StringDots string_dots;
  std::vector<HalfStepBracket> half_step_brackets;
  std::uint8_t position_window = 1;
  float scale = 1.0f;
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
  TESSALINE_RECORD(ViolinFingerboardDataV1, id, author, page_index, pos, string_dots, half_step_brackets,
                   position_window, scale, color)
  bool operator==(const ViolinFingerboardDataV1&) const = default;
};

struct ViolinFingerboardData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::array<float, 2> pos = {0, 0};  // top-left corner
  StringDots string_dots;             // index 0 the lowest string
  std::vector<HalfStepBracket> half_step_brackets;
  std::uint8_t position_window = 1;  // 1..12
  float scale = 1.0f;                // 0.5..1.5
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
  BowedInstrument instrument = BowedInstrument::Violin;
  TESSALINE_RECORD(ViolinFingerboardData, id, author, page_index, pos, string_dots, half_step_brackets, position_window,
                   scale, color, instrument)
  TESSALINE_FIELD_OPTIONS(base::defaulted("instrument"))
  // How a JSON read error names what it expected.
  static constexpr std::string_view tessaline_json_described = "a violin fingerboard diagram";
  bool operator==(const ViolinFingerboardData&) const = default;

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(pos, f);
  }

  static ViolinFingerboardData from_preset(std::string id, std::string author, std::uint16_t page_index,
                                           FingerboardPreset preset, std::array<std::uint8_t, 4> color,
                                           std::array<float, 2> pos, float scale);
  ViolinFingerboardData with_preset(FingerboardPreset preset) const;
  bool is_blank() const;
  ViolinFingerboardData sanitized() const;
  static ViolinFingerboardData from_v1(ViolinFingerboardDataV1 old);
  // Places or cycles a finger dot (none, the natural finger, the following fingers 1..4, none),
  // then restores the brackets the dots imply.
  void tap_dot(std::uint8_t string, std::uint8_t slot);
  // Removes the bracket, or adds it when the dots imply it; whether anything changed.
  bool toggle_bracket(std::uint8_t string, std::uint8_t lower_slot);
};

StringDots string_dots(FingerboardPreset preset);
std::uint8_t position_window(FingerboardPreset preset);
float clamp_scale(float scale);  // 0.5..1.5; 1 when not finite
std::vector<HalfStepBracket> auto_brackets(const StringDots& dots);
std::map<std::string, ViolinFingerboardData> upgrade_v1(std::map<std::string, ViolinFingerboardDataV1> old);

// Reads one stored diagram (a document item), bytes after it ignored. An item written before the
// instrument existed ends right after `color` and reads as a violin, as does an instrument that
// cannot be read or whose index names none.
base::Result<ViolinFingerboardData> decode_fingerboard(std::span<const std::uint8_t> bytes);

}  // namespace shared::violin_fingerboard
