#pragma once
// Crescendo and decrescendo wedges and plain arrows dragged out over the music: the record, the
// clamps of its measures, its layout as strokes, its aperture handles, hit test and moves.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/src/fields.hpp"
#include "shared/src/mark_point/mark_point.hpp"
#include "shared/src/hairpin_guide/hairpin_style.hpp"
#include "shared/src/violin_guide/guide_layout.hpp"

namespace shared::hairpin_guide {

using violin_guide::GuideLayout;
using Vec2 = std::array<float, 2>;

enum class HairpinPart { Start, End, Aperture, Body };
TESSALINE_ENUM(HairpinPart, Start, End, Aperture, Body)

struct HairpinGuideData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  HairpinKind kind = HairpinKind::Crescendo;
  Vec2 start = {0, 0};
  Vec2 end = {0, 0};
  float aperture = 12.0f;
  HairpinStyle style;
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
  float width = 1.5f;
  TESSALINE_RECORD(HairpinGuideData, id, author, page_index, kind, start, end, aperture, style, color, width)
  bool operator==(const HairpinGuideData&) const = default;

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(start, f);
    mark_point::map_point(end, f);
  }

  // A copy with the part moved by (dx, dy) in page-normalised units.
  HairpinGuideData moved(HairpinPart part, float dx, float dy) const;
  // The aperture that puts a handle under the pointer (scaled units); an arrow is unchanged.
  HairpinGuideData with_aperture_at(Vec2 pointer, float sx, float sy) const;
};

float clamp_width(float w);     // 1..8, 1.5 when not finite
float clamp_aperture(float a);  // 6..32, 12 when not finite

// The end of a guide being dragged from p0: the pointer clamped to the page once it lies 6 scaled
// units away or more.
std::optional<Vec2> placement_end(Vec2 p0, Vec2 pointer, float sx, float sy);
GuideLayout layout(const HairpinGuideData& g, float sx, float sy);
std::optional<std::array<Vec2, 2>> aperture_handles(const HairpinGuideData& g, float sx, float sy);
std::optional<HairpinPart> hit(const HairpinGuideData& g, float sx, float sy, Vec2 pointer, float interface_scale);

}  // namespace shared::hairpin_guide
