/*
 * Checks how systems' cues are turned into movement starts, and how those starts then divide a
 * score into sections and into separately played parts. The pages are built by hand: cues
 * describes one system and page_of gives it a staff and two measures, so no PDF is read. Later
 * tests build on what earlier ones check, since headings are first cleared of running headers and
 * left edges compared with the usual one.
 */
#include "score_reader/src/movements/movements.hpp"

#include <gtest/gtest.h>

namespace score_reader::movements {
namespace {

using notation::Measure;

// The defaults describe a system with no indentation and no final bar line, so a test spells out
// only the cues it is about.
SystemCues cues(std::optional<std::string> heading, std::optional<std::uint32_t> number, std::uint64_t top,
                float x0 = 0.1f, bool final_bar = false) {
  SystemCues c;
  c.heading = std::move(heading);
  c.bar_number = number;
  c.top_staff = top;
  c.x0 = x0;
  c.ends_final = final_bar;
  return c;
}

// Makes one staff per system, numbered as the system is. The tests pass each system's own index as
// its top staff, so that its measures fall on that staff.
PageNotation page_of(std::vector<SystemCues> systems) {
  PageNotation p;
  for (std::uint64_t k = 0; k < systems.size(); ++k) {
    notation::Staff s;
    s.system = k;
    p.staves.push_back(s);
  }
  for (const SystemCues& c : systems)
    for (float x : {0.5f, 0.2f}) {
      // The measure at 0.5 is listed before the one at 0.2, so code that takes the first listed
      // measure as the leftmost gives a wrong answer in the tests below.
      Measure m;
      m.staff = c.top_staff;
      m.x0 = x;
      m.x1 = x + 0.3f;
      p.measures.push_back(m);
    }
  p.systems = std::move(systems);
  return p;
}

// Digits, blanks and punctuation are dropped, so a header that differs from page to page only in
// its page number keeps one key. Text without letters gives an empty key.
TEST(HeaderKey, KeepsLettersInLowerCase) {
  EXPECT_EQ(header_key("II. Menuetto"), "iimenuetto");
  EXPECT_EQ(header_key("Sonate 3 – ÉTUDE"), "sonateétude");
  EXPECT_EQ(header_key("12 + 3"), "");
  EXPECT_EQ(header_key("ΑΒΓ"), "αβγ") << "letters of any script";
}

// "Sonata in C" and "SONATA IN C  2" both reduce to "sonatainc", so both headings are cleared,
// while "II. Andante" stands on one page only and stays. The systems themselves remain, each
// paired with its page index.
TEST(Systems, AHeadingOnTwoPagesIsARunningHeader) {
  const std::vector<PageNotation> pages = {
      page_of({cues("Sonata in C", 1, 0), cues(std::nullopt, 5, 1)}),
      page_of({cues("SONATA IN C  2", std::nullopt, 0), cues("II. Andante", std::nullopt, 1)}),
  };
  const auto all = systems(pages);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].first, 0u);
  EXPECT_EQ(all[2].first, 1u);
  EXPECT_FALSE(all[0].second.heading) << "the same letters on two pages";
  EXPECT_FALSE(all[2].second.heading);
  EXPECT_EQ(all[3].second.heading, "II. Andante");
  EXPECT_FALSE(first_title(pages));
  // One page alone keeps its title.
  EXPECT_EQ(first_title({pages[0]}), "Sonata in C");
  EXPECT_FALSE(first_title({}));
}

TEST(Systems, UsualLeftEdgeBucketsByThousandths) {
  auto at = [](std::vector<float> xs) {
    std::vector<std::pair<std::uint64_t, SystemCues>> s;
    for (float x : xs) s.push_back({0, cues(std::nullopt, std::nullopt, 0, x)});
    return usual_x0(s);
  };
  // 0.100 and 0.101 share the bucket with key 100, which beats 0.130 by two to one; the answer is
  // the bucket's key, not an average.
  EXPECT_FLOAT_EQ(at({0.100f, 0.101f, 0.130f}), 0.1f);
  EXPECT_FLOAT_EQ(at({0.130f, 0.100f}), 0.1f) << "a tie goes to the smaller key";
  EXPECT_FLOAT_EQ(at({0.130f, 0.131f, 0.132f, 0.1f}), 0.13f) << "0.132 is 2 from the bucket's key: a new bucket";
  EXPECT_FLOAT_EQ(at({}), 0.0f);
}

// The usual left edge in these cases is 0.1, so 0.13 counts as indented and 0.101 does not.
// Falling numbers need two witnesses: after 41, the pair 1 and 5 restarts the count, but 1 and 45
// does not, as a single low number may be a misreading.
TEST(MovementStarts, CuesInTheirOrder) {
  struct Case {
    const char* what;
    std::vector<SystemCues> systems;
    std::vector<std::pair<std::uint64_t, std::vector<StartCue>>> starts;  // top staff and cues
  } cases[] = {
      {"a heading starts a movement; the first system never does",
       {cues("I.", 1, 0), cues(std::nullopt, 4, 1), cues("II. Scherzo", 1, 2, 0.13f)},
       {{2, {StartCue::Heading, StartCue::NumbersRestart, StartCue::Indented}}}},
      {"indentation alone starts nothing",
       {cues(std::nullopt, std::nullopt, 0), cues(std::nullopt, std::nullopt, 1, 0.101f),
        cues(std::nullopt, std::nullopt, 2, 0.13f)},
       {}},
      {"after a final bar line",
       {cues(std::nullopt, std::nullopt, 0, 0.1f, true), cues(std::nullopt, std::nullopt, 1)},
       {{1, {StartCue::FinalBar}}}},
      {"numbers falling from 41 to 1 on the next two numbered systems",
       {cues(std::nullopt, 41, 0), cues(std::nullopt, 1, 1), cues(std::nullopt, 5, 2)},
       {{1, {StartCue::NumbersRestart}}}},
      {"a second number at or above the last does not restart",
       {cues(std::nullopt, 41, 0), cues(std::nullopt, 1, 1), cues(std::nullopt, 45, 2)},
       {}},
      {"an unnumbered system counts when the one after it is numbered",
       {cues(std::nullopt, 41, 0), cues(std::nullopt, std::nullopt, 1), cues(std::nullopt, 3, 2)},
       {{1, {StartCue::NumbersRestart}}}},
      {"an unnumbered last system does not", {cues(std::nullopt, 41, 0), cues(std::nullopt, std::nullopt, 1)}, {}},
  };
  for (const Case& c : cases) {
    const auto starts = movement_starts({page_of(c.systems)});
    std::vector<std::pair<std::uint64_t, std::vector<StartCue>>> got;
    // The cues are compared as a sequence, so their order counts as well as their presence. All
    // systems are on one page, where the top staff is enough to tell the starts apart.
    for (const MovementStart& m : starts) got.push_back({m.top_staff, m.cues});
    EXPECT_EQ(got, c.starts) << c.what;
  }
}

// "Suite" heads the very first system and so starts nothing; the only start is "II. Gigue" on the
// second page, index 1. Its x0 must be 0.2, the leftmost measure of staff 1, although the one at
// 0.5 is listed first.
TEST(SectionStarts, TheFirstBarOfTheStartsTopStaff) {
  PageNotation first = page_of({cues("Suite", std::nullopt, 0), cues(std::nullopt, std::nullopt, 1)});
  PageNotation second = page_of({cues("II. Gigue", std::nullopt, 0), cues(std::nullopt, std::nullopt, 1)});
  second.systems[0].top_staff = 1;  // staff 1 has its measures at 0.2 and 0.5
  std::vector<PageNotation> pages{first, second};
  const auto starts = section_starts(pages);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].page, 1u);
  EXPECT_EQ(starts[0].staff, 1u);
  EXPECT_FLOAT_EQ(starts[0].x0, 0.2f);
  // A start whose staff has no measure on its page is skipped.
  pages[1].systems[0].top_staff = 7;
  // The start is still found as a movement; it is only the section that needs a measure to begin
  // at.
  EXPECT_TRUE(section_starts(pages).empty());
  EXPECT_EQ(movement_starts(pages).size(), 1u);
}

TEST(PlayedOrder, EachMovementStartsAfresh) {
  // Two movements of two bars, each "Fine" in its first bar and "D.C. al Fine" in its second:
  // each D.C. returns to its own movement's start.
  PageNotation p = page_of({cues("I.", std::nullopt, 0), cues("II. Allegro", std::nullopt, 1)});
  // page_of sets no music on its measures, so each gets a length of one whole note here.
  for (Measure& m : p.measures) {
    notation::MeasureMusic music;
    music.length = Frac::make(1, 1);
    m.music = notation::Ok{music};
  }
  for (std::uint64_t staff : {0u, 1u}) {
    // The signs are tied to bars by position: 0.3 to 0.35 lies in the bar from 0.2 to 0.5, and
    // 0.72 to 0.78 in the bar from 0.5 to 0.8.
    p.form.jumps.push_back({staff, 0.3f, 0.35f, notation::Fine{}});
    p.form.jumps.push_back({staff, 0.72f, 0.78f, notation::DaCapo{notation::Until::Fine}});
  }
  const auto bars = play_order::written_bars({p});
  ASSERT_EQ(bars.size(), 4u);
  // Bars 0 and 1 are the first movement and 2 and 3 the second. Each plays through, returns to its
  // own first bar and ends at the Fine there.
  EXPECT_EQ(played_order({p}, bars).bars, (std::vector<std::uint64_t>{0, 1, 0, 2, 3, 2}));
  EXPECT_EQ(play_order::play_order_of({p}, bars).bars, (std::vector<std::uint64_t>{0, 1, 0}))
      << "the same signs read as one movement end at the first Fine";
}

}  // namespace
}  // namespace score_reader::movements
