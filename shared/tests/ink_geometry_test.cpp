/*
 * Tests two pieces of ink geometry: how a freehand stroke is turned into drawable shapes, and how
 * far a stamp's glyph reaches in a hit test. A stroke's points and width give no ink, one dot, or
 * runs of points with discs at their ends, depending on how far the points wander and how sharply
 * they turn. A stamp's glyph gives a key, the key finds a pair of half-size ratios, and those
 * times the stamp's size make the box. Many cases sit on or just beside a limit, so a small change
 * to a threshold or a table row shows.
 */
#include "shared/src/ink_geometry/ink_geometry.hpp"

#include <string>

#include <gtest/gtest.h>

#include "shared/src/stamp_ink/stamp_ink.hpp"

namespace shared::ink_geometry {
namespace {

TEST(RoundStroke, NothingOrADot) {
  EXPECT_EQ(round_stroke({}, 2), RoundStroke{NoInk{}});
  struct Case {
    std::vector<Point> points;
    float width;
    bool dot;
  };
  // The allowed wander fits the larger of 0.5 and a quarter of the width: width 1 gives 0.5, width
  // 8 gives 2. A point exactly at the limit still makes a dot; 0.6 and 2.1 are past it.
  const Case cases[] = {
      {{{5, 5}}, 1, true},
      {{{5, 5}, {5.5f, 5}, {5, 5.5f}}, 1, true},  // within 0.5 of the first
      {{{5, 5}, {5.6f, 5}}, 1, false},
      {{{5, 5}, {7, 5}, {5, 3}}, 8, true},  // width 8 allows a wander of 2
      {{{5, 5}, {7.1f, 5}}, 8, false},
  };
  for (const auto& c : cases) {
    const auto r = round_stroke(c.points, c.width);
    ASSERT_EQ(std::holds_alternative<InkDot>(r), c.dot) << c.points.size() << " w" << c.width;
    if (c.dot) {
      // The dot sits on the first point, not on the mean of the points, with half the width as its
      // radius.
      EXPECT_EQ(std::get<InkDot>(r), (InkDot{{5, 5}, c.width / 2}));
    }
  }
}

TEST(RoundStroke, CutsAtTurnsSharperThanSixtyDegrees) {
  // A repeated point has no direction to measure a turn from, so it must not reach the turn check.
  // Discs of radius 2 / 2 = 1 sit on the two ends.
  const auto straight = std::get<InkRuns>(round_stroke({{0, 0}, {10, 0}, {10, 0}, {20, 0}}, 2));
  EXPECT_EQ(straight.runs, (std::vector<std::vector<Point>>{{{0, 0}, {10, 0}, {20, 0}}}));  // repeat dropped
  EXPECT_EQ(straight.discs, (std::vector<Disc>{{{0, 0}, 1}, {{20, 0}, 1}}));

  // The right angle cuts the stroke, and the corner point belongs to both runs so that no gap
  // opens. Its disc is listed once: three discs, not four.
  const auto el = std::get<InkRuns>(round_stroke({{0, 0}, {10, 0}, {10, 10}}, 4));
  EXPECT_EQ(el.runs, (std::vector<std::vector<Point>>{{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}));
  EXPECT_EQ(el.discs, (std::vector<Disc>{{{0, 0}, 2}, {{10, 0}, 2}, {{10, 10}, 2}}));

  // Exactly 60°: not cut. Just over: cut.
  const float c60 = 0.5f, s60 = 0.8660254f;
  // The second segment points along (0.5, 0.866), and a cosine of 0.5 is 60 degrees; the 0.49 in
  // the next check is about 60.7.
  EXPECT_EQ(std::get<InkRuns>(round_stroke({{0, 0}, {10, 0}, {10 + 10 * c60, 10 * s60}}, 2)).runs.size(), 1u);
  EXPECT_EQ(std::get<InkRuns>(round_stroke({{0, 0}, {10, 0}, {10 + 10 * 0.49f, 10 * 0.8717f}}, 2)).runs.size(), 2u);
}

TEST(Nearest, FirstOfEqualDistancesWins) {
  EXPECT_EQ(nearest<std::string>({0, 0}, {}), std::nullopt);
  // Both a and b are at distance 5, so a later equal must not replace the earlier one.
  EXPECT_EQ(nearest<std::string>({0, 0}, {{"a", {3, 4}}, {"b", {-4, 3}}, {"c", {5, 5}}}), "a");
  EXPECT_EQ(nearest<std::string>({0, 0}, {{"a", {3, 4}}, {"b", {1, 1}}}), "b");
}

}  // namespace
}  // namespace shared::ink_geometry

namespace shared::stamp_ink {
namespace {

TEST(StampGlyphHit, BoxesFollowTheGlyphsInk) {
  using notation_stamp::NotationSymbol;
  struct Case {
    StampGlyph glyph;
    float size, dx, dy;
    bool hit;
  };
  // Each half extent is ratio times size, and the edge itself counts: 0.058 x 40 = 2.32 for
  // Staccato, 0.74 x 40 = 29.6 for the string number. The narrow "I" reaches 0.053 x 20 = 1.06
  // sideways but 7.26 up or down, so 1.5 misses and 7.2 hits.
  const Case cases[] = {
      {{NotationGlyph{NotationSymbol::Staccato}}, 40, 2.32f, 2.32f, true},
      {{NotationGlyph{NotationSymbol::Staccato}}, 40, 3, 0, false},
      {{NotationGlyph{NotationSymbol::Staccato}}, 40, 0, -3, false},
      {{StringGlyph{"3"}}, 40, 29.6f, -29.6f, true},
      {{StringGlyph{"3"}}, 40, 29.7f, 0, false},
      {{StringGlyph{"X"}}, 40, 13.32f, 16.72f, true},
      {{ZorvGlyph{"I"}}, 20, 1.5f, 0, false},
      {{ZorvGlyph{"I"}}, 20, 1.0f, 7.2f, true},
      {{AccidentalGlyph{"Flat"}}, 30, 3.0f, 10.0f, true},
      {{NotationGlyph{NotationSymbol::Coda}}, 10, 2.2f, 2.5f, true},  // a measured row
      {{NotationGlyph{NotationSymbol::Coda}}, 10, 2.3f, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.glyph.hit(0, 0, c.size, c.dx, c.dy), c.hit)
        << c.glyph.key().value_or("(no key)") << " at " << c.dx << "," << c.dy;
  }
  EXPECT_EQ((StampGlyph{LhGlyph{"F0"}}.key()), "lh:F0");
  EXPECT_EQ((StampGlyph{StringGlyph{"2"}}.half_ratio()), (std::pair{0.74f, 0.74f}));
  EXPECT_EQ(glyph_ratio("piano:(R1)"), (std::pair{0.658f, 0.39f}));
  EXPECT_EQ(glyph_ratio("piano:R9"), std::nullopt);
  // A kept row holds its first measurement; a row measured since holds the new one.
  EXPECT_EQ(glyph_ratio("zorv:I"), (std::pair{0.053f, 0.363f}));
  EXPECT_EQ(glyph_ratio("lh:F2"), (std::pair{0.205f, 0.354f}));
}

// The rows whose values are fixed, each as given, and the table's size by family.
TEST(StampGlyphHit, TheFixedRowsAndEveryFamily) {
  const std::pair<const char*, std::pair<float, float>> fixed[] = {
      {"zorv:P", {0.223f, 0.358f}},           {"zorv:I", {0.053f, 0.363f}},
      {"zorv:M", {0.35f, 0.265f}},            {"zorv:A", {0.193f, 0.273f}},
      {"zorv:X", {0.278f, 0.348f}},           {"lh:F1", {0.125f, 0.348f}},
      {"lh:F0", {0.225f, 0.363f}},            {"string:X", {0.333f, 0.418f}},
      {"accidental:Sharp", {0.115f, 0.38f}},  {"accidental:Flat", {0.103f, 0.335f}},
      {"accidental:Natural", {0.093f, 0.358f}}, {"notation:Staccato", {0.058f, 0.058f}},
      {"notation:Tenuto", {0.503f, 0.03f}},   {"notation:Fermata", {0.333f, 0.178f}},
      {"notation:Arpeggio", {0.075f, 0.49f}}, {"notation:HalfNoteUp", {0.173f, 0.515f}},
      {"notation:WholeRest", {0.143f, 0.075f}}, {"notation:DynamicPPP", {0.758f, 0.273f}},
      {"notation:PocoAPoco", {1.614f, 0.218f}}, {"piano:1", {0.1f, 0.278f}},
      {"piano:(R1)", {0.658f, 0.39f}},        {"violin:senza sord.", {1.33f, 0.22f}},
  };
  for (const auto& [key, ratios] : fixed) EXPECT_EQ(glyph_ratio(key), ratios) << key;
  // A label of each family that the table holds, and ones it does not.
  for (const char* key : {"lh:X", "piano:(L5)", "piano:Sost.", "violin:\u00bd Pos.", "violin:VII\u00aa",
                          "notation:Loco", "notation:TrebleClef", "notation:DottedSixteenthNoteDown"})
    EXPECT_TRUE(glyph_ratio(key).has_value()) << key;
  // Lookup is by exact key, case included: zorv:P and notation:Staccato have rows, their
  // lower-case forms don't.
  for (const char* key : {"string:1", "zorv:p", "notation:staccato", "violin:sul C", "piano:6"})
    EXPECT_FALSE(glyph_ratio(key).has_value()) << key;
}

}  // namespace
}  // namespace shared::stamp_ink
