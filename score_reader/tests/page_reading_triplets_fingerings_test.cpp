// The page reader's small decisions: implied triplets of beamed groups, and the fingerings and
// string numbers near a staff.
#include <gtest/gtest.h>

#include <cmath>

#include "score_reader/src/page_reading/fingerings.hpp"
#include "score_reader/src/page_reading/triplets.hpp"

namespace {

using namespace score_reader;
using namespace score_reader::page_reading;
using notation::G;
using notation::SlurEngraver;
using symbols::Clef;
using symbols::Symbol;
using symbols::SymbolKind;

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

// Sets only kind, position and duration; the other fields keep their defaults, so the triplet
// tests vary nothing but spacing and note value.
staff_reading::Item chord_at(float x, Frac d) {
  staff_reading::Item it;
  it.kind = notation::ChordItem{{0}};
  it.x = x;
  it.dur = d;
  return it;
}
staff_reading::Item rest_at(float x, Frac d) {
  staff_reading::Item it;
  it.kind = notation::RestItem{false};
  it.x = x;
  it.dur = d;
  return it;
}

TEST(PageReadingTriplets, EvenBeamedGroupsOfThreeOrSix) {
  // Answers true for each x, so the bar test never decides a result below.
  const BarTest all = [](float) { return true; };
  using Sets = std::vector<std::vector<std::size_t>>;
  // Puts one chord at each x, all in beam group 0; a beam entry pairs an item's index with its
  // group.
  auto three = [&](std::vector<float> xs, Frac d, std::optional<Frac> unit, bool no_threes = false) {
    std::vector<staff_reading::Item> items;
    std::vector<std::pair<std::size_t, std::size_t>> beams;
    for (float x : xs) {
      beams.emplace_back(items.size(), 0);
      items.push_back(chord_at(x, d));
    }
    return implied_triplets(items, beams, all, unit, false, 6, no_threes);
  };
  EXPECT_EQ(three({10, 20, 30}, F(1, 8), std::nullopt), (Sets{{0, 1, 2}}));
  // Spacing may be uneven up to a point: gaps of 10 and 20 still pass, while gaps of 4 and 26 on
  // the next line do not.
  EXPECT_EQ(three({10, 20, 40}, F(1, 8), std::nullopt), (Sets{{0, 1, 2}}));
  EXPECT_EQ(three({10, 14, 40}, F(1, 8), std::nullopt), Sets{});
  EXPECT_EQ(three({10, 20, 30}, F(1, 8), F(1, 8)), Sets{}) << "in 6/8 three eighths are a beat";
  // Three sixteenths played as a triplet last 3/16 x 2/3 = 1/8, exactly one unit, so the 6/8
  // exclusion above does not apply.
  EXPECT_EQ(three({10, 20, 30}, F(1, 16), F(1, 8)), (Sets{{0, 1, 2}}));
  // Six notes come back as one set of six, not as two sets of three.
  EXPECT_EQ(three({10, 20, 30, 40, 50, 60}, F(1, 16), std::nullopt), (Sets{{0, 1, 2, 3, 4, 5}}));
  EXPECT_EQ(three({10, 20, 30}, F(1, 8), std::nullopt, true), Sets{});
  // The last flag suppresses groups of three only; a group of six is still found.
  EXPECT_EQ(three({10, 20, 30, 40, 50, 60}, F(1, 16), std::nullopt, true), (Sets{{0, 1, 2, 3, 4, 5}}));
  EXPECT_EQ(three({10, 20, 30}, F(3, 16), std::nullopt), Sets{}) << "dotted values are no triplet";
  EXPECT_EQ(three({10, 10, 20, 30}, F(1, 8), std::nullopt), Sets{}) << "two members in one column";
  EXPECT_EQ(implied_triplets({}, {}, all, std::nullopt, true, 6, false), Sets{});
}

TEST(PageReadingTriplets, ARestBeforeTwoBeamedNotes) {
  const BarTest all = [](float) { return true; };
  using Sets = std::vector<std::vector<std::size_t>>;
  auto led = [&](float rest_x) {
    std::vector<staff_reading::Item> items{rest_at(rest_x, F(1, 8)), chord_at(20, F(1, 8)), chord_at(30, F(1, 8))};
    std::vector<std::pair<std::size_t, std::size_t>> beams{{1, 0}, {2, 0}};
    return implied_triplets(items, beams, all, std::nullopt, true, 6, false);
  };
  // The beamed notes come first in the set and the rest last, although the rest is item 0 and
  // stands leftmost.
  EXPECT_EQ(led(10), (Sets{{1, 2, 0}}));
  // At x = 2 the rest is 18 before the first note, while the notes are 10 apart: too far to belong
  // to them.
  EXPECT_EQ(led(2), Sets{});
  // Two pairs of which one finds no rest: none is used.
  std::vector<staff_reading::Item> items{rest_at(10, F(1, 8)), chord_at(20, F(1, 8)), chord_at(30, F(1, 8)),
                                         chord_at(60, F(1, 8)), chord_at(70, F(1, 8))};
  // Group 0 alone would pass, as led(10) shows; group 1 follows a chord, and that withdraws both.
  std::vector<std::pair<std::size_t, std::size_t>> beams{{1, 0}, {2, 0}, {3, 1}, {4, 1}};
  EXPECT_EQ(implied_triplets(items, beams, all, std::nullopt, true, 6, false), Sets{});
}

page::PageScene text_scene(std::vector<page::Token> tokens) {
  page::PageScene s;
  s.page_size = {600, 800};
  // One staff from y 100 to 140 and x 50 to 598 on a page 600 wide; the token positions in the
  // tests are chosen against these edges.
  s.staves.push_back(layout::StaffPt{100, 140, 50, 598, 10, 5});
  s.tokens = std::move(tokens);
  return s;
}
page::Token token(std::string text, float x0, float top, float x1, float size) {
  return page::Token{std::nullopt, std::move(text), x0, top, x1, top + size, size, top + size, true, false};
}

TEST(PageReadingFingerings, RunsSplitAndTheirKinds) {
  auto s = text_scene({token("12", 300, 400, 310, 8), token("pp", 300, 420, 312, 8), token("pi", 300, 440, 310, 8)});
  auto runs = split_runs(s);
  // "12" and "pi" give two runs each and "pp" one.
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].token.text, "1");
  EXPECT_EQ(runs[1].token.text, "2");
  EXPECT_EQ(runs[0].group, runs[1].group);
  // The token's width of 10 is shared equally by its two characters, so the second begins at 305.
  EXPECT_FLOAT_EQ(runs[0].token.x1 - runs[0].token.x0, 5);
  EXPECT_FLOAT_EQ(runs[1].token.x0, 305);
  EXPECT_EQ(runs[2].token.text, "pp") << "a dynamic stays whole";
  EXPECT_EQ(runs[3].token.text, "p");
  EXPECT_EQ(runs[4].token.text, "i");
  EXPECT_TRUE(string_number_text("(3)"));
  // A circled three, then a filled circled six; both count without parentheses.
  EXPECT_TRUE(string_number_text("\u2462"));
  EXPECT_TRUE(string_number_text("\u277B"));
  EXPECT_FALSE(string_number_text("(7)"));
  EXPECT_FALSE(string_number_text("3"));
}

TEST(PageReadingFingerings, DigitsLettersAndStringNumbersNearAStaff) {
  auto s = text_scene({token("3", 52, 85, 57, 8),    // above the staff at its start: a bar number
                       token("3", 300, 85, 305, 8),  // above a note: a fingering
                       token("(3)", 400, 150, 412, 8), token("\u2462", 450, 150, 458, 8), token("i", 500, 150, 503, 8),
                       token("2", 597, 150, 605, 8)});  // over the page edge
  auto f = page_fingerings(s, split_runs(s));
  // Six tokens give five results: the bar number is dropped, so result 0 is the second token.
  ASSERT_EQ(f.fingerings.size(), 5u);
  using C = notation::FingeringCategory;
  EXPECT_EQ(f.fingerings[0].text, "3");
  EXPECT_EQ(f.fingerings[0].category, C::LeftHand);
  // The token's 300 is shifted to 299.8 points, then divided by the page width.
  EXPECT_FLOAT_EQ(f.fingerings[0].rect.left, (300 + 0.3f - 0.5f) / 600);
  EXPECT_EQ(f.fingerings[1].text, "(3)");
  EXPECT_EQ(f.fingerings[1].category, C::StringNumber);
  EXPECT_EQ(f.fingerings[2].category, C::StringNumber);
  EXPECT_EQ(f.fingerings[3].category, C::RightHand);
  EXPECT_EQ(f.fingerings[4].category, C::LeftHand);
  // The token ends at 605 on a page 600 wide, so its right edge is held at 1.
  EXPECT_EQ(f.fingerings[4].rect.right, 1.0f);
  EXPECT_EQ(f.fingerings[4].staff_index, 0u);
}

}  // namespace
