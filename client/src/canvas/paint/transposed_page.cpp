/*
 * Maps a transposed page's pieces from page fractions to screen points and paints them in layers:
 * tints, white-outs, then black ink. Each point passes through the page's turn and then the frame,
 * while sizes and line widths are scaled by the page's height as it lies on the screen. Glyphs and
 * chord names are handed to the glyph painter.
 */
#include "client/src/canvas/paint/transposed_page.hpp"

#include <algorithm>

#include "score_reader/src/patch_engine/glyph.hpp"

namespace client::canvas::paint {

namespace st = shared::score_transpose;

// The painter keeps a pointer to the list, so the list must outlive it.
GlyphPainter outline_glyph_painter(theme::Shapes& out, bool music_font) {
  GlyphPainter p;
  p.out = &out;
  p.music_font = music_font;
  p.bounds = [](char32_t code) -> std::optional<GlyphBox> {
    const auto b = score_reader::patch_engine::glyph::glyph_bounds(code);
    if (!b) return std::nullopt;
    return GlyphBox{{b->min.first, b->min.second}, {b->max.first, b->max.second}};
  };
  return p;
}

// Lines and polygons go to the context's list and glyphs to the glyph painter's own; the two must
// be the same list for the order below to hold between them.
void paint_transposed_page(LayerContext& ctx, const st::TransposedPage& page, GlyphPainter& glyphs) {
  theme::Shapes& out = ctx.out.shapes;
  const PageFrame& frame = ctx.frame;
  auto at = [&](float x, float y) {
    const geometry::NormPoint v = ctx.turn.to_view_point(x, y);
    return frame.norm({v.x, v.y});
  };
  // A turn can make the page's top-left corner another corner of the screen box, so the corners
  // are sorted again after mapping.
  auto rect = [&](const st::Rect& r) {
    const Vec2 a = at(r.left, r.top), b = at(r.right, r.bottom);
    return theme::Rect{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  };
  // A quadrilateral filled and outlined in one colour: the thin outline closes the seams that
  // edge smoothing leaves between neighbouring pieces.
  auto quad = [&](const st::Quad& q, Color32 fill, float outline) {
    theme::PathShape p;
    for (const auto& [x, y] : q) p.points.push_back(at(x, y));
    p.closed = true;
    p.fill = fill;
    p.stroke = {outline, fill};
    out.push_back(std::move(p));
  };
  // Lengths of the page are fractions of its height, which a quarter turn lays across the screen.
  const float height = ctx.turn.quarter_turns % 2 ? frame.size().x : frame.size().y;
  const Color32 white = theme::rgb(255, 255, 255), black = theme::rgb(0, 0, 0);

  // Later shapes cover earlier ones: the white-outs must precede the ink, or they would hide it.
  for (const st::Rect& r : page.tints) out.push_back(theme::RectShape{rect(r), 0, kLeftAsPrintedTint, {}});
  for (const st::Rect& r : page.whiteouts) out.push_back(theme::RectShape{rect(r), 0, white, {}});
  for (const st::Quad& q : page.whiteout_polygons) quad(q, white, 0.5f);
  // The floor keeps thin lines visible on a small page: a width of 0.0004 at a height of 1000 is
  // 0.4 points and is drawn at 0.5.
  for (const st::Line& l : page.lines)
    out.push_back(theme::LineShape{at(l.x0, l.y0), at(l.x1, l.y1), {std::max(l.width * height, 0.5f), black}});
  for (const st::Quad& q : page.filled_polygons) quad(q, black, 0.25f);
  for (const st::Quad& q : page.curve_strips()) quad(q, black, 0.25f);
  for (const st::PlacedGlyph& g : page.glyphs) {
    const Vec2 p = at(g.x, g.y);
    // The product is one staff space in points, the unit paint_glyph expects; it makes the em four
    // times that itself.
    paint_glyph(glyphs, g.code, black, p.x, p.y, g.size * g.scale * height);
  }
  for (const st::PlacedText& t : page.texts) {
    const Vec2 p = at(t.x, t.y);
    paint_chord_name(glyphs, t.text, black, p.x, p.y, t.size * height);
  }
}

}  // namespace client::canvas::paint
