/*
 * Holds the small rules the page's layers share: colour conversion, selection marks, and how a
 * page painted in several bands keeps its highlighter buffers and its windows apart.
 */
#include "client/src/canvas/paint/page_frame.hpp"

#include <algorithm>
#include <cmath>

namespace client::canvas::paint {

Color32 record_color(RecordColor c) { return theme::from_unmultiplied(c[0], c[1], c[2], c[3]); }

theme::CircleShape handle_ring(Vec2 at) {
  return theme::CircleShape{at, 6, theme::kTransparent, theme::Stroke{2.0f, kSelectionBlue}};
}

theme::CircleShape small_handle_ring(Vec2 at) {
  return theme::CircleShape{at, 4, theme::kTransparent, theme::Stroke{2.0f, kSelectionBlue}};
}

theme::RectShape selection_frame(const Rect& bounds) {
  return theme::RectShape{bounds.expand(3, 3), 3, theme::kTransparent, theme::Stroke{1.5f, kSelectionBlue}};
}

std::uint32_t highlighter_key(const PagePlacement& p) {
  if (p.bands.empty()) return p.page_index;
  // The 1 added keeps band 0 apart from the whole page: page 3 gives 3 when whole, and 3 + 65536 =
  // 65539 as band 0.
  return std::uint32_t(p.page_index) | std::uint32_t(p.band + 1) << 16;
}

std::optional<Rect> overlay_area(const PagePlacement& p, Vec2 at) {
  if (p.bands.empty()) return p.visible;
  // How far the anchor, as a band places the page, lies outside that band (0 inside it).
  auto distance = [&](const PagePlacement::Band& b) {
    const Vec2 a{b.page_rect.min.x + at.x * b.page_rect.width(), b.page_rect.min.y + at.y * b.page_rect.height()};
    // At most one outer term is positive: for a visible span of 0 to 100, an anchor at 130 gives
    // 30 and one at 40 gives 0.
    const float dx = std::max({b.visible.min.x - a.x, 0.0f, a.x - b.visible.max.x});
    const float dy = std::max({b.visible.min.y - a.y, 0.0f, a.y - b.visible.max.y});
    return std::hypot(dx, dy);
  };
  std::size_t best = 0;
  // The strict comparison leaves a tie with the earlier band, so the paintings of all bands agree
  // on a single winner.
  for (std::size_t i = 1; i < p.bands.size(); ++i)
    if (distance(p.bands[i]) < distance(p.bands[best])) best = i;
  if (best != p.band) return std::nullopt;
  return p.visible;
}

}  // namespace client::canvas::paint
