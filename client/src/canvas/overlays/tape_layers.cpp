// The overlay layers of tapes, pointers, presenter flashes, part lines and arrival beacons; the
// comment badges and audio pins are painted beside them (layers.cpp).
#include <algorithm>
#include <cmath>

#include "client/src/canvas/overlays/layers.hpp"
#include "client/src/canvas/paint/masking_tape_painter.hpp"
#include "shared/src/score_map/layout.hpp"

namespace client::canvas::overlays {

// ---- masking tapes ------------------------------------------------------------------------------

Rect tape_play_badge(const Rect& r, float scale) {
  // The side is the height less 4, held to 22 and to half the width, but never under 12. A tape
  // 100 wide and 20 high gets 16; one 10 high gets 12, so the badge then reaches past the tape's
  // top edge.
  const float s = std::max(std::min({r.height() - 4, 22.0f, 0.5f * r.width()}), 12.0f);
  // The inset from the right grows with the scale but stops at a quarter of the tape's width,
  // which keeps the badge near the end of a short tape. At width 100, scale 1 and side 16 the
  // badge starts 23 left of the right edge.
  const Vec2 at{r.max.x - std::min(5 * scale, 0.25f * r.width()) - s - 2, r.max.y - s - 2};
  return Rect::from_size(at, {s, s});
}

namespace {
void paint_play_badge(Shapes& out, const Rect& b, bool playing) {
  // A dark disc (#28201A at alpha 225) with a light stop square or play triangle, sized from the
  // badge's width.
  const float r = b.width() / 2;
  const Vec2 c = b.center();
  const theme::Color32 light = theme::rgb(0xF6, 0xEF, 0xE0);
  out.push_back(theme::CircleShape{c, r, theme::from_unmultiplied(0x28, 0x20, 0x1A, 225), {}});
  if (playing) {
    // k is half the square's side: a disc of radius 8 gets a stop square 6 wide.
    const float k = 0.375f * r;
    out.push_back(theme::RectShape{{c - Vec2{k, k}, c + Vec2{k, k}}, 0, light, {}});
  } else {
    // The tip lies 0.5 r to the right and the base 0.3 r to the left, which puts the triangle's
    // centre of mass close to the disc's centre.
    out.push_back(theme::PathShape{
        {c + Vec2{-0.3f * r, -0.45f * r}, c + Vec2{0.5f * r, 0}, c + Vec2{-0.3f * r, 0.45f * r}}, true, light, {}});
  }
}
}  // namespace

// The hit test runs over all tapes before painting, because each tape needs to know whether it is
// the hovered one. Tapes are then painted in input order, each followed by its badge and handles,
// so a later tape covers those of an earlier one. The returned index refers to in.tapes and is
// empty when no tape is hit.
std::optional<std::size_t> paint_masking_tapes(Shapes& out, const PageFrame& frame, const TapeLayerInput& in) {
  namespace mt = shared::masking_tape;
  const Vec2 pp = frame.page_points();
  std::optional<std::size_t> hovered;
  if (in.hover) {
    std::vector<mt::MaskingTapeData> plain;
    plain.reserve(in.tapes.size());
    for (const TapeOnPage& t : in.tapes) plain.push_back(t.tape);
    // The hit points into plain, which was filled in the order of in.tapes, so its offset from the
    // start is also the index there.
    if (const mt::MaskingTapeData* hit = mt::topmost_hit(plain, {in.hover->x, in.hover->y}, pp.x, pp.y))
      hovered = static_cast<std::size_t>(hit - plain.data());
  }
  for (std::size_t i = 0; i < in.tapes.size(); ++i) {
    const TapeOnPage& t = in.tapes[i];
    const std::array<float, 4> n = t.tape.rect();
    const Rect r{frame.norm({n[0], n[1]}), frame.norm({n[2], n[3]})};
    // The painter gets a corner and a size in page points, not two corners. The rectangle 0.1,
    // 0.2, 0.4, 0.3 on a page of 600 by 800 becomes 60, 160, 180, 80. The page's origin and scale
    // are passed separately.
    const std::array<float, 4> local{n[0] * pp.x, n[1] * pp.y, (n[2] - n[0]) * pp.x, (n[3] - n[1]) * pp.y};
    masking_tape_painter::paint_masking_tape(out, t.tape.style, local, hovered == i, frame.placement.page_rect.min.x,
                                             frame.placement.page_rect.min.y, t.opacity, t.unveil, frame.scale());
    const bool playing = in.playing_id && *in.playing_id == t.tape.id;
    // A playing tape keeps its badge after the pointer leaves, so that its stop square stays in
    // view. The callback is asked last, only for hovered or playing tapes, and without one no
    // badge is painted.
    if ((hovered == i || playing) && in.has_hidden_notes && in.has_hidden_notes(t.tape))
      paint_play_badge(out, tape_play_badge(r, frame.scale()), playing);
    if (t.selected) {
      out.push_back(paint::handle_ring(frame.norm(t.tape.start)));
      out.push_back(paint::handle_ring(frame.norm(t.tape.end)));
    }
  }
  return hovered;
}

// ---- pointers, flashes, part lines, beacons ---------------------------------------------------

void paint_pointers(Shapes& out, const PageFrame& frame, std::span<const RemoteCursor> cursors) {
  for (const RemoteCursor& c : cursors) {
    if (c.page != frame.placement.page_index || !c.pos) continue;
    // std::clamp lets NaN through, so non-finite values are caught first and become 0. A finite
    // value of 1.3 is drawn at the page's far edge, but an infinite one at the near edge.
    const float x = std::isfinite(c.pos->x) ? std::clamp(c.pos->x, 0.0f, 1.0f) : 0.0f;
    const float y = std::isfinite(c.pos->y) ? std::clamp(c.pos->y, 0.0f, 1.0f) : 0.0f;
    const Vec2 at = frame.norm({x, y});
    out.push_back(theme::CircleShape{at, 5, theme::rgb(0x00, 0x96, 0xFF), {}});
    out.push_back(
        theme::TextShape{at + Vec2{10, 0}, {0, 0.5f}, c.name, 14, theme::Family::Proportional, theme::kBlack});
  }
}

void paint_flashes(Shapes& out, const PageFrame& frame, const PresenterFlashes& flashes, std::uint64_t now) {
  for (const FlashIndicator& f : flashes.live) {
    if (f.page != frame.placement.page_index) continue;
    theme::MeshShape m = flash_mesh(frame.norm({f.pos.x, f.pos.y}), f.radius * frame.scale(), flash_strength(f, now));
    // A mesh with neither vertices nor indices adds no shape to the list.
    if (!m.vertices.empty() || !m.indices.empty()) out.push_back(std::move(m));
  }
}

std::vector<PartLine> score_map_part_lines(const shared::score_map::ScoreMap& map, std::uint32_t page) {
  std::vector<PartLine> out;
  for (const auto& l : shared::score_map::layout::part_lines(map, page)) out.push_back(PartLine{l.y, l.left, l.right});
  return out;
}

void paint_part_lines(Shapes& out, std::span<const Segment> segments) {
  const theme::Stroke stroke{1.0f, theme::rgba(120, 84, 22, 150)};
  for (const Segment& s : segments) theme::dashed_line(out, s.a, s.b, 6, 4, stroke);
}

void paint_beacons(Shapes& out, const PageFrame& frame, std::span<const sync::markup_flash::ActiveBeacon> beacons,
                   geometry::Rotation turn, bool dark) {
  for (const auto& b : beacons) {
    if (b.page_index != frame.placement.page_index) continue;
    // Beacon positions are turned into the view before they are placed, so they follow a rotated
    // page. The page test comes first, so beacons of other pages build no shapes.
    const geometry::NormPoint v = turn.to_view_point(b.pos.x, b.pos.y);
    const Shapes s = beacon_shapes(b, dark, frame.norm({v.x, v.y}));
    out.insert(out.end(), s.begin(), s.end());
  }
}

}  // namespace client::canvas::overlays
