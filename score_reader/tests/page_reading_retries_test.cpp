// Staves read again: a bare tuplet number of seven tried as seven in the time of four and of
// eight.
#include <gtest/gtest.h>

#include "score_reader/src/page_reading/retries.hpp"
#include "score_reader/tests/staff_reading_builder.hpp"

namespace {

using namespace staff_test;

// Seven stemmed quarters under a bare 7 in a bar of 4/4, and a second bar of four quarters.
Staff septuplet(uint8_t number) {
  Staff s;
  for (int n = 0; n < 7; ++n) s.note(40 + 30 * float(n), 3, true);
  s.in.tuplets.push_back(TupletSpan{130, 40, 232, number, false, 0});
  for (int n = 0; n < 4; ++n) s.note(280 + 40 * float(n), 5, true);
  s.bars({260, 440});
  s.in.meter_in = Meter{Frac::make(1, 1), false};
  return s;
}

TEST(PageReadingRetries, ABareSevenFillsItsBarAsSevenInTheTimeOfFour) {
  Staff s = septuplet(7);
  StaffRead read = s.read();
  ASSERT_EQ(read.measures.size(), 2u);
  ASSERT_TRUE(notation::is_refusal(read.measures[0].music, notation::Unplayable::Tuplet));
  const auto second = read.measures[1];
  score_reader::page_reading::bare_tuplets(s.in, std::nullopt, read);
  const auto* r = notation::reading_of(read.measures[0].music);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->notes.size(), 7u);
  for (const auto& n : r->notes) EXPECT_EQ(n.dur, Frac::make(1, 7));
  EXPECT_EQ(read.measures[1], second) << "a bar that read stays as it was";
}

TEST(PageReadingRetries, NumbersThatArePowersOfTwoOrBelowSevenAreNotRetried) {
  for (uint8_t number : {uint8_t(6), uint8_t(8)}) {
    Staff s = septuplet(number);
    StaffRead read = s.read();
    ASSERT_TRUE(notation::is_refusal(read.measures[0].music, notation::Unplayable::Tuplet)) << int(number);
    auto before = read.measures;
    score_reader::page_reading::bare_tuplets(s.in, std::nullopt, read);
    EXPECT_EQ(read.measures, before) << int(number);
  }
}

}  // namespace
