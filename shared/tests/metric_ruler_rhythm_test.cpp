/*
 * Checks how a bar carries two rails of notes and how those rails are cut, ticked, drawn and
 * hit-tested. Lengths are integer ticks, 3360 to a quarter, so a four-beat bar holds 13440. A
 * bottom rail left as nullopt stands for the beats of the configuration, which is why most rhythms
 * here give only a top rail. The tests share no state; each builds its own configuration and notes
 * through the helpers.
 */
#include "shared/src/metric_ruler/custom_rhythm.hpp"

#include <gtest/gtest.h>

namespace shared::metric_ruler {
namespace {

using V = NoteValue;
using T = Tuplet;

RhythmNote n(V v, bool dotted = false, T t = T::None, bool rest = false) { return {v, dotted, t, rest}; }

MetricRulerConfig cfg(std::uint8_t beats, RulerSubdivision sub = RulerSubdivision::Quarter) {
  MetricRulerConfig c;
  c.num_beats = beats;
  c.subdivision = sub;
  return c;
}

std::vector<std::uint32_t> durations(const std::vector<PaletteRow>& rows) {
  std::vector<std::uint32_t> out;
  for (const auto& [g, values] : rows)
    for (const auto& v : values) out.push_back(v.duration());
  return out;
}

// The first three notes of top fill the 13440 ticks exactly, so the fourth is cut. The whole list
// adds up to 16800, yet the remainder is 0 and not a wrapped unsigned number.
TEST(MetricRulerRhythm, RailsAreCutToTheBar) {
  const auto c = cfg(4);
  const std::vector<RhythmNote> top = {n(V::Quarter), n(V::Quarter), n(V::Half), n(V::Quarter)};
  EXPECT_EQ(fitting(top, bar_ticks(c)).size(), 3u);
  EXPECT_EQ(rail_remaining(c, {n(V::Quarter, true)}), 8400u);
  EXPECT_EQ(rail_remaining(c, top), 0u);
  // The default bottom rail is the beat: dotted quarters in compound time.
  const auto compound = cfg(2, RulerSubdivision::Compound);
  EXPECT_EQ(bar_ticks(compound), 10080u);
  EXPECT_EQ(rail(CustomRhythm{}, compound, Rail::Bottom),
            (std::vector<RhythmNote>{n(V::Quarter, true), n(V::Quarter, true)}));
  EXPECT_EQ(palette(compound).size(), 8u);
  EXPECT_EQ(palette(c).size(), 6u);
  // Each rail is cut on its own. An unset bottom stays unset and isn't filled in with the beats.
  const CustomRhythm cut = fitting_prefix(c, CustomRhythm{top, std::vector<RhythmNote>(6, n(V::Quarter))});
  EXPECT_EQ(cut.notes.size(), 3u);
  EXPECT_EQ(cut.bottom->size(), 4u);
  EXPECT_FALSE(fitting_prefix(c, CustomRhythm{top, std::nullopt}).bottom);
}

TEST(MetricRulerRhythm, OnlyValuesThatLeaveAFillableSpanAreOffered) {
  // 420 ticks left: only the plain thirty-second.
  const auto c = cfg(1);
  // 1680 + 840 + 420 ticks use 2940 of the beat's 3360.
  const std::vector<RhythmNote> almost = {n(V::Eighth), n(V::Sixteenth), n(V::ThirtySecond)};
  ASSERT_EQ(rail_remaining(c, almost), 420u);
  const auto options = rail_options(c, almost, false);
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options[0].first, PaletteGroup::Plain);
  EXPECT_EQ(options[0].second, (std::vector<RhythmNote>{n(V::ThirtySecond)}));
  // An empty beat offers every value of at most a quarter, and none longer.
  const auto all = durations(rail_options(c, {}, true));
  for (auto d : all) EXPECT_LE(d, 3360u);
  std::size_t short_ones = 0;
  // The bound above can't reveal a missing value, so the palette's values of up to 3360 ticks are
  // counted as well.
  for (auto d : durations(palette(c))) short_ones += d <= 3360 ? 1 : 0;
  EXPECT_EQ(all.size(), short_ones);
  for (const auto& [g, values] : rail_options(c, {}, true))
    for (const auto& v : values) EXPECT_TRUE(v.rest);
  EXPECT_TRUE(fillable(false, 0));
  EXPECT_FALSE(fillable(false, 140));
  EXPECT_TRUE(fillable(true, 60480));
}

TEST(MetricRulerRhythm, TicksOfTheTwoRails) {
  // Two beats are 6720 ticks, the second number of each tick point. The last point closes the bar
  // and belongs to both rails.
  const auto c = cfg(2);
  // The top rail begins with a rest: no top tick at 0, the bottom rail's beat ticks there.
  const CustomRhythm r{{n(V::Eighth, false, T::None, true), n(V::Eighth), n(V::Quarter)}, std::nullopt};
  EXPECT_EQ(custom_ticks(c, r), (std::vector<RulerTickPoint>{{0, 6720, TickKind::BottomRail},
                                                             {1680, 6720, TickKind::TopRail},
                                                             {3360, 6720, TickKind::BothRails},
                                                             {6720, 6720, TickKind::BothRails}}));
  const CustomRhythm same{{n(V::Quarter), n(V::Quarter)}, std::nullopt};
  for (const auto& t : custom_ticks(c, same)) EXPECT_EQ(t.kind, TickKind::BothRails);
}

TEST(MetricRulerRhythm, GlyphsAndTupletBrackets) {
  const auto c = cfg(2);
  const std::vector<RhythmNote> six(6, n(V::Eighth, false, T::Triplet));
  // Six triplet eighths of 1120 ticks fill the bar. An unbroken run gets one number, not one for
  // each three notes.
  const auto one = custom_layout(c, CustomRhythm{six, std::nullopt}, 120, 12);
  std::vector<std::string> numbers;
  for (const auto& t : one.texts) numbers.push_back(t.text);
  EXPECT_EQ(numbers, std::vector<std::string>{"3"});
  ASSERT_EQ(one.glyphs.size(), 6u + 2u);  // six triplets on top, the two beats below
  EXPECT_EQ(one.glyphs[0].pos, (RulerPoint{0, -33}));
  EXPECT_FALSE(one.glyphs[0].below);  // stands on its point above the top rail
  EXPECT_TRUE(one.glyphs[6].below);   // hangs below the bottom rail
  EXPECT_EQ(one.glyphs[6].pos, (RulerPoint{0, 15}));
  // Both extents reach 24 past the glyph positions: -33 - 24 and 15 + 24.
  EXPECT_EQ(one.top, -57);
  EXPECT_EQ(one.bottom, 39);

  // The plain eighth breaks the run, so each lone triplet is numbered separately.
  const std::vector<RhythmNote> split = {n(V::Eighth, false, T::Triplet), n(V::Eighth),
                                         n(V::Eighth, false, T::Triplet)};
  const auto two = custom_layout(c, CustomRhythm{split, std::nullopt}, 120, 12);
  EXPECT_EQ(two.texts.size(), 2u);
  // The bracket over the first triplet: 16 above the glyphs, hooks of 4 towards them.
  const RulerLine& bracket = two.lines[two.lines.size() - 6];
  EXPECT_EQ(bracket.from, (RulerPoint{2, -49}));
  EXPECT_EQ(bracket.tone, LineTone::Upper);

  EXPECT_EQ(n(V::Quarter, true).glyph(), "\uE1D5 \uE1E7");
  EXPECT_EQ(n(V::Half, false, T::None, true).glyph(), "\uE4E4");
}

TEST(MetricRulerRhythm, HitUsesTheRhythmExtent) {
  const auto c = cfg(4);
  const CustomRhythm r{{n(V::Whole)}, std::nullopt};
  // The extent of -57 to 39 is widened by 8 and its edge still counts: y 135 hits, 134.9 misses.
  EXPECT_TRUE(hit(c, r, 12, {100, 200}, 100, {150, 200 - 57 - 8}));
  EXPECT_FALSE(hit(c, r, 12, {100, 200}, 100, {150, 200 - 57 - 8.1f}));
  EXPECT_TRUE(hit(c, r, 12, {100, 200}, 100, {150, 200 + 39 + 8}));
  // The plain ruler of the same configuration is lower.
  EXPECT_FALSE(hit(c, 12, {100, 200}, 100, {150, 200 - 57}));
}

}  // namespace
}  // namespace shared::metric_ruler
