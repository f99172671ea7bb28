#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "client/src/bidi/bidi.hpp"
#include "client/src/bidi/caret.hpp"
#include "client/src/bidi/galley.hpp"
#include "client/src/bidi/utf.hpp"

namespace client::bidi {
namespace {

// Every character 10 wide, a space 5: easy numbers.
const Advance kAdv = [](char32_t c) { return c == U' ' ? 5.0f : 10.0f; };

std::vector<float> xs(const Row& r) {
  std::vector<float> out;
  for (const auto& g : r.glyphs) out.push_back(g.x);
  return out;
}

TEST(BidiGalley, LatinIsLaidOutUnchanged) {
  Galley g = bidi_galley("ab cd", kAdv, 20, 0);
  ASSERT_EQ(g.rows.size(), 1u);
  EXPECT_EQ(g.rows[0].display, U"ab cd");
  EXPECT_EQ(xs(g.rows[0]), (std::vector<float>{0, 10, 20, 25, 35}));
  Galley c = bidi_caret_galley("ab cd", kAdv, 20, 0);
  EXPECT_EQ(xs(c.rows[0]), xs(g.rows[0]));
  // wrapping at the space, which stays at the end of the first row
  Galley w = layout_text(U"ab cd", kAdv, 20, 30);
  ASSERT_EQ(w.rows.size(), 2u);
  EXPECT_EQ(w.rows[0].display, U"ab ");
  EXPECT_EQ(w.rows[1].display, U"cd");
}

TEST(BidiGalley, RightToLeftLinesWrapByWordsAndAlignRight) {
  // Two Hebrew words of 20 each with a 5 space: they fit one row only when 45 <= width - 1.
  Galley one = bidi_galley("אב גד", kAdv, 20, 46);
  ASSERT_EQ(one.rows.size(), 1u);
  EXPECT_EQ(one.rows[0].display, U"דג בא");
  Galley two = bidi_galley("אב גד", kAdv, 20, 45.5f);
  ASSERT_EQ(two.rows.size(), 2u);
  EXPECT_EQ(two.rows[0].display, U"בא");
  EXPECT_EQ(two.rows[1].display, U"דג");
  for (float bad : {0.0f, -0.0f, -5.0f, std::numeric_limits<float>::infinity(), std::nanf("")})
    EXPECT_EQ(bidi_galley("אב גד", kAdv, 20, bad).rows.size(), 1u);
  // rows of a block holding right-to-left text end at the block's right edge
  Galley mixed = bidi_galley("abcdef\nאב", kAdv, 20, 0);
  ASSERT_EQ(mixed.rows.size(), 2u);
  EXPECT_FLOAT_EQ(mixed.rows[1].right, mixed.width);
  EXPECT_FLOAT_EQ(mixed.rows[1].paint_x, 40);
}

TEST(BidiCaret, HebrewCaretRunsRightToLeft) {
  Galley g = bidi_caret_galley("שלום", kAdv, 20, 0);
  ASSERT_EQ(g.rows.size(), 1u);
  const Row& r = g.rows[0];
  ASSERT_EQ(r.glyphs.size(), 4u);
  // the caret before the first letter is at the word's right edge, after the last at its left
  EXPECT_FLOAT_EQ(r.glyphs[0].x, 40);
  EXPECT_FLOAT_EQ(r.glyphs[3].x, 10);
  EXPECT_FLOAT_EQ(r.right, 0);
  EXPECT_EQ(r.glyphs[1].ch, U'ל');
  // the two middle letters make one span over the middle of the displayed word
  EXPECT_EQ(selection_spans(r, 1, 3), (std::vector<Span>{{10, 30}}));
  EXPECT_TRUE(selection_spans(r, 2, 2).empty());
}

TEST(BidiCaret, LamAlefStandsForTwoCharacters) {
  Galley g = bidi_caret_galley("بلا", kAdv, 20, 0);
  const Row& r = g.rows[0];
  ASSERT_EQ(r.glyphs.size(), 3u);
  EXPECT_EQ(r.display.size(), 2u);         // beh + the lam-alef ligature
  EXPECT_FLOAT_EQ(r.glyphs[1].width, -5);  // each half of the ligature glyph
  EXPECT_FLOAT_EQ(r.glyphs[2].x, 5);
  // both halves are the ligature's own glyph, as painted: only their places are split
  EXPECT_EQ(r.glyphs[1].ch, r.display[0]);
  EXPECT_EQ(r.glyphs[2].ch, r.display[0]);
}

TEST(BidiCaret, MixedLineSpansAndWrappedRows) {
  Galley g = bidi_caret_galley("ab שלום", kAdv, 20, 0);
  const Row& r = g.rows[0];
  ASSERT_EQ(r.glyphs.size(), 7u);
  // the end of the Latin word and the start of the Hebrew word are apart on screen
  EXPECT_EQ(selection_spans(r, 1, 4).size(), 2u);
  // a wrapped right-to-left paragraph keeps logical indices across rows
  Galley w = bidi_caret_galley("אב גד", kAdv, 20, 30);
  ASSERT_EQ(w.rows.size(), 2u);
  EXPECT_EQ(w.rows[0].glyphs.size(), 2u);
  EXPECT_EQ(w.rows[1].glyphs[0].ch, U'ג');
}

TEST(BidiCaret, SelectionSpansSortInTheTotalOrderOfFloats) {
  // -0 comes before +0: the merged span starts at -0 whichever glyph comes first in the row.
  Row r;
  r.glyphs = {Glyph{}, Glyph{}};
  r.glyphs[0].x = 0.0f;
  r.glyphs[0].width = 5;
  r.glyphs[1].x = -0.0f;
  r.glyphs[1].width = 3;
  auto spans = selection_spans(r, 0, 2);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_TRUE(std::signbit(spans[0].x0));
  EXPECT_FLOAT_EQ(spans[0].x1, 5);
  // A NaN start sorts after every number (positive NaN) instead of breaking the sort.
  r.glyphs[1].x = std::numeric_limits<float>::quiet_NaN();
  spans = selection_spans(r, 0, 2);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_FLOAT_EQ(spans[0].x0, 0);
  EXPECT_TRUE(std::isnan(spans[1].x0));
}

TEST(BidiCaret, WordAt) {
  EXPECT_EQ(word_at("hello big world", 7), (std::pair<std::size_t, std::size_t>{6, 9}));
  EXPECT_EQ(word_at("hello big world", 9), (std::pair<std::size_t, std::size_t>{6, 9}));  // just after a word
  EXPECT_EQ(word_at("a  b", 2), (std::pair<std::size_t, std::size_t>{2, 2}));             // between two spaces
  EXPECT_EQ(word_at("שלום עולם", 99), (std::pair<std::size_t, std::size_t>{5, 9}));
  EXPECT_EQ(word_at("a\u3000b", 0), (std::pair<std::size_t, std::size_t>{0, 1}));
}


// The pass after a single-line field, on "שלום עולם" (every letter 10 wide, the space 5) laid out
// right to left with its block at (100, 50): the carets before characters 0 to 8 stand at 85, 75,
// 65, 55, 45, 40, 30, 20 and 10, and the caret after the last at 0.
class RecordingFieldRegion final : public FieldRegion {
 public:
  bool pressed = false, shift = false;
  int stores = 0;
  struct Fill {
    Box rect, clip;
    Rgba colour;
    float factor;
  };
  std::vector<Fill> fills;
  bool primary_pressed() const override { return pressed; }
  bool shift_held() const override { return shift; }
  void store_state() override { ++stores; }
  void fill(const Box& rect, const Box& clip, Rgba colour, float factor) override {
    fills.push_back({rect, clip, colour, factor});
  }
};

TEST(BidiField, PointerPressesDragsAndMultipleClicksSetTheSelection) {
  const std::string text = "שלום עולם";
  const Galley g = bidi_caret_galley(text, kAdv, 20, 0);
  ASSERT_EQ(g.rows.size(), 1u);
  ASSERT_EQ(xs(g.rows[0]), (std::vector<float>{85, 75, 65, 55, 45, 40, 30, 20, 10}));
  ASSERT_FLOAT_EQ(g.rows[0].right, 0);
  struct Case {
    const char* what;
    float x;  // the pointer, from the block's left
    bool clicked;
    int clicks;
    bool pressed, shift, dragged;
    std::optional<CursorRange> before;
    std::optional<CursorRange> after;
  };
  const CursorRange kept{5, 7};
  const Case cases[] = {
      {"a triple click selects everything, anchor at 0", 30, true, 3, true, false, false, kept, CursorRange{9, 0}},
      {"a double click selects the word", 56, true, 2, true, false, false, kept, CursorRange{4, 0}},
      {"a double click on the second word", 21, true, 2, true, false, false, std::nullopt, CursorRange{9, 5}},
      {"a plain press collapses at the nearest caret", 56, true, 1, true, false, false, kept, CursorRange{3, 3}},
      {"halfway between two carets the lower index wins", 70, true, 1, true, false, false, kept, CursorRange{1, 1}},
      {"a shift press extends from the anchor", 56, true, 1, true, true, false, kept, CursorRange{3, 7}},
      {"a shift press with no selection collapses", 56, true, 1, true, true, false, std::nullopt, CursorRange{3, 3}},
      {"left of a right-to-left row is the end of the string", -30, true, 1, true, false, false, kept,
       CursorRange{9, 9}},
      {"a drag moves the caret and keeps the anchor", 21, false, 0, false, false, true, CursorRange{2, 5},
       CursorRange{7, 5}},
      {"a drag with no selection starts one at the pointer", 21, false, 0, false, false, true, std::nullopt,
       CursorRange{7, 7}},
      {"a pointer that neither pressed nor dragged leaves the state", 21, false, 0, false, false, false, kept, kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingFieldRegion region;
    region.pressed = c.pressed;
    region.shift = c.shift;
    std::optional<CursorRange> cursor = c.before;
    FieldOutput out;
    out.pointer = std::array<float, 2>{100 + c.x, 60};
    out.clicked = c.clicked;
    out.click_count = c.clicks;
    out.dragged = c.dragged;
    out.rect = {90, 45, 300, 75};
    out.galley = &g;
    out.block = {100, 50};
    out.cursor = &cursor;
    finish_bidi_field(region, out, text, {200, 100, 40, 255});
    EXPECT_EQ(cursor, c.after);
    EXPECT_EQ(region.stores, c.clicked || c.pressed || c.dragged ? 1 : 0) << "a state set is stored";
    EXPECT_TRUE(region.fills.empty()) << "an editor without the keyboard paints no selection";
  }
}

TEST(BidiField, AFocusedSelectionIsPaintedAsMergedSpansAtHalfStrength) {
  const std::string text = "שלום עולם";
  const Galley g = bidi_caret_galley(text, kAdv, 20, 0);
  const Rgba colour{200, 100, 40, 255};
  struct Case {
    const char* what;
    CursorRange cursor;
    std::vector<Box> rects;
  };
  const Case cases[] = {
      // characters 1 and 2 lie side by side at 55..75: one span
      {"the two middle letters of the first word", {3, 1}, {{155, 50, 175, 70}}},
      // the space (40..45) and the second word's first letter (30..40) meet: one span
      {"the space and the next letter", {4, 6}, {{130, 50, 145, 70}}},
      {"everything", {0, 9}, {{100, 50, 185, 70}}},
      {"a collapsed cursor paints nothing", {4, 4}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingFieldRegion region;
    std::optional<CursorRange> cursor = c.cursor;
    FieldOutput out;
    out.focused = true;
    out.rect = {90, 45, 300, 75};
    out.galley = &g;
    out.block = {100, 50};
    out.cursor = &cursor;
    finish_bidi_field(region, out, text, colour);
    ASSERT_EQ(region.fills.size(), c.rects.size());
    for (std::size_t i = 0; i < c.rects.size(); ++i) {
      EXPECT_EQ(region.fills[i].rect, c.rects[i]);
      EXPECT_EQ(region.fills[i].clip, (Box{89, 44, 301, 76})) << "the editor's rectangle grown by 1";
      EXPECT_EQ(region.fills[i].colour, colour);
      EXPECT_FLOAT_EQ(region.fills[i].factor, 0.5f);
    }
    EXPECT_EQ(region.stores, 0);
  }
}

}  // namespace
}  // namespace client::bidi
