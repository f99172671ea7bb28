/*
 * Verifies the geometry of a metric ruler, from its tick positions to the lines, texts and extents
 * drawn from them. calculate_ruler_ticks places ticks as fractions of the length, layout turns
 * them into coordinates with y growing downwards, and hit tests a point against the resulting box.
 * Line checks go by index, so they depend on the order in which layout emits guides, ticks and
 * brackets. placement_end stands apart and works in fractions of the page.
 */
#include "shared/src/metric_ruler/ruler_layout.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace shared::metric_ruler {
namespace {

MetricRulerConfig config(std::uint8_t beats, RulerSubdivision sub, bool labels = false) {
  MetricRulerConfig c;
  c.num_beats = beats;
  c.subdivision = sub;
  c.show_labels = labels;
  return c;
}

std::vector<TickKind> kinds(const std::vector<RulerTickPoint>& ticks) {
  std::vector<TickKind> out;
  for (const auto& t : ticks) out.push_back(t.kind);
  return out;
}

TEST(MetricRulerTicks, BeatsHalfBeatsAndPulses) {
  using K = TickKind;
  // Four beats of four sixteenths make 16 steps, and the closing tick makes 17.
  const auto ticks = calculate_ruler_ticks(4, RulerSubdivision::Sixteenth, std::nullopt);
  ASSERT_EQ(ticks.size(), 17u);
  for (std::uint32_t i = 0; i < 17; ++i) {
    const K want = i % 4 == 0 ? K::Beat : i % 4 == 2 ? K::HalfBeat : K::Pulse;
    // Fractions are not reduced: the middle tick stays 8/16.
    EXPECT_EQ(ticks[i], (RulerTickPoint{i, 16, want})) << i;
  }
  struct Case {
    RulerSubdivision sub;
    std::vector<K> one_beat;  // the ticks of a one-beat ruler, closing tick included
  };
  // A half-beat tick exists only where the number of parts is even: the sextuplet has one at its
  // fourth tick, but three or seven parts have none.
  const Case cases[] = {
      {RulerSubdivision::Quarter, {K::Beat, K::Beat}},
      {RulerSubdivision::Triplet, {K::Beat, K::Pulse, K::Pulse, K::Beat}},
      {RulerSubdivision::Compound, {K::Beat, K::Pulse, K::Pulse, K::Beat}},
      {RulerSubdivision::Sextuplet, {K::Beat, K::Pulse, K::Pulse, K::HalfBeat, K::Pulse, K::Pulse, K::Beat}},
      {RulerSubdivision::Septuplet, {K::Beat, K::Pulse, K::Pulse, K::Pulse, K::Pulse, K::Pulse, K::Pulse, K::Beat}},
  };
  for (const auto& c : cases) EXPECT_EQ(kinds(calculate_ruler_ticks(1, c.sub, std::nullopt)), c.one_beat);
  // Beats outside 1..12 are clamped.
  EXPECT_EQ(calculate_ruler_ticks(0, RulerSubdivision::Quarter, std::nullopt).size(), 2u);
  EXPECT_EQ(calculate_ruler_ticks(200, RulerSubdivision::Quarter, std::nullopt).size(), 13u);
}

TEST(MetricRulerTicks, PolyrhythmRailsMeetWhereTheyCoincide) {
  using K = TickKind;
  // Ticks are sorted by position, so 1/3 comes before 1/2. Where the rails meet there is one tick
  // with the top rail's denominator, and the four beats of eighths passed in leave no ticks of
  // their own.
  EXPECT_EQ(
      calculate_ruler_ticks(4, RulerSubdivision::Eighth, PolyrhythmRatio{3, 2}),
      (std::vector<RulerTickPoint>{
          {0, 3, K::BothRails}, {1, 3, K::TopRail}, {1, 2, K::BottomRail}, {2, 3, K::TopRail}, {3, 3, K::BothRails}}));
  EXPECT_EQ(kinds(calculate_ruler_ticks(4, RulerSubdivision::Eighth, PolyrhythmRatio{4, 4})),
            std::vector<K>(5, K::BothRails));
  // 0 against 13 behaves as 1 against 12.
  EXPECT_EQ(calculate_ruler_ticks(1, RulerSubdivision::Eighth, PolyrhythmRatio{0, 13}),
            calculate_ruler_ticks(1, RulerSubdivision::Eighth, PolyrhythmRatio{1, 12}));
}

TEST(MetricRulerLayout, CountingLabels) {
  const auto l = layout(config(2, RulerSubdivision::Sixteenth, true), 160, 12);
  std::vector<std::string> texts;
  for (const auto& t : l.texts) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "e", "&", "a", "2", "e", "&", "a"}));
  // Eight labels share 160, so the second stands at x = 20. Its offset of 3 plus its size of 7
  // gives the bottom of 10, and the closing tick gets no label.
  EXPECT_EQ(l.texts[1].pos, (RulerPoint{20, 3}));
  EXPECT_EQ(l.texts[1].size, 7);
  EXPECT_FALSE(l.texts[1].anchor_left);
  EXPECT_EQ(l.bottom, 10);

  // Steps without a syllable keep an empty string, so the index of a label remains the index of
  // its step.
  EXPECT_EQ(counting_labels(RulerSubdivision::ThirtySecond, 1),
            (std::vector<std::string>{"1", "", "e", "", "&", "", "a", ""}));
  EXPECT_EQ(counting_labels(RulerSubdivision::Sextuplet, 1)[3], "&");
  // A polyrhythm ruler shows no labels.
  MetricRulerConfig poly = config(4, RulerSubdivision::Eighth, true);
  poly.polyrhythm = PolyrhythmRatio{3, 2};
  const auto p = layout(poly, 100, 12);
  EXPECT_TRUE(p.texts.empty());
  EXPECT_EQ(p.top, -30);
  EXPECT_EQ(p.bottom, 12);
}

TEST(MetricRulerLayout, TicksLinesAndExtents) {
  const auto l = layout(config(2, RulerSubdivision::Eighth), 100, 24);  // s = 2
  ASSERT_EQ(l.lines.size(), 1u + 5u);
  EXPECT_EQ(l.lines[0], (RulerLine{{0, 0}, {100, 0}, 2, LineTone::Guide}));
  // Sizes scale from 12, so at 24 a beat tick is 24 high and 3 wide, and a half-beat tick 16 high
  // and 2 wide.
  EXPECT_EQ(l.lines[1], (RulerLine{{0, 0}, {0, -24}, 3, LineTone::Ink}));
  EXPECT_EQ(l.lines[2], (RulerLine{{25, 0}, {25, -16}, 2, LineTone::Ink}));
  EXPECT_EQ(l.lines[5], (RulerLine{{100, 0}, {100, -24}, 3, LineTone::Ink}));
  EXPECT_EQ(l.top, -24);
  EXPECT_EQ(l.bottom, 0);

  struct Case {
    bool hemiola;
    bool badge;
    bool labels;
    float top, bottom;
  };
  // The parts stack outwards. A badge adds 13 above whatever is highest, -12 for ticks or -16 for
  // brackets, giving -25 or -29. Labels add 10 below, so a hemiola's 4 becomes 14.
  const Case cases[] = {{true, true, false, -29, 4},
                        {true, true, true, -29, 14},
                        {false, true, false, -25, 0},
                        {true, false, false, -16, 4}};
  for (const auto& c : cases) {
    MetricRulerConfig cfg = config(4, RulerSubdivision::Eighth, c.labels);
    cfg.hemiola = c.hemiola;
    if (c.badge) cfg.modulation_badge = "\u2669 = \u2669.";
    const auto r = layout(cfg, 120, 12);
    EXPECT_EQ(r.top, c.top) << c.hemiola << c.badge << c.labels;
    EXPECT_EQ(r.bottom, c.bottom) << c.hemiola << c.badge << c.labels;
  }
  // The hemiola's brackets: two above with hooks down, three below with hooks up.
  MetricRulerConfig hem = config(4, RulerSubdivision::Quarter);
  hem.hemiola = true;
  const auto h = layout(hem, 120, 12);
  // Five brackets of three lines each, a bar and two hooks, make the last 15 lines, and the lower
  // brackets start at index 6. Bars are inset by 2 at both ends: halves of 120 run from 2 to 58,
  // thirds from 2 to 38.
  const std::vector<RulerLine> tail(h.lines.end() - 15, h.lines.end());
  EXPECT_EQ(tail[0], (RulerLine{{2, -16}, {58, -16}, 1, LineTone::Ink}));
  EXPECT_EQ(tail[1], (RulerLine{{2, -16}, {2, -12}, 1, LineTone::Ink}));
  EXPECT_EQ(tail[6], (RulerLine{{2, 4}, {38, 4}, 1, LineTone::Ink}));
  EXPECT_EQ(tail[7], (RulerLine{{2, 4}, {2, 0}, 1, LineTone::Ink}));
  // A badge that is not one of the four is dropped.
  MetricRulerConfig odd = config(4, RulerSubdivision::Eighth);
  odd.modulation_badge = "\u2669 = \u2669";
  EXPECT_TRUE(layout(odd, 100, 12).texts.empty());
}

TEST(MetricRulerLayout, SizeAndLengthAreClamped) {
  struct Case {
    float size;
    float beat_height;
  };
  // A beat tick is as high as the size in use, so it reveals the clamp to 6..36 and the fallback
  // to 12 for NaN.
  for (const Case c : {Case{3, 6}, Case{100, 36}, Case{std::numeric_limits<float>::quiet_NaN(), 12}, Case{12, 12}}) {
    const auto l = layout(config(1, RulerSubdivision::Quarter), 50, c.size);
    EXPECT_EQ(l.lines[1].to[1], -c.beat_height) << c.size;
  }
  // A negative length is used by its magnitude, and an infinite one collapses to 0.
  EXPECT_EQ(layout(config(1, RulerSubdivision::Quarter), -50, 12).lines[0].to[0], 50);
  EXPECT_EQ(layout(config(1, RulerSubdivision::Quarter), std::numeric_limits<float>::infinity(), 12).lines[0].to[0], 0);
}

TEST(MetricRulerLayout, RailsOfAPolyrhythm) {
  MetricRulerConfig cfg = config(4, RulerSubdivision::Eighth);
  cfg.polyrhythm = PolyrhythmRatio{2, 1};
  const auto l = layout(cfg, 90, 12);
  // Rails, then 0/2 shared (3 lines), 1/2 top (2), 2/2 shared (3).
  ASSERT_EQ(l.lines.size(), 2u + 3 + 2 + 3);
  EXPECT_EQ(l.lines[0], (RulerLine{{0, -18}, {90, -18}, 1, LineTone::Guide}));
  // A top-rail tick is two lines: a thin connector from the upper rail at -18 down to the lower
  // rail, then the tick itself, rising 8 above its rail.
  EXPECT_EQ(l.lines[5], (RulerLine{{45, -18}, {45, 0}, 0.75f, LineTone::Upper}));
  EXPECT_EQ(l.lines[6], (RulerLine{{45, -18}, {45, -26}, 1.5f, LineTone::Upper}));
  // The last of the three lines of a shared tick is the one that hangs below the lower rail.
  EXPECT_EQ(l.lines[4], (RulerLine{{0, 0}, {0, 12}, 1.5f, LineTone::Shared}));
}

TEST(MetricRulerHit, MarginOfEightPagePoints) {
  const auto cfg = config(4, RulerSubdivision::Eighth);
  struct Case {
    RulerPoint p;
    bool hit;
  };
  // The ruler spans x 100 to 200 and y 188 to 200, so the margin widens it to 92..208 and
  // 180..208, edges included.
  const Case cases[] = {{{92, 200}, true},  {{91.99f, 200}, false}, {{208, 200}, true}, {{208.01f, 200}, false},
                        {{150, 180}, true}, {{150, 179.9f}, false}, {{150, 208}, true}, {{150, 208.1f}, false}};
  for (const auto& c : cases) EXPECT_EQ(hit(cfg, 12, {100, 200}, 100, c.p), c.hit) << c.p[0] << "," << c.p[1];
}

TEST(MetricRulerPlacement, AClickMakesAFifthOfThePage) {
  struct Case {
    RulerPoint start, end;
    RulerPoint placed;
  };
  // Only horizontal travel counts: 0.001 of a 600 wide page is 0.6, which is still a click, so the
  // end becomes 0.9 + 0.2 and is held at 1. A real drag keeps its end, even to the left, and y
  // always comes from the start.
  const Case cases[] = {{{0.9f, 0.3f}, {0.901f, 0.5f}, {1.0f, 0.3f}},
                        {{0.5f, 0.3f}, {0.5f, 0.3f}, {0.7f, 0.3f}},
                        {{0.5f, 0.3f}, {1.4f, 0.1f}, {1.0f, 0.3f}},
                        {{0.5f, 0.3f}, {0.2f, 0.3f}, {0.2f, 0.3f}}};
  for (const auto& c : cases) {
    const auto e = placement_end(c.start, c.end, 600);
    EXPECT_NEAR(e[0], c.placed[0], 1e-6) << c.start[0];
    EXPECT_EQ(e[1], c.placed[1]);
  }
}

}  // namespace
}  // namespace shared::metric_ruler
