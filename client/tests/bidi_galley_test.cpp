#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

}  // namespace
}  // namespace client::bidi
