// The transposed-notation layer of the page painting: a transposed page's lists painted in their
// order, the tint in its colour, hairlines kept visible, glyphs placed by the built-in outlines.
#include <gtest/gtest.h>

#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/canvas/paint/transposed_page.hpp"
#include "score_reader/src/patch_engine/glyph.hpp"

namespace client::canvas::paint {
namespace {

namespace st = shared::score_transpose;

// A page shown 300 wide and 400 high, its corner at (100, 50).
PagePlacement transposed_placement() { return PagePlacement{0, {{100, 50}, {400, 450}}, {{0, 0}, {1000, 1000}}, 0.5f}; }

std::string transposed_kind_of(const theme::Shape& s) {
  if (const auto* r = std::get_if<theme::RectShape>(&s))
    return r->fill == kLeftAsPrintedTint ? "tint" : r->fill == theme::rgb(255, 255, 255) ? "white" : "rect";
  if (const auto* p = std::get_if<theme::PathShape>(&s))
    return p->fill == theme::rgb(255, 255, 255) ? "white shape" : p->fill == theme::rgb(0, 0, 0) ? "black shape" : "shape";
  if (std::holds_alternative<theme::LineShape>(s)) return "line";
  if (const auto* t = std::get_if<theme::TextShape>(&s)) return t->family == theme::Family::Smufl ? "glyph" : "text";
  return "other";
}

TEST(CanvasTransposedPage, ListsArePaintedInTheirOrder) {
  st::TransposedPage page;
  page.texts.push_back({"D", 0.5f, 0.1f, 0.02f});
  page.glyphs.push_back({0xE0A4, 0.5f, 0.5f, 0.01f, 0.65f});
  page.curves.push_back({{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.11f}, {0.1f, 0.11f}});
  page.filled_polygons.push_back({std::pair{0.3f, 0.3f}, std::pair{0.4f, 0.3f}, std::pair{0.4f, 0.31f}, std::pair{0.3f, 0.31f}});
  page.lines.push_back({0.1f, 0.2f, 0.9f, 0.2f, 0.0001f});  // 0.04 points on this screen
  page.lines.push_back({0.5f, 0.2f, 0.5f, 0.3f, 0.005f});   // 2 points
  page.whiteout_polygons.push_back({std::pair{0.3f, 0.3f}, std::pair{0.4f, 0.3f}, std::pair{0.4f, 0.32f}, std::pair{0.3f, 0.32f}});
  page.whiteouts.push_back({0.45f, 0.45f, 0.55f, 0.55f});
  page.tints.push_back({0.1f, 0.6f, 0.9f, 0.7f});
  page.drawn_notes.push_back({});  // the notes' records are not painted

  MarkupInput in;
  in.placement = transposed_placement();
  theme::Shapes painted;
  in.hooks[4] = [&](LayerContext& ctx) {
    GlyphPainter glyphs = outline_glyph_painter(ctx.out.shapes, true);
    paint_transposed_page(ctx, page, glyphs);
  };
  const PagePaint p = paint_page_markups(in);
  std::vector<std::string> kinds;
  for (const auto& s : p.shapes) kinds.push_back(transposed_kind_of(s));
  const std::vector<std::string> want{"tint", "white", "white shape", "line", "line", "black shape", "black shape",
                                      "glyph", "text"};
  ASSERT_EQ(kinds, want);

  const auto& tint = std::get<theme::RectShape>(p.shapes[0]);
  EXPECT_EQ(tint.fill, (Color32{48, 24, 0, 40}));  // as given, premultiplied
  EXPECT_FLOAT_EQ(tint.rect.min.x, 100 + 0.1f * 300);
  EXPECT_FLOAT_EQ(tint.rect.min.y, 50 + 0.6f * 400);
  EXPECT_FLOAT_EQ(std::get<theme::LineShape>(p.shapes[3]).stroke.width, 0.5f);
  EXPECT_FLOAT_EQ(std::get<theme::LineShape>(p.shapes[4]).stroke.width, 0.005f * 400);
  const auto& strip = std::get<theme::PathShape>(p.shapes[6]);
  EXPECT_TRUE(strip.closed);
  EXPECT_EQ(strip.points.size(), 4u);
  // The pieces are outlined in their own colour: white-outs 0.5 wide, black ink 0.25 wide.
  EXPECT_EQ(strip.stroke, (theme::Stroke{0.25f, theme::rgb(0, 0, 0)}));
  EXPECT_EQ(std::get<theme::PathShape>(p.shapes[2]).stroke, (theme::Stroke{0.5f, theme::rgb(255, 255, 255)}));

  // The glyph: one staff space of 0.01 × 0.65 of the page height, its top-left corner from the
  // built-in outline's box.
  const auto& head = std::get<theme::TextShape>(p.shapes[7]);
  const auto box = *score_reader::patch_engine::glyph::glyph_bounds(0xE0A4);
  const float space = 0.01f * 0.65f * 400;
  EXPECT_FLOAT_EQ(head.size, 4 * space);
  EXPECT_FLOAT_EQ(head.pos.x, 100 + 0.5f * 300 + space * box.min.first);
  EXPECT_FLOAT_EQ(head.pos.y, 50 + 0.5f * 400 - space * box.max.second);
  EXPECT_EQ(std::get<theme::TextShape>(p.shapes[8]).text, "D");
}

// On a view turned a quarter, the page's own height lies across the screen: the lengths of the
// transposed page (line widths, glyph and chord-name sizes) are fractions of it, not of the
// screen height, so the notation keeps its size when the view is turned.
TEST(CanvasTransposedPage, LengthsFollowThePagesOwnHeightOnATurnedView) {
  st::TransposedPage page;
  page.lines.push_back({0.5f, 0.2f, 0.5f, 0.3f, 0.005f});
  page.texts.push_back({"D", 0.5f, 0.1f, 0.02f});
  struct Case {
    int degrees;
    float height;  // the page's own height on this screen
  };
  for (const Case& c : {Case{0, 400}, Case{90, 300}, Case{180, 400}, Case{270, 300}}) {
    SCOPED_TRACE(c.degrees);
    MarkupInput in;
    in.placement = transposed_placement();
    in.turn = geometry::Rotation::from_degrees(c.degrees);
    in.hooks[4] = [&](LayerContext& ctx) {
      GlyphPainter glyphs = outline_glyph_painter(ctx.out.shapes, true);
      paint_transposed_page(ctx, page, glyphs);
    };
    const PagePaint p = paint_page_markups(in);
    ASSERT_EQ(p.shapes.size(), 2u);
    EXPECT_FLOAT_EQ(std::get<theme::LineShape>(p.shapes[0]).stroke.width, 0.005f * c.height);
    EXPECT_FLOAT_EQ(std::get<theme::TextShape>(p.shapes[1]).size, 0.02f * c.height);
  }
}

}  // namespace
}  // namespace client::canvas::paint
