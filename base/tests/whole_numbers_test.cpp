#include "base/src/whole_numbers.hpp"

#include <gtest/gtest.h>

#include <limits>

// Each case is an input whose true product lies just below a half or a whole number, where the
// single-precision product is rounded onto it and the byte came out one too high, beside the
// bounds and the values that are no number.
TEST(WholeNumbers, BytesFromTheTrueProduct) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::uint8_t got, want;
  } cases[] = {
      {"0.503921568 x 255", base::nearest_byte(0.503921568f, 255), 128},
      {"0.205357134 x 56", base::nearest_byte(0.205357134f, 56), 11},
      {"byte 1 faded by 0.49999997", base::nearest_byte(0.49999997f, 1), 0},
      {"byte 8 faded by 0.0624999963", base::nearest_byte(0.0624999963f, 8), 0},
      {"255 - 219 x 0.00228310516", base::nearest_byte(0.00228310516f, -219, 255), 254},
      {"a half rounds up", base::nearest_byte(0.5f, 1), 1},
      {"above a byte", base::nearest_byte(2.0f, 255), 255},
      {"below zero", base::nearest_byte(-1.0f, 255), 0},
      {"no number", base::nearest_byte(nan, 255), 0},
      {"floor of 70 x 0.528571427", base::floored_byte(0.528571427f, 70), 36},
      {"floor of 50 x 0.0199999996", base::floored_byte(0.0199999996f, 50), 0},
      {"floor of 18 + 22 x 0.0454545021", base::floored_byte(0.0454545021f, 22, 18), 18},
      {"floor of 40 + 50 x 0.0199999623", base::floored_byte(0.0199999623f, 50, 40), 40},
      {"floor just below zero", base::floored_byte(-0.5f, 1), 0},
      {"floor above a byte", base::floored_byte(10.0f, 70), 255},
      {"unit 0.507843137", base::unit_byte(0.507843137f), 129},
      {"unit above one", base::unit_byte(1.5f), 255},
      {"unit no number", base::unit_byte(nan), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(int(c.got), int(c.want)) << c.what;
}

TEST(WholeNumbers, WholeNumbersFromTheTrueProduct) {
  EXPECT_EQ(base::nearest_whole(0.00499999989f, 100), 0);  // 0.499999989
  EXPECT_EQ(base::nearest_whole(0.0449999981f, 100), 4);   // 4.49999981
  EXPECT_EQ(base::nearest_whole(-0.025f, 100), -3);        // -2.5000000373: away from zero
  EXPECT_EQ(base::nearest_whole(0.00249999994f, 1000), 2); // 2.49999994
}
