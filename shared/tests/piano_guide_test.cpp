// Piano guide lines: the pedal line with notches and hooks, the substitution arrow head, brackets
// and their labels, arcs, placement, hits, notch edits, moves and the guide dial's texts.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string_view>

#include "shared/src/piano_guide/guide_geometry.hpp"

namespace {

using namespace shared::piano_guide;
using P = std::vector<std::array<float, 2>>;

// Builds guides from points given as fractions of the page, lays them out on a page of a given
// size, and compares the strokes, texts and grabs with numbers worked out by hand. The helper
// makes a plain guide, and a test then sets the style or notches it needs. Layout tests check the
// order of strokes as well as their points, because line, hooks and arrow head are found by index.
// Editing tests pass the same data to the placement, notch, move, hit and dial functions, which
// answer bad input with an empty result, a limited value or unchanged data. y grows down the page.
PianoGuideData guide(PianoGuideKind kind, Vec2 start, Vec2 end, float width = 1.5f) {
  PianoGuideData g;
  g.kind = kind;
  g.start = start;
  g.end = end;
  g.width = width;
  return g;
}

// The size check comes first so that the loop cannot index past the end of the wanted points. A
// failed ASSERT leaves just this helper, so the calling test still goes on. The tolerance absorbs
// the rounding of fractions such as 0.1f times the page size; the streamed index names the point
// that differs.
void expect_points(const P& got, const P& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i][0], want[i][0], 1e-3) << i;
    EXPECT_NEAR(got[i][1], want[i][1], 1e-3) << i;
  }
}

TEST(PianoGuideLayout, PedalLineWithANotch) {
  // The end is given at 0.9 of the height on purpose: a pedal line is drawn level at the height of
  // its start, so 0.5 * 800 = 400 holds for both ends.
  auto g = guide(PianoGuideKind::PedalLine, {0.1f, 0.5f}, {0.5f, 0.9f});
  g.notches = {0.5f};
  const auto l = layout(g, {600, 800});
  ASSERT_EQ(l.strokes.size(), 3u);
  // The line runs from 0.1 * 600 = 60 to 0.5 * 600 = 300. A notch at 0.5 sits at 60 + 0.5 * 240 =
  // 180 and rises 8 units from a base 4 units wide to each side. It is part of the one stroke, so
  // the line is not broken there.
  expect_points(l.strokes[0].points, {{60, 400}, {176, 400}, {180, 392}, {184, 400}, {300, 400}});
  EXPECT_FALSE(l.strokes[0].dashed);
  // The hooks at the two ends are strokes of their own, 10 units high, and follow the line: first
  // the start, then the end.
  expect_points(l.strokes[1].points, {{60, 390}, {60, 400}});
  expect_points(l.strokes[2].points, {{300, 390}, {300, 400}});
  EXPECT_TRUE(l.texts.empty());
  g.style.half_pedal = true;
  EXPECT_TRUE(layout(g, {600, 800}).strokes[0].dashed);
}

TEST(PianoGuideLayout, SubstitutionArrow) {
  auto g = guide(PianoGuideKind::Substitution, {0.1f, 0.1f}, {0.2f, 0.1f});
  const auto l = layout(g, {1000, 1000});
  ASSERT_EQ(l.texts.size(), 2u);
  EXPECT_EQ(l.texts[0].text, "1");
  EXPECT_EQ(l.texts[1].text, "2");
  EXPECT_FLOAT_EQ(l.texts[1].size, 11);
  ASSERT_EQ(l.strokes.size(), 2u);
  // The finger labels stand on the points themselves, at x 100 and 200, so the line keeps 7 units
  // clear at each end and runs from 107 to 193.
  expect_points(l.strokes[0].points, {{107, 100}, {193, 100}});
  // The head is one open stroke with its tip in the middle, at the line's end. Its arms reach 7.25
  // back and half of that, 3.625, to each side.
  expect_points(l.strokes[1].points, {{185.75f, 103.625f}, {193, 100}, {185.75f, 96.375f}});
  // This guide is 14 units long, which the two gaps of 7 use up. With nothing left to draw between
  // the labels, the line and the head are both left out and the two fingers stay.
  const auto short_one = layout(guide(PianoGuideKind::Substitution, {0.1f, 0.1f}, {0.114f, 0.1f}), {1000, 1000});
  EXPECT_EQ(short_one.texts.size(), 2u);
  EXPECT_TRUE(short_one.strokes.empty());
}

TEST(PianoGuideLayout, ArcsBendAwayFromEachOther) {
  auto g = guide(PianoGuideKind::Substitution, {0.1f, 0.1f}, {0.2f, 0.1f});
  g.style.substitution = SubstitutionMark::CrossOver3;
  const auto over = layout(g, {1000, 1000});
  ASSERT_EQ(over.strokes.size(), 2u);
  // Thirteen points make twelve equal steps, so index 6 is the middle of the arc, where the bend
  // is greatest.
  ASSERT_EQ(over.strokes[0].points.size(), 13u);
  EXPECT_NEAR(over.strokes[0].points[6][1], 100 - 16, 1e-3);  // bend 0.3 L = 30 limited to 16, up the page
  EXPECT_EQ(over.texts.size(), 1u);
  EXPECT_EQ(over.texts[0].text, "3");
  g.style.substitution = SubstitutionMark::ThumbUnder;
  const auto under = layout(g, {1000, 1000});
  EXPECT_NEAR(under.strokes[0].points[6][1], 100 + 16, 1e-3);
  // An arc has no finger label at its end, so its head touches the end point itself instead of
  // stopping 7 units before it.
  EXPECT_EQ(under.strokes[1].points[1], (std::array<float, 2>{200, 100}));
}

TEST(PianoGuideLayout, BracketsAndArrows) {
  auto g = guide(PianoGuideKind::HandDistribution, {0.1f, 0.1f}, {0.1f, 0.2f});
  const auto right = layout(g, {1000, 1000});
  // The hooks of a right-hand bracket turn 6 units to the right and its label stands on the other
  // side of the line, 10.35 to the left, halfway between the ends. The left-hand bracket below is
  // the mirror image: hooks to 94, label at 110.35.
  expect_points(right.strokes[0].points, {{106, 100}, {100, 100}, {100, 200}, {106, 200}});
  ASSERT_EQ(right.texts.size(), 1u);
  EXPECT_EQ(right.texts[0].text, "RH");
  EXPECT_NEAR(right.texts[0].centre[0], 89.65f, 1e-3);
  EXPECT_NEAR(right.texts[0].centre[1], 150, 1e-3);
  g.style.hand = HandMark::LeftBracket;
  const auto left = layout(g, {1000, 1000});
  expect_points(left.strokes[0].points, {{94, 100}, {100, 100}, {100, 200}, {94, 200}});
  EXPECT_NEAR(left.texts[0].centre[0], 110.35f, 1e-3);
  g.style.hand = HandMark::ClefCrossUp;
  const auto up = layout(g, {1000, 1000});
  ASSERT_EQ(up.strokes.size(), 2u);
  expect_points(up.strokes[0].points, {{100, 200}, {100, 100}});  // the start is the higher point
  g.style.hand = HandMark::ChordSplit;
  const auto split = layout(g, {1000, 1000});
  // A chord split is a dashed line followed by a short solid tick across each end, 4 units to
  // either side of the line.
  ASSERT_EQ(split.strokes.size(), 3u);
  EXPECT_TRUE(split.strokes[0].dashed);
  expect_points(split.strokes[1].points, {{96, 100}, {104, 100}});
}

TEST(PianoGuideEditing, PlacementAndWidth) {
  EXPECT_FLOAT_EQ(clamp_width(0.2f), 0.5f);
  EXPECT_FLOAT_EQ(clamp_width(9), 6);
  EXPECT_FLOAT_EQ(clamp_width(3), 3);
  // NaN passes through plain comparisons, so a width that is not finite needs its own case. It
  // gives the default 1.5, and infinity does too, instead of the upper limit 6.
  EXPECT_FLOAT_EQ(clamp_width(NAN), 1.5f);
  EXPECT_FLOAT_EQ(clamp_width(INFINITY), 1.5f);
  const Vec2 page = {600, 800};
  // A pedal line keeps the height of its start whatever the pointer does. With no sideways drag it
  // gets a default length of 0.2 of the page, here 0.3 to 0.5; from 0.9 that would be 1.1, so the
  // next case stops at the page edge. A real drag to the left is kept as it is.
  EXPECT_EQ(placement_end(PianoGuideKind::PedalLine, {0.3f, 0.5f}, {0.3f, 0.7f}, page), (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(placement_end(PianoGuideKind::PedalLine, {0.9f, 0.5f}, {0.9f, 0.5f}, page), (Vec2{1.0f, 0.5f}));
  EXPECT_EQ(placement_end(PianoGuideKind::PedalLine, {0.3f, 0.5f}, {0.2f, 0.1f}, page), (Vec2{0.2f, 0.5f}));
  // The drag is 0.005 * 600 = 3 units long, too short to place a substitution, so no end comes
  // back. Unlike the pedal line, this kind has no default length.
  EXPECT_FALSE(placement_end(PianoGuideKind::Substitution, {0.3f, 0.5f}, {0.305f, 0.5f}, page));
  EXPECT_EQ(placement_end(PianoGuideKind::Substitution, {0.3f, 0.5f}, {0.4f, 1.5f}, page), (Vec2{0.4f, 1.0f}));
}

TEST(PianoGuideEditing, NotchesAndMoves) {
  auto g = guide(PianoGuideKind::PedalLine, {0.1f, 0.5f}, {0.5f, 0.5f});
  // The notches are stored out of order on purpose. Adding one returns a sorted copy, while
  // removal goes by the index in the stored order, so index 0 below takes away 0.5 and leaves 0.2.
  g.notches = {0.5f, 0.2f};
  // 0.04 and 0.96 lie too near the ends of the line, and 0.53 is just 0.03 from the notch at 0.5.
  for (float bad : {0.04f, 0.96f, NAN, 0.53f}) EXPECT_FALSE(g.with_notch_at(bad)) << bad;
  auto added = g.with_notch_at(0.3f);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->notches, (std::vector<float>{0.2f, 0.3f, 0.5f}));
  auto full = g;
  full.notches.clear();
  // Sixteen notches 0.06 apart fill the line from 0.05 to 0.95.
  for (int i = 0; i < 16; ++i) full.notches.push_back(0.05f + 0.06f * static_cast<float>(i));
  EXPECT_FALSE(full.with_notch_at(0.99f));
  EXPECT_FALSE(full.with_notch_at(0.95f));
  EXPECT_FALSE(guide(PianoGuideKind::Substitution, {0, 0}, {1, 1}).with_notch_at(0.5f));
  EXPECT_EQ(g.without_notch(0)->notches, (std::vector<float>{0.2f}));
  EXPECT_FALSE(g.without_notch(2));
  // The pointer's x is in page units, and the line covers 60 to 300: (180 - 60) / 240 = 0.5. An x
  // before the start is limited to 0. A line without length would divide by zero and gives the
  // middle, 0.5.
  EXPECT_FLOAT_EQ(notch_fraction_at(g, {600, 800}, 180), 0.5f);
  EXPECT_FLOAT_EQ(notch_fraction_at(g, {600, 800}, 0), 0);
  EXPECT_FLOAT_EQ(notch_fraction_at(guide(PianoGuideKind::PedalLine, {0.2f, 0}, {0.2f, 0}), {600, 800}, 5), 0.5f);

  auto line = guide(PianoGuideKind::Substitution, {0.6f, 0.3f}, {0.8f, 0.4f});
  // When the whole line moves, the offset is limited, not each point. The end may go just 0.2
  // further to the right, so both points move by 0.2 and the length is kept. A single end, as in
  // the next move, is limited by itself.
  auto m = line.moved(guide_grabs::Line{}, {0.5f, 0});
  EXPECT_NEAR(m.start[0], 0.8f, 1e-6);
  EXPECT_NEAR(m.end[0], 1.0f, 1e-6);
  auto s = line.moved(guide_grabs::Start{}, {-1, 0.1f});
  EXPECT_FLOAT_EQ(s.start[0], 0);
  EXPECT_FLOAT_EQ(s.start[1], 0.4f);
  auto pedal = guide(PianoGuideKind::PedalLine, {0.1f, 0.5f}, {0.5f, 0.5f});
  pedal.notches = {0.3f, 0.5f};
  // The offset is a fraction of the page, so it is divided by the line's length before it is
  // added. 0.3 + 0.5 = 0.8 would pass the next notch at 0.5; the notch stops 0.05 before it, which
  // keeps the order and the indices.
  auto n = pedal.moved(guide_grabs::Notch{0}, {0.2f, 0.3f});  // 0.2 / 0.4 = +0.5, limited to 0.45
  EXPECT_FLOAT_EQ(n.notches[0], 0.45f);
  auto e = pedal.moved(guide_grabs::End{}, {0.1f, 0.2f});
  EXPECT_FLOAT_EQ(e.end[1], 0.5f);  // a pedal line stays level
  auto flat = guide(PianoGuideKind::PedalLine, {0.3f, 0.5f}, {0.3f, 0.5f});
  flat.notches = {0.5f};
  // A line without length has no scale to turn the offset into a fraction, so the notch move
  // leaves the guide unchanged.
  EXPECT_EQ(flat.moved(guide_grabs::Notch{0}, {0.1f, 0}), flat);
  auto wild = guide(PianoGuideKind::Substitution, {NAN, 0.1f}, {0.5f, 0.2f});
  // A start x that is not a number makes the limits for a sideways move meaningless, so the end
  // keeps its x and the NaN does not spread to it.
  const auto w = wild.moved(guide_grabs::Line{}, {0.1f, 0.1f});
  EXPECT_FLOAT_EQ(w.end[0], 0.5f);
}

TEST(PianoGuideEditing, Hits) {
  auto g = guide(PianoGuideKind::PedalLine, {0.1f, 0.5f}, {0.5f, 0.9f});
  g.notches = {0.5f};
  const Vec2 page = {600, 800};
  // Ends and notches are tried before the line, since they also lie on it: this point is on the
  // line as well, yet the end is returned.
  EXPECT_EQ(hit(g, page, {300, 400}, 1), (PianoGuideGrab{guide_grabs::End{}}));
  EXPECT_EQ(hit(g, page, {60, 405}, 1), (PianoGuideGrab{guide_grabs::Start{}}));
  EXPECT_EQ(hit(g, page, {180, 396}, 1), (PianoGuideGrab{guide_grabs::Notch{0}}));
  // The line takes a pointer up to 8 units away when the last argument is 1, and 16 when it is 2;
  // 409 is 9 units off and misses.
  EXPECT_EQ(hit(g, page, {120, 408}, 1), (PianoGuideGrab{guide_grabs::Line{}}));
  EXPECT_FALSE(hit(g, page, {120, 409}, 1));
  EXPECT_EQ(hit(g, page, {120, 416}, 2), (PianoGuideGrab{guide_grabs::Line{}}));
  EXPECT_FALSE(hit(g, page, {120, 430}, NAN));
  auto tiny = guide(PianoGuideKind::Substitution, {0.1f, 0.1f}, {0.101f, 0.1f});
  // Start and end are one unit apart and the pointer is halfway between them. The end wins, so a
  // guide this small can still be pulled longer.
  EXPECT_EQ(hit(tiny, {1000, 1000}, {100.5f, 100}, 1), (PianoGuideGrab{guide_grabs::End{}}));
  auto sub = guide(PianoGuideKind::Substitution, {0.1f, 0.1f}, {0.2f, 0.1f});
  EXPECT_EQ(hit(sub, {1000, 1000}, {150, 108}, 1), (PianoGuideGrab{guide_grabs::Line{}}));
  // The grab's tags in their order: start 0, end 1, notch 2, line 3.
  EXPECT_EQ(hit(g, page, {60, 405}, 1)->index(), 0u);
  EXPECT_EQ(hit(g, page, {300, 400}, 1)->index(), 1u);
  EXPECT_EQ(hit(g, page, {180, 396}, 1)->index(), 2u);
  EXPECT_EQ(hit(g, page, {120, 408}, 1)->index(), 3u);
}

TEST(PianoGuideEditing, DialAndBadges) {
  // A pedal line has no marks to choose from, so its dial never gives a pick, its labels are empty
  // and a pick leaves the style alone.
  EXPECT_FALSE(dial_pick(PianoGuideKind::PedalLine, 0, -30));
  // Sectors run clockwise from straight up. Ten marks are 36 degrees apart, so right is 90 / 36 =
  // 2.5 and counts as 3. With the five hand marks, 72 degrees apart, down is 180 / 72 = 2.5 and
  // gives 3 too.
  EXPECT_EQ(dial_pick(PianoGuideKind::Substitution, 20, 0), 3u);
  EXPECT_EQ(dial_pick(PianoGuideKind::HandDistribution, 0, 20), 3u);
  EXPECT_EQ(dial_label(PianoGuideKind::Substitution, 0), "1\u20132");
  EXPECT_EQ(dial_label(PianoGuideKind::HandDistribution, 4), "Split");
  EXPECT_EQ(dial_label(PianoGuideKind::HandDistribution, 5), "");
  EXPECT_EQ(dial_label(PianoGuideKind::PedalLine, 0), "");
  PianoGuideStyle st;
  EXPECT_EQ(st.with_dial_pick(PianoGuideKind::Substitution, 8).substitution, SubstitutionMark::CrossOver3);
  EXPECT_EQ(st.with_dial_pick(PianoGuideKind::HandDistribution, 3).hand, HandMark::ClefCrossDown);
  // An index past the last mark returns the style unchanged.
  EXPECT_EQ(st.with_dial_pick(PianoGuideKind::HandDistribution, 7), st);
  EXPECT_EQ(st.with_dial_pick(PianoGuideKind::PedalLine, 1), st);
  EXPECT_EQ(st.badge(PianoGuideKind::PedalLine), "Ped.");
  st.half_pedal = true;
  EXPECT_EQ(st.badge(PianoGuideKind::PedalLine), "Ped. \u00bd");
  EXPECT_EQ(st.badge(PianoGuideKind::HandDistribution), "RH");
  EXPECT_EQ(st.badge(PianoGuideKind::Substitution), "1\u20132");
}

// Every substitution mark: the fingers drawn at the start and the end, and its dial label and
// badge; the three arcs label the start only.
TEST(PianoGuideLayout, EachSubstitutionMarkDrawsItsFingers) {
  struct Case {
    SubstitutionMark mark;
    const char* start;
    const char* end;  // empty: an arc, no label at the end
    const char* label;
  };
  // The order of the rows matters: the row index is also used as the dial index below, so a row
  // must stand at the place its mark has on the dial.
  const Case cases[] = {
      {SubstitutionMark::Sub12, "1", "2", "1\u20132"},      {SubstitutionMark::Sub21, "2", "1", "2\u20131"},
      {SubstitutionMark::Sub45, "4", "5", "4\u20135"},      {SubstitutionMark::Sub54, "5", "4", "5\u20134"},
      {SubstitutionMark::Sub34, "3", "4", "3\u20134"},      {SubstitutionMark::Sub43, "4", "3", "4\u20133"},
      {SubstitutionMark::Sub13, "1", "3", "1\u20133"},      {SubstitutionMark::ThumbUnder, "1", "", "1_"},
      {SubstitutionMark::CrossOver3, "3", "", "3^"},        {SubstitutionMark::CrossOver4, "4", "", "4^"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    auto g = guide(PianoGuideKind::Substitution, {0.1f, 0.1f}, {0.2f, 0.1f});
    g.style.substitution = c.mark;
    const auto l = layout(g, {1000, 1000});
    const bool arc = std::string_view(c.end).empty();
    ASSERT_EQ(l.texts.size(), arc ? 1u : 2u) << c.label;
    EXPECT_EQ(l.texts[0].text, c.start) << c.label;
    // Labels are centred exactly on the guide's points; the gap is taken from the line, not from
    // the label's place.
    EXPECT_EQ(l.texts[0].centre, (Vec2{100, 100})) << c.label;
    if (!arc) {
      EXPECT_EQ(l.texts[1].text, c.end) << c.label;
      EXPECT_EQ(l.texts[1].centre, (Vec2{200, 100})) << c.label;
    }
    ASSERT_EQ(l.strokes.size(), 2u) << c.label;
    EXPECT_EQ(l.strokes[0].points.size(), arc ? 13u : 2u) << c.label;
    EXPECT_EQ(dial_label(PianoGuideKind::Substitution, static_cast<std::uint32_t>(i)), c.label);
    EXPECT_EQ(g.style.badge(PianoGuideKind::Substitution), c.label);
    EXPECT_EQ(PianoGuideStyle{}.with_dial_pick(PianoGuideKind::Substitution, static_cast<std::uint32_t>(i)).substitution,
              c.mark);
  }
}

// A clef-crossing arrow points at the higher end for Up and at the lower for Down; on a level
// guide Up points at the end and Down at the start.
TEST(PianoGuideLayout, ClefCrossingArrowsPointUpOrDown) {
  struct Case {
    HandMark mark;
    Vec2 start, end;
    Vec2 tip;
  };
  // Tips are in units on a page of 1000, and a smaller y is higher. For Up from (0.1, 0.2) to
  // (0.2, 0.1), the end is higher, so the tip is (200, 100).
  const Case cases[] = {
      {HandMark::ClefCrossUp, {0.1f, 0.2f}, {0.2f, 0.1f}, {200, 100}},
      {HandMark::ClefCrossUp, {0.1f, 0.1f}, {0.2f, 0.2f}, {100, 100}},
      {HandMark::ClefCrossUp, {0.1f, 0.1f}, {0.2f, 0.1f}, {200, 100}},
      {HandMark::ClefCrossDown, {0.1f, 0.2f}, {0.2f, 0.1f}, {100, 200}},
      {HandMark::ClefCrossDown, {0.1f, 0.1f}, {0.2f, 0.2f}, {200, 200}},
      {HandMark::ClefCrossDown, {0.1f, 0.1f}, {0.2f, 0.1f}, {100, 100}},
  };
  for (const Case& c : cases) {
    auto g = guide(PianoGuideKind::HandDistribution, c.start, c.end);
    g.style.hand = c.mark;
    const auto l = layout(g, {1000, 1000});
    ASSERT_EQ(l.strokes.size(), 2u);
    ASSERT_EQ(l.strokes[0].points.size(), 2u);
    // The tip is checked twice: as the last point of the line and as the middle point of the head,
    // so the two must meet.
    EXPECT_NEAR(l.strokes[0].points[1][0], c.tip[0], 1e-3);
    EXPECT_NEAR(l.strokes[0].points[1][1], c.tip[1], 1e-3);
    EXPECT_NEAR(l.strokes[1].points[1][0], c.tip[0], 1e-3);
    EXPECT_NEAR(l.strokes[1].points[1][1], c.tip[1], 1e-3);
    EXPECT_TRUE(l.texts.empty());
  }
  // Both points in one place: the line alone, no head.
  auto dot = guide(PianoGuideKind::HandDistribution, {0.1f, 0.1f}, {0.1f, 0.1f});
  // With no length there is no direction to turn a head to.
  dot.style.hand = HandMark::ClefCrossUp;
  EXPECT_EQ(layout(dot, {1000, 1000}).strokes.size(), 1u);
}

}  // namespace
