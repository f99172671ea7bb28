/*
 * Checks that bars get running numbers over a whole score and that a number leads back to its
 * places on the staves. An index is built once from the pages; looking up a number or a place
 * needs the index alone, while signs and played runs also take the pages, whose form marks hold
 * the repeats and endings. Those pages therefore have to match the ones indexed. Bar numbers start
 * at 1, page, measure and staff indexes at 0.
 */
#include "score_reader/src/patch_engine/bar_index.hpp"

#include <gtest/gtest.h>

#include "score_reader/tests/export_support.hpp"

namespace {

using namespace export_test;
using score_reader::notation::RepeatBar;
using score_reader::notation::SlurEngraver;
using score_reader::notation::VoltaMark;
using score_reader::patch_engine::BarIndex;
using score_reader::patch_engine::BarRef;
using Runs = std::vector<std::pair<std::size_t, std::size_t>>;

// One staff of `bars` equal bars across the page, from x 0.1.
PageNotation one_staff(int bars) {
  std::vector<Measure> ms;
  // Bar n, counted from 1, spans x 0.1n to 0.1n + 0.1, so bar 4 runs from 0.4 to 0.5 and eight
  // bars end at 0.9.
  for (int b = 0; b < bars; ++b) ms.push_back(read_bar(0, 0.1f + 0.1f * float(b), 0.2f + 0.1f * float(b), {60}));
  return page_of(1, std::move(ms));
}

TEST(PatchBarIndex, NumbersRunAcrossSystemsAndPagesAndLeadBack) {
  const auto pages = pages_to_number();
  const BarIndex index = BarIndex::of(pages);
  EXPECT_EQ(index.count, 11u);
  EXPECT_EQ(index.number_of(0, 0), std::nullopt);  // the sliver
  // Measure 2 is bar 1 and measure 1 is bar 2: numbers do not follow the order in which measures
  // are stored.
  EXPECT_EQ(index.number_of(0, 2), 1u);
  EXPECT_EQ(index.number_of(0, 1), 2u);
  EXPECT_EQ(index.number_of(1, 99), std::nullopt);
  EXPECT_EQ(index.number_of(5, 0), std::nullopt);
  // Page 0 ends with bar 2, so page 1 goes on at 3, and both staves of the system share that
  // number.
  EXPECT_EQ(index.locate(3), (std::vector<BarRef>{{1, 0, 0, 3}, {1, 1, 1, 3}}));
  // The second system's staves: five bars (7..11) and three (7..9).
  EXPECT_EQ(index.locate(7), (std::vector<BarRef>{{1, 8, 2, 7}, {1, 13, 3, 7}}));
  // The shorter staff stops at bar 9, so bar 10 has a single place.
  EXPECT_EQ(index.locate(10), (std::vector<BarRef>{{1, 11, 2, 10}}));
  EXPECT_TRUE(index.locate(0).empty());
  EXPECT_TRUE(index.locate(12).empty());
  for (std::size_t i = 1; i < index.refs.size(); ++i)
    EXPECT_LE(std::pair(index.refs[i - 1].number, index.refs[i - 1].staff),
              std::pair(index.refs[i].number, index.refs[i].staff));
}

TEST(PatchBarIndex, AScoreWithoutStavesHasNoBars) {
  const std::vector<PageNotation> pages{PageNotation::empty(600, 800)};
  const BarIndex index = BarIndex::of(pages);
  EXPECT_EQ(index.count, 0u);
  EXPECT_TRUE(index.locate(1).empty());
  EXPECT_EQ(index.played_runs(pages, 1, 4), (Runs{{1, 4}}));
  EXPECT_EQ(index.signs(pages, 1, {}), score_reader::play_order::Signs{});
}

TEST(PatchBarIndex, SignsGiveRepeatsEndingsAndSections) {
  PageNotation page = one_staff(8);
  page.form.repeats.push_back(RepeatBar{0, 0.2f, true, false});  // start of bar 2
  page.form.repeats.push_back(RepeatBar{0, 0.5f, false, true});  // end of bar 4
  page.form.voltas.push_back(VoltaMark{0, 0.4f, 0.5f, {1, 2}, true});
  std::vector<PageNotation> pages{page};
  const BarIndex index = BarIndex::of(pages);
  // x 0.5 is both the right edge of bar 4 and the left edge of bar 5: the repeat end belongs to
  // bar 4, the section start to bar 5.
  const std::vector<score_reader::play_order::SectionStart> starts{{0, 0, 0.5f}};
  EXPECT_TRUE(index.signs(pages, 2, starts).repeat_start);
  const auto fourth = index.signs(pages, 4, starts);
  EXPECT_TRUE(fourth.repeat_end);
  EXPECT_EQ(fourth.volta, (std::vector<std::uint8_t>{1, 2}));
  EXPECT_FALSE(fourth.section_start);
  EXPECT_TRUE(index.signs(pages, 5, starts).section_start);
  EXPECT_FALSE(index.signs(pages, 3, starts).repeat_start);
  // Every engraver's page gives the signs it prints.
  for (SlurEngraver e : {SlurEngraver::Sibelius, SlurEngraver::Capella, SlurEngraver::LilyPond}) {
    pages[0].slur_engraver = e;
    EXPECT_TRUE(index.signs(pages, 2, starts).repeat_start);
    EXPECT_TRUE(index.signs(pages, 4, starts).repeat_end);
    EXPECT_EQ(index.signs(pages, 4, starts).volta, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_TRUE(index.signs(pages, 5, starts).section_start);
  }
}

TEST(PatchBarIndex, PlayedRunsFollowTheRepeats) {
  PageNotation page = one_staff(8);
  page.form.repeats.push_back(RepeatBar{0, 0.5f, false, true});  // bars 1-4 repeated
  const std::vector<PageNotation> pages{page};
  const BarIndex index = BarIndex::of(pages);
  struct Row {
    std::size_t first, last;
    Runs runs;
  };
  // The bars sound as 1-4, 1-4, 5-8. Asking for 3-6 gives 3-4, the jump back, then 1-6; asking for
  // 2-3 leaves out bar 4, which lies past the range.
  const Row rows[] = {
      {2, 3, {{2, 3}, {1, 3}}},  // the repeat back to bar 1 brings bar 1 in
      {3, 6, {{3, 4}, {1, 6}}},  // the passage through the repeat
      {5, 8, {{5, 8}}},          // after the repeat
      {5, 5, {{5, 5}}},          // one bar, form not consulted
      {7, 2, {{7, 2}}},          // a backward range as given
      {9, 12, {{9, 12}}},        // bars the score does not have
  };
  for (const Row& r : rows) EXPECT_EQ(index.played_runs(pages, r.first, r.last), r.runs) << r.first << "-" << r.last;
  EXPECT_EQ(BarIndex::of({one_staff(8)}).played_runs({one_staff(8)}, 2, 6), (Runs{{2, 6}}));
}

}  // namespace
