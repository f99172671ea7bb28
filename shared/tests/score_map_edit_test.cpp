/*
 * Tests the editing of a score map and the layout of selected parts, on small maps built by hand.
 * An edit is a value passed with a map to apply, which returns either a changed copy or an
 * EditError. The layout tests check how the bands of the selected instruments become strips with
 * headers and heights, how a page position finds its strip, and how a selection is toggled and
 * labelled. Coordinates are fractions of the page, and pages are addressed by their stored index,
 * not by their place in the list.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "shared/src/score_map/edit.hpp"
#include "shared/src/score_map/layout.hpp"

namespace shared::score_map {
namespace {

using namespace edit;
// Ordered comparisons with NaN are false, so a check that only rejects values below or above a
// limit would let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One page (index 4) with one system of bands A(0), B(1), C(2), flagged for review.
ScoreMap three_bands() {
  // The page has index 4 but stands first in the list, so a lookup by place instead of index would
  // show: page 0 is gone, page 4 is found. The bands touch, each 0.1 high, and fill the bounds
  // from 0.2 to 0.5.
  ScoreMap m;
  m.page_count = 5;
  m.instruments = {{0, "A", "", 1}, {1, "B", "", 1}, {2, "C", "", 1}};
  SystemMap s;
  s.bounds = {0.1f, 0.2f, 0.9f, 0.5f};
  s.bands = {{0, 0.2f, 0.3f}, {1, 0.3f, 0.4f}, {2, 0.4f, 0.5f}};
  s.needs_review = true;
  m.pages = {PageMap{4, {s}}};
  return m;
}

std::optional<EditError> refusal(const ScoreMap& m, const ScoreMapEdit& e) {
  auto r = apply(m, e);
  if (auto* err = std::get_if<EditError>(&r)) return *err;
  return std::nullopt;
}

TEST(ScoreMapEdit, Refusals) {
  const ScoreMap m = three_bands();
  struct Case {
    const char* name;
    ScoreMapEdit edit;
    EditError error;
  };
  // Boundary n lies between bands n and n + 1, so three bands have boundaries 0 and 1, and 2 is
  // gone. Boundary 0 at 0.205 would leave band A 0.005 high, and a left edge at 0.88 would leave
  // 0.02 of width. Some cases also fix which check comes first: merging 9 into 9 is SameInstrument
  // although 9 is unknown.
  const Case cases[] = {
      {"page index that does not exist", RemoveSystem{0, 0}, EditError::PageGone},
      {"system past the end", RemoveSystem{4, 1}, EditError::SystemGone},
      {"boundary below the last band", MoveBoundary{4, 0, 2, 0.45f}, EditError::BandGone},
      {"boundary too close to the upper top", MoveBoundary{4, 0, 0, 0.205f}, EditError::BadPosition},
      {"NaN boundary", MoveBoundary{4, 0, 0, kNaN}, EditError::BadPosition},
      {"NaN split", SplitBand{4, 0, 0, kNaN}, EditError::BadPosition},
      {"split at the band's top", SplitBand{4, 0, 0, 0.2f}, EditError::BadPosition},
      {"edge beyond the page", MoveEdge{Edge::Top, 4, 0, 1.0001f}, EditError::BadPosition},
      {"left edge too close to the right", MoveEdge{Edge::Left, 4, 0, 0.88f}, EditError::BadPosition},
      {"header top above the page", MoveHeaderTop{4, 0, -0.001f}, EditError::BadPosition},
      {"merge into itself, even unknown", MergeInstruments{9, 9}, EditError::SameInstrument},
      {"merge from unknown", MergeInstruments{0, 9}, EditError::InstrumentGone},
      {"assign unknown instrument", AssignBand{9, 4, 0, 0}, EditError::InstrumentGone},
      {"blank name", AddInstrument{" \t\u3000", "x"}, EditError::EmptyName},
      {"rename to blank before the id is checked", RenameInstrument{9, "  ", ""}, EditError::EmptyName},
      {"rename unknown", RenameInstrument{9, "X", ""}, EditError::InstrumentGone},
      {"marking past the end", RemoveMarking{4, 0, 0}, EditError::MarkingGone},
      {"non-finite marking rect", AddMarking{4, 0, "A", NormRect{0.1f, kNaN, 0.2f, 0.19f}, MarkingKind::rehearsal},
       EditError::BadPosition},
      {"infinite marking rect",
       AddMarking{4, 0, "A", NormRect{0.1f, 0.1f, std::numeric_limits<float>::infinity(), 0.19f},
                  MarkingKind::rehearsal},
       EditError::BadPosition},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(m, c.edit), c.error) << c.name;
  EXPECT_EQ(message(EditError::BadPosition), "That would cross another line or squeeze a band too thin.");
}

TEST(ScoreMapEdit, MovesKeepBandsContiguousAndClearReview) {
  const ScoreMap m = three_bands();
  auto moved = std::get<ScoreMap>(apply(m, MoveBoundary{4, 0, 0, 0.33f}));
  const auto& s = moved.pages[0].systems[0];
  EXPECT_EQ(s.bands[0].bottom, 0.33f);
  EXPECT_EQ(s.bands[1].top, 0.33f);
  EXPECT_FALSE(s.needs_review);
  EXPECT_TRUE(m.pages[0].systems[0].needs_review) << "the given map is never changed";

  // There is no header yet, so one is made across the full bounds, from the new top down to the
  // first band. The system's top edge then moves the header's bottom along: at 0.198 the header
  // keeps 0.003, while 0.195 would leave it no height and is refused.
  auto header = std::get<ScoreMap>(apply(m, MoveHeaderTop{4, 0, 0.2f - 0.005f}));
  ASSERT_TRUE(header.pages[0].systems[0].header);
  EXPECT_EQ(*header.pages[0].systems[0].header, (NormRect{0.1f, 0.2f - 0.005f, 0.9f, 0.2f}));
  auto top = std::get<ScoreMap>(apply(header, MoveEdge{Edge::Top, 4, 0, 0.198f}));
  EXPECT_EQ(top.pages[0].systems[0].header->bottom, 0.198f);
  EXPECT_EQ(top.pages[0].systems[0].bands[0].top, 0.198f);
  EXPECT_EQ(refusal(header, MoveEdge{Edge::Top, 4, 0, 0.195f}), EditError::BadPosition);

  ScoreMap bare = m;
  bare.pages[0].systems[0].bands.clear();
  EXPECT_EQ(refusal(bare, MoveEdge{Edge::Top, 4, 0, 0.25f}), EditError::BandGone);

  auto split = std::get<ScoreMap>(apply(m, SplitBand{4, 0, 1, 0.35f}));
  ASSERT_EQ(split.pages[0].systems[0].bands.size(), 4u);
  EXPECT_EQ(split.pages[0].systems[0].bands[1], (Band{1, 0.3f, 0.35f}));
  EXPECT_EQ(split.pages[0].systems[0].bands[2], (Band{1, 0.35f, 0.4f}));
  ScoreMap thin = m;
  // The band is now 0.019 high, so a split in its middle, at 0.2095, leaves halves of 0.0095,
  // which are too thin.
  thin.pages[0].systems[0].bands[0].bottom = 0.219f;
  EXPECT_EQ(refusal(thin, SplitBand{4, 0, 0, 0.2095f}), EditError::BadPosition);
}

TEST(ScoreMapEdit, InstrumentsTakeTrimmedNamesAndFreshIds) {
  ScoreMap m;
  auto first = std::get<ScoreMap>(apply(m, AddInstrument{"  Piano ", " Pno  "}));
  EXPECT_EQ(first.instruments[0], (Instrument{0, "Piano", "Pno", 1}));
  // The new id is one past the largest, 7 + 1 = 8, even though 1 is free and the list is not
  // sorted.
  m.instruments = {{0, "a", "", 1}, {7, "b", "", 1}, {3, "c", "", 1}};
  EXPECT_EQ(std::get<ScoreMap>(apply(m, AddInstrument{"d", ""})).instruments.back().id, 8);
  // Once 65535 is taken the smallest free id is used, never a second 65535.
  m.instruments = {{0, "a", "", 1}, {65535, "b", "", 1}, {1, "c", "", 1}};
  auto full = std::get<ScoreMap>(apply(m, AddInstrument{"d", ""}));
  EXPECT_EQ(full.instruments.back().id, 2);
  auto again = std::get<ScoreMap>(apply(full, AddInstrument{"e", ""}));
  EXPECT_EQ(again.instruments.back().id, 3);
}

TEST(ScoreMapEdit, MergeJoinsRunsAndCapsStaves) {
  ScoreMap m;
  m.instruments = {{0, "A", "", 200}, {1, "B", "", 100}, {2, "C", "", 1}};
  SystemMap s;
  s.bounds = {0, 0, 1, 1};
  s.bands = {{0, 0.0f, 0.1f}, {1, 0.1f, 0.2f}, {2, 0.2f, 0.3f}, {0, 0.3f, 0.4f}, {0, 0.4f, 0.5f}};
  s.needs_review = true;
  m.pages = {PageMap{0, {s}}};
  // Instrument 1 goes into 0, so the bands read 0, 0, 2, 0, 0. Neighbours with the same id then
  // join, including the last two, which were both A before the merge, while C keeps the two runs
  // apart. The staves add up to 300 and are capped at 255. Unlike a boundary move, a merge leaves
  // the review flag set.
  auto merged = std::get<ScoreMap>(apply(m, MergeInstruments{0, 1}));
  EXPECT_EQ(merged.instruments.size(), 2u);
  EXPECT_EQ(merged.instruments[0].staves, 255);
  const auto& bands = merged.pages[0].systems[0].bands;
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[0], (Band{0, 0.0f, 0.2f}));
  EXPECT_EQ(bands[1], (Band{2, 0.2f, 0.3f}));
  EXPECT_EQ(bands[2], (Band{0, 0.3f, 0.5f}));
  EXPECT_TRUE(merged.pages[0].systems[0].needs_review);
}

TEST(ScoreMapEdit, MarkingsSetTheHeaderAndKeepOrTrimTheirText) {
  ScoreMap m = three_bands();
  m.pages[0].systems[0].header = NormRect{0.2f, 0.1f, 0.8f, 0.15f};
  // Adding a marking stretches the header to the bounds' width and down to the first band. Its top
  // is the smaller of the old top and the marking's: 0.05 here, but still 0.1 for the marking at
  // 0.12 below. Adding keeps the spaces around the text, editing trims them.
  auto higher =
      std::get<ScoreMap>(apply(m, AddMarking{4, 0, " A ", {0.1f, 0.05f, 0.13f, 0.08f}, MarkingKind::rehearsal}));
  EXPECT_EQ(*higher.pages[0].systems[0].header, (NormRect{0.1f, 0.05f, 0.9f, 0.2f}));
  EXPECT_EQ(higher.pages[0].systems[0].markings[0].text, " A ");
  auto lower = std::get<ScoreMap>(apply(m, AddMarking{4, 0, "B", {0.1f, 0.12f, 0.13f, 0.14f}, MarkingKind::rehearsal}));
  EXPECT_EQ(*lower.pages[0].systems[0].header, (NormRect{0.1f, 0.1f, 0.9f, 0.2f}));
  auto edited = std::get<ScoreMap>(apply(higher, EditMarking{MarkingKind::tempo, 4, 0, 0, "  Allegro "}));
  EXPECT_EQ(edited.pages[0].systems[0].markings[0].kind, MarkingKind::tempo);
  EXPECT_EQ(edited.pages[0].systems[0].markings[0].text, "Allegro");
  // Whatever an edit accepts stays finite, so the stored text reads back.
  EXPECT_TRUE(read_map(edited.to_json()));
}

// ---- parts layout ----------------------------------------------------------------------------

TEST(ScoreMapLayout, StripsRunsHeadersAndHeights) {
  ScoreMap m = three_bands();
  auto& s = m.pages[0].systems[0];
  s.header = NormRect{0.1f, 0.1f, 0.9f, 0.2f};
  s.markings = {Marking{MarkingKind::rehearsal, {0.1f, 0.12f, 0.12f, 0.15f}, "A"}};
  // A and C with B between them: two strips, the header only on the first.
  auto two = layout::parts_layout(m, {0, 2}, {0, 0, 0, 0, 2.0f}, 0.1f);
  ASSERT_EQ(two.bands.size(), 2u);
  // Page 4 takes the list's fifth entry, 2.0, as its aspect. A strip 0.8 of the page wide is
  // scaled to the full width, so heights are multiplied by 2.0 / 0.8 = 2.5 and the header's 0.1
  // becomes 0.25.
  const float scale = 2.0f / (0.9f - 0.1f);
  ASSERT_TRUE(two.bands[0].header);
  EXPECT_FLOAT_EQ(two.bands[0].header_height, scale * 0.1f);
  EXPECT_FLOAT_EQ(two.bands[0].y, two.bands[0].header_height);
  EXPECT_FALSE(two.bands[1].header);
  EXPECT_FLOAT_EQ(two.total_height, two.bands[0].header_height + two.bands[0].height + two.bands[1].height + 0.2f);
  EXPECT_EQ(two.first_part, 0);
  // Adjacent A and B: one strip covering both.
  auto one = layout::parts_layout(m, {1, 0}, {}, 0);
  ASSERT_EQ(one.bands.size(), 1u);
  EXPECT_EQ(one.bands[0].source, (NormRect{0.1f, 0.2f, 0.9f, 0.4f}));
  EXPECT_FLOAT_EQ(one.bands[0].height, layout::kDefaultAspect / 0.8f * (0.4f - 0.2f));
  // A header whose bottom is not a number reaches down to the first strip: the NaN loses.
  s.header->bottom = std::numeric_limits<float>::quiet_NaN();
  const auto unbounded = layout::parts_layout(m, {0}, {}, 0);
  ASSERT_TRUE(unbounded.bands[0].header);
  EXPECT_EQ(unbounded.bands[0].header->bottom, 0.2f);
  s.header->bottom = 0.2f;
  // No markings: no header piece.
  s.markings.clear();
  EXPECT_FALSE(layout::parts_layout(m, {0}, {}, 0).bands[0].header);
  EXPECT_EQ(layout::parts_layout(m, {}, {}, 0).total_height, 0.0f);
}

TEST(ScoreMapLayout, EmptySystemsStillCountPositions) {
  ScoreMap m = three_bands();
  SystemMap squashed = m.pages[0].systems[0];
  // A system without width yields no strip, but it still takes place 0 in the page's list, so the
  // one strip that remains must name system 1.
  squashed.bounds.right = squashed.bounds.left;
  m.pages[0].systems.insert(m.pages[0].systems.begin(), squashed);
  auto l = layout::parts_layout(m, {1}, {}, 0);
  ASSERT_EQ(l.bands.size(), 1u);
  EXPECT_EQ(l.bands[0].system, 1u);
}

TEST(ScoreMapLayout, LinesFollowAndToggle) {
  ScoreMap m = three_bands();
  m.pages[0].systems[0].bands = {{0, 0.2f, 0.3f}, {0, 0.3f, 0.4f}, {1, 0.4f, 0.5f}};
  // Lines stand at the outer edges and where the instrument changes. The cut at 0.3 divides two
  // bands of instrument 0 and gets none, which leaves 0.2, 0.4 and 0.5.
  auto lines = layout::part_lines(m, 4);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (layout::PartLine{0.2f, 0.1f, 0.9f}));
  EXPECT_EQ(lines[1].y, 0.4f);
  EXPECT_EQ(lines[2].y, 0.5f);
  EXPECT_TRUE(layout::part_lines(m, 0).empty());

  ScoreMap pages;
  SystemMap s;
  s.bounds = {0, 0, 1, 1};
  s.bands = {{0, 0.1f, 0.2f}};
  pages.pages = {PageMap{2, {s}}, PageMap{5, {s}}};
  auto l = layout::parts_layout(pages, {0}, {}, 0);
  // Strip 0 belongs to page 2 and strip 1 to page 5. A page before the first strip leads to strip
  // 0, one past the last to the last strip.
  EXPECT_EQ(layout::follow_target(l, 0, 0.5f), 0u);
  EXPECT_EQ(layout::follow_target(l, 9, 0.5f), 1u);
  EXPECT_EQ(layout::follow_target(l, 5, 0.5f), 1u);
  EXPECT_EQ(layout::follow_target(layout::PartLayout{}, 0, 0), std::nullopt);

  const std::vector<uint16_t> playable{3, 1, 2};
  struct Case {
    std::vector<uint16_t> selected;
    uint16_t id;
    std::vector<uint16_t> expected;
  };
  // Choosing the one part still missing, 2 beside 3 and 1, collapses the selection to empty, which
  // parts_label calls the full score. Results follow the order of playable, so adding 3 to 2 gives
  // 3, 2. An id outside playable can still be toggled off.
  const Case cases[] = {
      {{}, 1, {1}}, {{1}, 1, {}}, {{3, 1}, 2, {}}, {{2}, 3, {3, 2}}, {{2, 9}, 9, {2}},
  };
  for (const auto& c : cases) EXPECT_EQ(layout::toggle_part(c.selected, c.id, playable), c.expected);

  ScoreMap named;
  named.instruments = {{0, "Flute", "", 1}, {1, "Oboe", "", 1}, {2, "Piano", "", 2}};
  EXPECT_EQ(layout::parts_label(named, {}), "Full Score");
  EXPECT_EQ(layout::parts_label(named, {9}), "Full Score");
  EXPECT_EQ(layout::parts_label(named, {1, 9}), "Oboe");
  // Names follow the map's order, not the selection's. Unknown ids are dropped first, so a
  // selection holding nothing else reads as the full score.
  EXPECT_EQ(layout::parts_label(named, {1, 0}), "Flute, Oboe");
  EXPECT_EQ(layout::parts_label(named, {0, 1, 2}), "3 parts");
}

}  // namespace
}  // namespace shared::score_map
