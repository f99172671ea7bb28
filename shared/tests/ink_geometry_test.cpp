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
      EXPECT_EQ(std::get<InkDot>(r), (InkDot{{5, 5}, c.width / 2}));
    }
  }
}

TEST(RoundStroke, CutsAtTurnsSharperThanSixtyDegrees) {
  const auto straight = std::get<InkRuns>(round_stroke({{0, 0}, {10, 0}, {10, 0}, {20, 0}}, 2));
  EXPECT_EQ(straight.runs, (std::vector<std::vector<Point>>{{{0, 0}, {10, 0}, {20, 0}}}));  // repeat dropped
  EXPECT_EQ(straight.discs, (std::vector<Disc>{{{0, 0}, 1}, {{20, 0}, 1}}));

  const auto el = std::get<InkRuns>(round_stroke({{0, 0}, {10, 0}, {10, 10}}, 4));
  EXPECT_EQ(el.runs, (std::vector<std::vector<Point>>{{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}));
  EXPECT_EQ(el.discs, (std::vector<Disc>{{{0, 0}, 2}, {{10, 0}, 2}, {{10, 10}, 2}}));

  // Exactly 60°: not cut. Just over: cut.
  const float c60 = 0.5f, s60 = 0.8660254f;
  EXPECT_EQ(std::get<InkRuns>(round_stroke({{0, 0}, {10, 0}, {10 + 10 * c60, 10 * s60}}, 2)).runs.size(), 1u);
  EXPECT_EQ(std::get<InkRuns>(round_stroke({{0, 0}, {10, 0}, {10 + 10 * 0.49f, 10 * 0.8717f}}, 2)).runs.size(), 2u);
}

TEST(Nearest, FirstOfEqualDistancesWins) {
  EXPECT_EQ(nearest<std::string>({0, 0}, {}), std::nullopt);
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
  // The rows given from the first measurement win over the table measured since.
  EXPECT_EQ(glyph_ratio("zorv:I"), (std::pair{0.053f, 0.363f}));
  EXPECT_EQ(glyph_ratio("lh:F2"), (std::pair{0.205f, 0.354f}));
}

}  // namespace
}  // namespace shared::stamp_ink
