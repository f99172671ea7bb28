// The user's fixes painted over a page: what one fix draws (its white-out with the staff lines
// inside it drawn again, its strokes, its glyph of the music font) and the dots of the bars
// carrying fixes, on a page of 400 by 800 points at the top left of the screen.
#include <gtest/gtest.h>

#include <variant>

#include "client/src/canvas/overlays/page_layers.hpp"

namespace client::canvas::overlays {
namespace {

namespace sp = shared::score_patch;
using theme::Color32;

paint::PageFrame page() {
  paint::PagePlacement p;
  p.page_rect = {{0, 0}, {400, 800}};
  p.visible = p.page_rect;
  return paint::PageFrame(p);
}

// A sharp over a head on a staff from 0.1 to 0.14 of the page's height (a staff space of 0.01).
sp::ScorePatch sharp() {
  sp::ScorePatch p;
  p.patch_id = "patch-1";
  p.bar_number = 2;
  p.operation = sp::ReplaceAccidental{};
  p.glyph_type = sp::Sharp{};
  p.staff_space = 0.01f;
  p.staff_top = 0.1f;
  p.glyph_origin = {0.5f, 0.12f};
  p.bounding_box = {0.48f, 0.1f, 0.02f, 0.03f};
  return p;
}

template <class T>
std::vector<T> of(const theme::Shapes& shapes) {
  std::vector<T> out;
  for (const auto& s : shapes)
    if (const auto* t = std::get_if<T>(&s)) out.push_back(*t);
  return out;
}

TEST(BarFixesPainted, EachFixDrawsItsWhiteOutLinesStrokesAndGlyph) {
  constexpr Color32 kAccent{0x94, 0x55, 0x17, 255}, kBlack{0, 0, 0, 255};
  struct Case {
    const char* name;
    sp::ScorePatch patch;
    bool music_font;
    std::size_t whiteouts, lines, glyphs;
    std::optional<Color32> stroke_color;  // of the redrawn strokes
  };
  sp::ScorePatch length = sharp();
  length.operation = sp::SetLength{};
  length.mask = sp::RectF32{0.45f, 0.1f, 0.1f, 0.04f};
  // A mask over the second and third lines (0.11 and 0.12) only.
  sp::ScorePatch masked = sharp();
  masked.mask = sp::RectF32{0.45f, 0.105f, 0.1f, 0.02f};
  sp::ScorePatch erased = masked;
  erased.operation = sp::WhiteoutErase{};
  sp::ScorePatch slur = sharp();
  slur.operation = sp::InsertSlur{};
  slur.glyph_type = sp::Slur{};
  slur.redraw = {{0.4f, 0.1f, 0.5f, 0.09f}, {0.5f, 0.09f, 0.6f, 0.1f}};
  sp::ScorePatch ledger = sharp();
  ledger.redraw = {{0.49f, 0.16f, 0.51f, 0.16f}};
  const Case cases[] = {
      {"a length change draws nothing, not even its mask", length, true, 0, 0, 0, std::nullopt},
      {"a mask over two lines redraws those two", masked, true, 1, 2, 1, std::nullopt},
      {"an erasure stops after its white-out", erased, true, 1, 2, 0, std::nullopt},
      {"a slur's strokes take the fix's colour", slur, true, 0, 2, 0, kAccent},
      {"other strokes are black", ledger, true, 0, 1, 1, kBlack},
      {"without the music font no glyph", masked, false, 1, 2, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    theme::Shapes out;
    paint_patch(out, page(), geometry::Rotation{}, c.patch, kAccent, c.music_font);
    const auto rects = of<theme::RectShape>(out);
    const auto lines = of<theme::LineShape>(out);
    const auto texts = of<theme::TextShape>(out);
    EXPECT_EQ(rects.size(), c.whiteouts) << c.name;
    EXPECT_EQ(lines.size(), c.lines) << c.name;
    EXPECT_EQ(texts.size(), c.glyphs) << c.name;
    for (const auto& r : rects) EXPECT_EQ(r.fill, (Color32{255, 255, 255, 255})) << c.name;
    if (c.stroke_color) {
      for (const auto& l : lines) EXPECT_EQ(l.stroke.color, *c.stroke_color) << c.name;
    }
  }
  // The redrawn lines of the mask lie on the staff's lines, across the mask, 0.13 of a staff
  // space wide (one staff space is 8 points here); the glyph is the sharp at four staff spaces.
  theme::Shapes out;
  paint_patch(out, page(), geometry::Rotation{}, masked, kAccent, true);
  const auto lines = of<theme::LineShape>(out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FLOAT_EQ(lines[0].a.y, 0.11f * 800);
  EXPECT_FLOAT_EQ(lines[1].a.y, 0.12f * 800);
  EXPECT_FLOAT_EQ(lines[0].a.x, 0.45f * 400);
  EXPECT_FLOAT_EQ(lines[0].b.x, 0.55f * 400);
  EXPECT_FLOAT_EQ(lines[0].stroke.width, 0.13f * 8);
  const auto texts = of<theme::TextShape>(out);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "\uE262");
  EXPECT_FLOAT_EQ(texts[0].size, 32);
  EXPECT_EQ(texts[0].color, kAccent);
}

TEST(BarFixesPainted, OneDotPerBarAndStaffAboveTheStaff) {
  sp::ScorePatch a = sharp(), b = sharp(), lower = sharp(), loose = sharp();
  b.patch_id = "patch-2";
  lower.patch_id = "patch-3";
  lower.staff_top = 0.3f;
  loose.patch_id = "patch-4";
  loose.bar_number = 5;
  loose.measure_index = std::nullopt;
  a.measure_index = b.measure_index = lower.measure_index = 1;
  // The reading knows measure 1 (its right edge at 0.6); measure 7 it does not.
  const auto right = [](const sp::ScorePatch& p) -> std::optional<float> {
    if (p.measure_index == std::optional<std::uint64_t>(1)) return 0.6f;
    return std::nullopt;
  };
  const auto marks = bar_fix_marks({a, b, lower, loose}, right);
  ASSERT_EQ(marks.size(), 3u) << "two fixes of one bar and staff share a dot";
  EXPECT_FLOAT_EQ(marks[0][0], 0.6f - 0.006f);
  EXPECT_FLOAT_EQ(marks[0][1], 0.1f - 0.01f);
  EXPECT_FLOAT_EQ(marks[1][1], 0.3f - 0.01f) << "the same bar on another staff has its own dot";
  EXPECT_FLOAT_EQ(marks[2][0], 0.48f + 0.02f) << "without its measure, the right edge of its box";
  EXPECT_TRUE(bar_fix_marks({}, right).empty());
}

}  // namespace
}  // namespace client::canvas::overlays
