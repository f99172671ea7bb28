/*
 * Runs case tables through parsing, making, printing and adopting a page-shift record (a running
 * number and a page count joined by a colon); adoption gets the parser's result directly, so
 * malformed text arrives there as no record.
 */
#include <gtest/gtest.h>

#include "client/src/pdf/page_shift.hpp"

using namespace client::pdf;

TEST(PageShiftRecord, Texts) {
  struct Case {
    const char* text;
    std::optional<PageShift> shift;
  };
  // A leading plus is accepted, a minus or a blank is not. The largest 64-bit value still parses;
  // one more is refused instead of wrapping.
  const Case cases[] = {
      {"1:2", PageShift{1, 2}},
      {"+4:+0", PageShift{4, 0}},
      {"18446744073709551615:1", PageShift{UINT64_MAX, 1}},
      {"18446744073709551616:1", std::nullopt},
      {"7", std::nullopt},
      {":3", std::nullopt},
      {"2:x", std::nullopt},
      {"2:", std::nullopt},
      {"+:1", std::nullopt},
      {"-1:1", std::nullopt},
      {" 1:2", std::nullopt},
      {"1:2:3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_page_shift(c.text), c.shift) << c.text;
  // With no earlier record the running number starts at 1; the page count is the new one, not a
  // sum.
  EXPECT_EQ(page_shift_text(next_page_shift(std::nullopt, 2)), "1:2");
  EXPECT_EQ(page_shift_text(next_page_shift(parse_page_shift("1:2"), 1)), "2:1");
}

TEST(PageShiftRecord, Adoption) {
  struct Case {
    const char* record;
    bool first;
    uint64_t last_seen;
    std::size_t page, pages;
    ShiftAdoption want;
  };
  // Pages count from zero: 8 + 10 = 18 is held at 11, the last of 12. The ignored 70000 still
  // moves last_seen to 3.
  const Case cases[] = {
      {"2:3", false, 1, 4, 20, {2, 7, true}},           // a newer shift moves the page down
      {"2:3", false, 2, 4, 20, {2, 4, false}},          // the same record again moves nothing
      {"2:3", true, 0, 4, 20, {2, 4, false}},           // joining after the shift only notes it
      {"2:x", false, 1, 4, 20, {1, 4, false}},          // malformed: no record
      {"3:70000", false, 2, 4, 100000, {3, 4, false}},  // beyond any insertion: ignored
      {"3:10", false, 2, 8, 12, {3, 11, true}},         // the page stays inside the document
  };
  for (const auto& c : cases) {
    const auto got = adopt_page_shift(parse_page_shift(c.record), c.first, c.last_seen, c.page, c.pages);
    EXPECT_EQ(got.last_seen, c.want.last_seen) << c.record;
    EXPECT_EQ(got.current_page, c.want.current_page) << c.record;
    EXPECT_EQ(got.scroll, c.want.scroll) << c.record;
  }
}
