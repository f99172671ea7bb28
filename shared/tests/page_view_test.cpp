/*
 * Checks page display and page choice as plain values, with no window or document behind them.
 * Pages are grouped into spreads and stepped through by zero-based index. A room object takes a
 * roster and reported layouts and answers whether side-by-side view is allowed, must wait or must
 * be given up. Its answers depend on the times passed in as milliseconds, so the order of roster,
 * layout and gate calls matters. The last table turns typed page numbers into indices or an error
 * text.
 */
#include <gtest/gtest.h>

#include "shared/src/page_selection/page_selection.hpp"
#include "shared/src/page_view/spreads.hpp"

using namespace shared::page_view;
using namespace shared::page_selection;

// With a cover, page 0 stands alone, so later pairs start on odd indices. Six pages then leave
// both 0 and 5 without a partner, and no pages give no spread at all, not even a cover.
TEST(PageViewSpreads, PairsWithAndWithoutCover) {
  using S = Spread;
  EXPECT_EQ(spread_pairs(5, false), (std::vector<S>{{0, 1}, {2, 3}, {4, std::nullopt}}));
  EXPECT_EQ(spread_pairs(5, true), (std::vector<S>{{0, std::nullopt}, {1, 2}, {3, 4}}));
  EXPECT_EQ(spread_pairs(6, true), (std::vector<S>{{0, std::nullopt}, {1, 2}, {3, 4}, {5, std::nullopt}}));
  EXPECT_TRUE(spread_pairs(0, true).empty());
  EXPECT_TRUE(spread_pairs(0, false).empty());
}

// A two-page step lands on the first page of the neighbouring spread: with a cover, page 2 sits in
// {1, 2}, so forward gives 3. At either end the index stays put. Book mode moves one page at a
// time here, so 9 of 6 pages is clamped to 5 and back gives 4, not 3.
TEST(PageViewSpreads, Steps) {
  struct Case {
    std::size_t current;
    bool forward;
    std::size_t n;
    PageViewMode mode;
    bool cover;
    std::size_t want;
  };
  const Case cases[] = {
      {2, true, 6, PageViewMode::TwoPage, true, 3},  {5, true, 6, PageViewMode::TwoPage, true, 5},
      {1, false, 6, PageViewMode::TwoPage, true, 0}, {0, false, 6, PageViewMode::TwoPage, true, 0},
      {0, true, 6, PageViewMode::TwoPage, false, 2}, {3, false, 6, PageViewMode::TwoPage, false, 0},
      {4, true, 5, PageViewMode::TwoPage, false, 4}, {2, true, 6, PageViewMode::Book, false, 3},
      {9, false, 6, PageViewMode::Book, false, 4},  // clamped to 5 first
      {9, true, 6, PageViewMode::Single, false, 5},  {0, false, 6, PageViewMode::Single, false, 0},
      {7, true, 0, PageViewMode::TwoPage, true, 7},  // no pages: unchanged
  };
  for (const auto& c : cases)
    EXPECT_EQ(spread_step(c.current, c.forward, c.n, c.mode, c.cover), c.want)
        << c.current << (c.forward ? " forward" : " back") << " n=" << c.n;
}

TEST(PageViewTwoPageGate, BlockersWaitsAndOwnName) {
  RoomPageLayouts room;
  // The result tells whether the set of names changed, so the same three names half a second later
  // give false.
  EXPECT_TRUE(room.retain_roster({"Teacher", "Anna", "Ben"}, 10'000));
  EXPECT_FALSE(room.retain_roster({"Teacher", "Anna", "Ben"}, 10'500));
  room.record("ANNA", PageLayout{false, false, false, false});
  room.record("ben", PageLayout{true, true, false, false});
  auto g = room.gate("teacher", 11'000);
  ASSERT_TRUE(std::holds_alternative<Downgrade>(g));
  // The layout was recorded as "ANNA", but the notice gets the roster's spelling.
  EXPECT_EQ(std::get<Downgrade>(g).names, std::vector<std::string>{"Anna"});
  EXPECT_EQ(two_page_downgrade_notice("Anna"),
            "Switched to Single Page view because Anna joined on a device that does not support "
            "side-by-side view.");
  // The own name is never a blocker.
  room.record("Teacher", PageLayout{false, false, false, false});
  EXPECT_EQ(std::get<Downgrade>(room.gate("TEACHER", 11'000)).names.size(), 1u);

  // A later record replaces the earlier one. Anna was the last blocker, and Teacher's own
  // unsupported layout does not count when Teacher asks.
  room.record("Anna", PageLayout{true, false, false, false});
  EXPECT_TRUE(std::holds_alternative<Allow>(room.gate("Teacher", 11'000)));
}

// Someone who has reported no layout is given 3000 ms from first being seen: 12'999 is 2999 ms
// after 10'000 and still waits, 13'000 does not.
TEST(PageViewTwoPageGate, ThreeSecondWaitAndLeaving) {
  RoomPageLayouts room;
  room.retain_roster({"Me", "Cleo"}, 10'000);
  EXPECT_TRUE(std::holds_alternative<Wait>(room.gate("Me", 12'999)));
  auto g = room.gate("Me", 13'000);
  ASSERT_TRUE(std::holds_alternative<Downgrade>(g));
  EXPECT_EQ(std::get<Downgrade>(g).names, std::vector<std::string>{"Cleo"});
  EXPECT_TRUE(std::holds_alternative<Wait>(room.gate("Me", 5'000)));  // clock before first seen

  room.record("cleo", PageLayout{true, false, false, false});
  room.retain_roster({"Me"}, 14'000);  // Cleo leaves: her layout goes too
  // If the supporting layout outlived her leaving, the gate would allow at once after she rejoins
  // instead of waiting until 23'000.
  EXPECT_FALSE(room.layout_of("Cleo"));
  EXPECT_TRUE(room.retain_roster({"Me", "Cleo"}, 20'000));  // rejoining restarts the wait
  EXPECT_TRUE(std::holds_alternative<Wait>(room.gate("Me", 22'000)));
  EXPECT_TRUE(std::holds_alternative<Downgrade>(room.gate("Me", 23'000)));

  room.clear();
  EXPECT_TRUE(room.roster().empty());
  EXPECT_TRUE(std::holds_alternative<Allow>(room.gate("Me", 23'000)));
}

// Layouts are kept by name without regard to case, even with no roster set. Once book mode has
// been reported, a later layout without it leaves it on, while the two-page flag follows the
// newest report. An empty name stores nothing.
TEST(PageViewTwoPageGate, BookModeSurvivesPlainLayouts) {
  RoomPageLayouts room;
  room.record("Dana", PageLayout{true, true, true, true});
  room.record("DANA", PageLayout{true, false, false, false});
  auto l = room.layout_of("dana");
  ASSERT_TRUE(l);
  EXPECT_TRUE(l->is_book_mode);
  EXPECT_FALSE(l->is_two_page);
  room.record("", PageLayout{true, true, true, true});
  EXPECT_FALSE(room.layout_of(""));
}

// Typed numbers count from 1 and results from 0. Order and duplicates are kept, so "1-3,2" gives
// 0, 1, 2, 1. A range splits at its first hyphen, which is why "1-2-3" complains about "2-3", and
// an empty side, as in "-3" or "1-", gives the general hint.
TEST(PageSelection, Table) {
  using Pages = std::vector<std::size_t>;
  struct Case {
    const char* text;
    std::size_t n;
    // Holds either the expected indices or the exact error text.
    std::variant<Pages, const char*> want;
  };
  const Case cases[] = {
      {"ALL", 3, Pages{0, 1, 2}},
      {"  all ", 0, Pages{}},
      {" 2 , 4-5 ", 10, Pages{1, 3, 4}},
      {"\u00A03,\u30004 - 5\u00A0", 10, Pages{2, 3, 4}},  // no-break and ideographic spaces
      {"3,1,3", 10, Pages{2, 0, 2}},
      {"+4", 10, Pages{3}},
      {"1-3,2", 10, Pages{0, 1, 2, 1}},
      {"0", 10, "Pages are numbered from 1"},
      {"9", 5, "Page 9 is past the end (this PDF has 5)"},
      {"7-2", 10, "Range 7-2 runs backwards"},
      {"2,,3", 10, "Enter pages to add, e.g. all, 3, 1-14, 1,3,5-7"},
      {"   ", 10, "Enter pages to add, e.g. all, 3, 1-14, 1,3,5-7"},
      {" x ", 10, "\"x\" is not a page number"},
      {"+", 10, "\"+\" is not a page number"},
      {"1.5", 10, "\"1.5\" is not a page number"},
      {"99999999999999999999", 10, "\"99999999999999999999\" is not a page number"},
      {"-3", 10, "Enter pages to add, e.g. all, 3, 1-14, 1,3,5-7"},
      {"1-", 10, "Enter pages to add, e.g. all, 3, 1-14, 1,3,5-7"},
      {"2-x", 10, "\"x\" is not a page number"},
      {"1-2-3", 10, "\"2-3\" is not a page number"},
      {"alle", 10, "\"alle\" is not a page number"},
  };
  for (const auto& c : cases) {
    auto got = parse_page_selection(c.text, c.n);
    if (auto* pages = std::get_if<Pages>(&c.want)) {
      // The streamed message is evaluated only when the assertion fails, and then the result does
      // hold an error, so reading it there does not throw.
      ASSERT_TRUE(std::holds_alternative<Pages>(got)) << c.text << ": " << std::get<SelectionError>(got).text();
      EXPECT_EQ(std::get<Pages>(got), *pages) << c.text;
    } else {
      ASSERT_TRUE(std::holds_alternative<SelectionError>(got)) << c.text;
      EXPECT_EQ(std::get<SelectionError>(got).text(), std::get<const char*>(c.want)) << c.text;
    }
  }
  auto one = parse_one(" 5 ", 5);
  ASSERT_TRUE(std::holds_alternative<std::size_t>(one));
  EXPECT_EQ(std::get<std::size_t>(one), 4u);
}
