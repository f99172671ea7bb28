#pragma once
// A bowed-string guide as it is stored: a shift line between two notes or a bow-division ruler.
#include <array>
#include <cstdint>
#include <string>

#include "base/src/fields.hpp"
#include "shared/src/mark_point/mark_point.hpp"
#include "shared/src/violin_guide/violin_guide_style.hpp"

namespace shared::violin_guide {

enum class ViolinGuideKind { Shift, BowRuler };
TESSALINE_ENUM(ViolinGuideKind, Shift, BowRuler)
constexpr bool tessaline_enum_names_only(ViolinGuideKind) { return true; }  // JSON: the name as a string

enum class ViolinGuideGrab { Start, End, Whole };

struct ViolinGuideData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  ViolinGuideKind kind = ViolinGuideKind::Shift;
  std::array<float, 2> start = {0, 0};
  std::array<float, 2> end = {0, 0};
  ViolinGuideStyle style;
  std::array<std::uint8_t, 4> color = {58, 58, 60, 255};
  float width = 1.5f;
  TESSALINE_RECORD(ViolinGuideData, id, author, page_index, kind, start, end, style, color, width)
  bool operator==(const ViolinGuideData&) const = default;

  // The guide with an end or the whole guide dragged by the page-normalised offset (defined
  // beside the guide's geometry).
  ViolinGuideData moved(ViolinGuideGrab grab, float dx, float dy) const;

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(start, f);
    mark_point::map_point(end, f);
  }
};

// 0.5..6; 1.5 when not finite.
float clamp_width(float w);

}  // namespace shared::violin_guide
