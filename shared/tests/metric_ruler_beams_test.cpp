/*
 * Exercises how flagged notes are joined under beams, from the default grouping through user
 * overrides to the drawn lines. Positions in time are counted in units of 3360 to a quarter note,
 * and a gap is named by the start of the note after it. beam_gap_at turns a pointer position into
 * that number, toggle_beam stores a change under it, and beam_groups and beamed_layout apply the
 * stored changes.
 */
#include "shared/src/metric_ruler/beams.hpp"

#include <gtest/gtest.h>

#include "base/src/utf8.hpp"

namespace shared::metric_ruler_beams {
namespace {

using V = NoteValue;

RhythmNote n(V v, bool dotted = false, Tuplet t = Tuplet::None, bool rest = false) { return {v, dotted, t, rest}; }

MetricRulerConfig cfg(std::uint8_t beats, RulerSubdivision sub = RulerSubdivision::Quarter) {
  MetricRulerConfig c;
  c.num_beats = beats;
  c.subdivision = sub;
  return c;
}

using Groups = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(MetricRulerBeams, DefaultGroupsFollowTheBeat) {
  struct Case {
    MetricRulerConfig config;
    std::vector<RhythmNote> notes;
    Groups groups;
  };
  // Groups are half-open index ranges, so {0, 2} holds notes 0 and 1. A quarter, a rest or a
  // change from triplet to plain ends a group, and a single note left over forms none.
  const Case cases[] = {
      {cfg(4), std::vector<RhythmNote>(8, n(V::Eighth)), {{0, 2}, {2, 4}, {4, 6}, {6, 8}}},
      {cfg(2, RulerSubdivision::Compound), std::vector<RhythmNote>(6, n(V::Eighth)), {{0, 3}, {3, 6}}},
      {cfg(1), {n(V::Eighth), n(V::Sixteenth), n(V::Sixteenth)}, {{0, 3}}},
      {cfg(1), {n(V::Eighth, true), n(V::Sixteenth)}, {{0, 2}}},
      {cfg(2), std::vector<RhythmNote>(6, n(V::Eighth, false, Tuplet::Triplet)), {{0, 3}, {3, 6}}},
      {cfg(1), {n(V::Eighth), n(V::Quarter, false)}, {}},
      {cfg(1), {n(V::Eighth), n(V::Eighth, false, Tuplet::None, true)}, {}},
      {cfg(1), {n(V::Eighth, false, Tuplet::Triplet), n(V::Eighth)}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(beam_groups(c.config, CustomRhythm{c.notes, std::nullopt}, {}, Rail::Top), c.groups) << c.notes.size();
  }
}

TEST(MetricRulerBeams, TogglingAGapStoresOnlyWhatDiffersFromTheDefault) {
  const auto c = cfg(4);
  const CustomRhythm r{std::vector<RhythmNote>(8, n(V::Eighth)), std::nullopt};
  // Eighths last 1680, so 3360 is the gap between the second and third notes, at a beat boundary
  // that is split by default. The second toggle restores the default, so the entry is removed
  // instead of being stored as false.
  const auto joined = toggle_beam(c, r, {}, Rail::Top, 3360);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->top, (std::vector<std::pair<std::uint32_t, bool>>{{3360, true}}));
  EXPECT_EQ(beam_groups(c, r, *joined, Rail::Top), (Groups{{0, 4}, {4, 6}, {6, 8}}));
  const auto back = toggle_beam(c, r, *joined, Rail::Top, 3360);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->top.empty());
  // Splitting a default pair stores a split.
  const auto split = toggle_beam(c, r, {}, Rail::Top, 1680);
  EXPECT_EQ(split->top, (std::vector<std::pair<std::uint32_t, bool>>{{1680, false}}));
  EXPECT_TRUE(toggle_beam(c, r, *split, Rail::Top, 1680)->top.empty());
  // No gap there, the first note, or a gap that cannot be beamed.
  EXPECT_FALSE(toggle_beam(c, r, {}, Rail::Top, 100));
  // The first note has no note before it, hence no gap to toggle.
  EXPECT_FALSE(toggle_beam(c, r, {}, Rail::Top, 0));
  EXPECT_FALSE(toggle_beam(c, CustomRhythm{{n(V::Eighth), n(V::Quarter)}, std::nullopt}, {}, Rail::Top, 1680));
  // An override can join a triplet to a plain eighth.
  const CustomRhythm mixed{{n(V::Eighth, false, Tuplet::Triplet), n(V::Eighth)}, std::nullopt};
  // A triplet eighth lasts two thirds of 1680, so the plain eighth starts at 1120.
  const auto over = toggle_beam(cfg(1), mixed, {}, Rail::Top, 1120);
  ASSERT_TRUE(over);
  EXPECT_EQ(beam_groups(cfg(1), mixed, *over, Rail::Top), (Groups{{0, 2}}));
}

TEST(MetricRulerBeams, StemsBeamsAndStubs) {
  const auto c = cfg(1);
  // A sixteenth, an eighth, a sixteenth: one beam across, stubs right on the first and left on the last.
  const CustomRhythm r{{n(V::Sixteenth), n(V::Eighth), n(V::Sixteenth)}, std::vector<RhythmNote>{}};
  const auto l = beamed_layout(c, r, {}, 120, 12);
  const auto plain = custom_layout(c, r, 120, 12);
  // The extra lines are appended in order: three stems, the beam across all notes, then the two
  // stubs.
  ASSERT_EQ(l.lines.size(), plain.lines.size() + 3 + 3);
  const float u = 3;
  const std::vector<RulerLine> added(l.lines.end() - 6, l.lines.end());
  // The notes start at 0, 840 and 2520 of 3360, which puts them at x = 0, 30 and 90.
  const float x0 = 0, x1 = 120.0f * 840 / 3360, x2 = 120.0f * 2520 / 3360;
  const float o = -33;  // the top rail's glyph line
  EXPECT_EQ(added[0],
            (RulerLine{{x0 + 0.53f * u, o - 0.6f * u}, {x0 + 0.53f * u, o - 12}, 0.12f * u, LineTone::Upper}));
  // The beam is 0.5u thick, so a centre 0.25u below the stem tip makes its upper edge meet the tip
  // at -45. The second level lies 0.75u lower, leaving a space of 0.25u between the two.
  const float y0 = o - 12 + 0.25f * u, y1 = y0 + 0.75f * u;
  EXPECT_EQ(added[3],
            (RulerLine{{x0 + 0.53f * u - 0.06f * u, y0}, {x2 + 0.53f * u + 0.06f * u, y0}, 0.5f * u, LineTone::Upper}));
  // Stubs start at the outer edge of a stem: its centre is at 0.53u and it is 0.12u wide, so the
  // edges are at 0.47u and 0.59u.
  EXPECT_NEAR(added[4].from[0], x0 + 0.47f * u, 1e-4);
  EXPECT_NEAR(added[4].to[0], x0 + 0.47f * u + 1.18f * u, 1e-4);
  EXPECT_EQ(added[4].from[1], y1);
  EXPECT_NEAR(added[5].to[0], x2 + 0.59f * u, 1e-4);
  EXPECT_NEAR(added[5].from[0], x2 + 0.59f * u - 1.18f * u, 1e-4);
  (void)x1;
  // Noteheads replace the flagged glyphs.
  for (const auto& g : l.glyphs) {
    if (g.tone == LineTone::Upper) {
      EXPECT_EQ(g.text, base::utf8_of(0xE0A4));
    }
  }
  // A dotted eighth and a sixteenth: notehead, dot, notehead; the sixteenth's stub points left.
  const CustomRhythm dotted{{n(V::Eighth, true), n(V::Sixteenth)}, std::vector<RhythmNote>{}};
  const auto d = beamed_layout(c, dotted, {}, 120, 12);
  std::vector<std::string> top;
  for (const auto& g : d.glyphs)
    if (g.tone == LineTone::Upper) top.push_back(g.text);
  EXPECT_EQ(top, (std::vector<std::string>{base::utf8_of(0xE0A4), base::utf8_of(0xE1E7), base::utf8_of(0xE0A4)}));
  const RulerLine& stub = d.lines.back();
  // A stub is stored from left to right even when it points left, so its right end is the one that
  // touches the stem at x = 90.
  EXPECT_LT(stub.from[0], stub.to[0]);
  EXPECT_NEAR(stub.to[0], 90 + 0.59f * u, 1e-4);
}

TEST(MetricRulerBeams, GapUnderThePointer) {
  const auto c = cfg(1);
  const CustomRhythm r{{n(V::Eighth), n(V::Eighth)}, std::nullopt};
  // The top rail's glyphs stand on y = -33 at x = 0 and 60 (length 120).
  EXPECT_EQ(beam_gap_at(c, r, 120, 12, {30, -40}), (std::pair{Rail::Top, std::uint32_t(1680)}));
  EXPECT_EQ(beam_gap_at(c, r, 120, 12, {60, -40}), std::nullopt);  // exactly on a glyph
  EXPECT_EQ(beam_gap_at(c, r, 120, 12, {30, -48}), std::nullopt);  // above the band
  // A gap beside a rest cannot be beamed, so the pointer finds nothing there.
  EXPECT_EQ(beam_gap_at(c, CustomRhythm{{n(V::Eighth), n(V::Eighth, false, Tuplet::None, true)}, std::nullopt}, 120, 12,
                        {30, -40}),
            std::nullopt);
}

}  // namespace
}  // namespace shared::metric_ruler_beams
