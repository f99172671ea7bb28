// Notes beamed across the two staves of a grand staff: the placeholder rests that stand for the
// other staff's notes and for the time around the group.
#include <gtest/gtest.h>

#include "score_reader/src/page_reading/cross_staff.hpp"

namespace {

using namespace score_reader;
using namespace score_reader::page_reading;
using symbols::Value;

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

TEST(PageReadingCrossStaff, DurationsAsRestValues) {
  EXPECT_EQ(values(F(3, 8)), (std::vector<Value>{Value::Quarter, Value::Eighth}));
  EXPECT_EQ(values(F(5, 4)), (std::vector<Value>{Value::Whole, Value::Quarter}));
  EXPECT_EQ(values(F(1, 3)), std::nullopt);
  EXPECT_EQ(values(F(0, 1)), std::vector<Value>{});
  EXPECT_EQ(value_of(F(1, 16)), Value::Sixteenth);
  EXPECT_EQ(value_of(F(3, 16)), std::nullopt);
}

// Two eighths on the lower staff (1), then two on the upper (0).
CrossGroup group() {
  auto head = [](float x, float y) { return notation::G{x, 6, y, 5, 0, symbols::Symbol::head(symbols::Head::Black)}; };
  return CrossGroup{{Member{1, F(1, 8), head(100, 90)}, Member{1, F(1, 8), head(120, 80)},
                     Member{0, F(1, 8), head(140, 40)}, Member{0, F(1, 8), head(160, 36)}}};
}

TEST(PageReadingCrossStaff, GuestsStandForTheOtherStaffsNotes) {
  auto g = group();
  auto lower = guests(g, 1);
  ASSERT_EQ(lower.size(), 2u);
  for (const auto& r : lower) {
    EXPECT_EQ(r.symbol, symbols::Symbol::rest(Value::Eighth));
    EXPECT_EQ(r.y, 85) << "the mean height of the staff's own members";
    EXPECT_EQ(r.height, 5);
  }
  EXPECT_EQ(lower[0].x, 140);
  EXPECT_EQ(lower[1].x, 160);
  EXPECT_TRUE(guests(g, 2).empty()) << "no member on that staff";
}

TEST(PageReadingCrossStaff, AroundFillsTheBarBeforeAndAfterTheGroup) {
  auto g = group();
  // The group of four eighths starts an eighth into a bar of 4/4: an eighth before it, a quarter
  // and an eighth after.
  auto r = around(g, 1, F(1, 8), F(1, 1), 50, 250);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ((*r)[0].symbol, symbols::Symbol::rest(Value::Eighth));
  EXPECT_FLOAT_EQ((*r)[0].x, 50 + (94 - 50) / 2.0f);
  EXPECT_EQ((*r)[1].symbol, symbols::Symbol::rest(Value::Quarter));
  EXPECT_EQ((*r)[2].symbol, symbols::Symbol::rest(Value::Eighth));
  EXPECT_FLOAT_EQ((*r)[1].x, 166 + (244 - 166) / 3.0f);
  EXPECT_FALSE(around(g, 1, F(5, 8), F(1, 1), 50, 250)) << "the group does not fit in the bar";
  EXPECT_FALSE(around(g, 1, F(1, 12), F(1, 1), 50, 250)) << "a time no rests can write";
  EXPECT_FALSE(around(g, 2, F(0, 1), F(1, 1), 50, 250));
}

TEST(PageReadingCrossStaff, NoBeamsNoGroups) { EXPECT_TRUE(cross_groups({}, {}, {}, {}, {}, false).empty()); }

}  // namespace
