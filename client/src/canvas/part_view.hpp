#pragma once
// The part view: the bands of the chosen parts cut out of their pages and laid one under the
// other as a strip, the page rectangles the rest of the board derives from them, the scroll a
// go-to-page request makes there, and the band that stands for the page when the framing is
// shared. The band plan itself comes from the score map's parts layout.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "client/src/geometry/geometry.hpp"
#include "client/src/theme/shapes.hpp"
#include "shared/src/score_map/layout.hpp"

namespace client::canvas::part_view {

using theme::Rect;
using theme::Vec2;

struct Band {
  std::uint16_t page = 0;
  geometry::NormRect crop;                  // on the page, canonical frame
  std::optional<geometry::NormRect> lead;   // painted just before the band, on the same page
};
struct Plan {
  std::vector<Band> bands;  // reading order
  float gap_factor = 0;
};

// A page as the board shows it: its displayed width at zoom 1 and its size in the view frame.
struct PageDims {
  float displayed_width = 0;
  float turned_width = 0, turned_height = 0;
};

// One band of the strip as laid out this frame. Its slot runs from the cursor before the band (its
// leading crop included) to the cursor after its gap.
struct DrawnBand {
  Rect slot;       // the band's rows of the strip, with the gap after it
  Rect band;       // the band on screen
  Rect full_page;  // where the page's normalised points land for this band
  std::size_t page = 0;
};

// Where a drawn band comes from: its crop in the view frame (for the texture) and the plan's band
// it shows.
struct BandSource {
  geometry::NormRect crop;
  std::size_t index = 0;
};

// A band's leading crop: painted just above it, with no page body of its own.
struct DrawnLead {
  Rect band;
  std::size_t page = 0;
  geometry::NormRect crop;  // in the view frame
};

struct Layout {
  std::vector<DrawnBand> bands;
  std::vector<BandSource> sources;  // one a drawn band, in the same order
  std::vector<DrawnLead> leads;
  std::vector<Rect> page_rects;  // one a page: the union of its bands' slots
  float height = 0;              // of the whole strip
};

// Bands whose page is past the count or has no size are skipped; zero widths count as 0.0001.
// Each band (and leading crop) is centred across `visible_width`, or starts at the origin when it
// is wider. A page without a band gets an empty rectangle at `empty_left` (the left edge of the
// visible area; the strip's left when none), at the bottom of the last band's slot.
Layout layout(const Plan& plan, const std::vector<std::optional<PageDims>>& pages, geometry::Rotation turn, float zoom,
              Vec2 origin, std::optional<float> empty_left = std::nullopt, float visible_width = 0);

// The crop turned into the view frame.
geometry::NormRect turned(const geometry::NormRect& r, geometry::Rotation turn);

// How far to scroll so that the first band at or after the page is at the top; none without one.
std::optional<float> scroll_to_page(const Layout& l, std::size_t page, float visible_top);

// The bands of a parts layout, in its order: each strip's source cut from its page, led by its
// header piece when it has one.
Plan plan_from_layout(const shared::score_map::layout::PartLayout& layout);

// The band whose vertical centre is nearest to the point (ties keep the earlier band).
const DrawnBand* band_nearest(std::span<const DrawnBand> bands, float y);

// A dashed part-end line of the score map: a height and two x ends, page-normalised, canonical
// frame.
struct PartLine {
  float y = 0, x1 = 0, x2 = 0;
};
struct Segment {
  Vec2 a, b;
  bool operator==(const Segment&) const = default;
};
// The part lines on screen, in their order: each line's two ends turned into the view frame and
// mapped through the page's full-page rectangle.
std::vector<Segment> part_line_segments(std::span<const PartLine> lines, geometry::Rotation turn, const Rect& page_rect);

}  // namespace client::canvas::part_view
