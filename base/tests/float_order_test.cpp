/*
 * Checks that base::total_cmp puts all floats in one order, including both zeros and NaNs of
 * either sign, first pair by pair and then as the comparison of a sort.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/src/float_order.hpp"

namespace {

TEST(FloatOrder, SortsEveryValueByItsPlaceOnTheLine) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // In the order they must come out, a negative NaN first and a positive one last.
  const std::vector<float> ordered = {-nan, -inf, -1e30f, -1.5f, -std::numeric_limits<float>::denorm_min(), -0.0f,
                                      0.0f, std::numeric_limits<float>::denorm_min(), 0.25f, 1.5f, 1e30f, inf, nan};
  // All 169 pairs are compared, so both directions and each value against itself are covered.
  for (std::size_t i = 0; i < ordered.size(); ++i)
    for (std::size_t j = 0; j < ordered.size(); ++j) {
      const int want = i < j ? -1 : i > j ? 1 : 0;
      EXPECT_EQ(base::total_cmp(ordered[i], ordered[j]), want) << i << " against " << j;
    }
  std::vector<float> shuffled = {1.5f, nan, -0.0f, -inf, 0.0f, -nan, 0.25f, -1.5f};
  // The built-in < breaks the strict weak ordering std::sort requires once a NaN is present;
  // total_cmp(a, b) < 0 keeps it.
  std::sort(shuffled.begin(), shuffled.end(), [](float a, float b) { return base::total_cmp(a, b) < 0; });
  // NaN equals nothing, not even itself, so its kind and sign are tested separately.
  EXPECT_TRUE(std::isnan(shuffled.front()) && std::signbit(shuffled.front()));
  EXPECT_EQ(shuffled[2], -1.5f);
  EXPECT_TRUE(std::signbit(shuffled[3]) && shuffled[3] == 0.0f);  // -0 before +0
  EXPECT_TRUE(!std::signbit(shuffled[4]) && shuffled[4] == 0.0f);
  EXPECT_TRUE(std::isnan(shuffled.back()) && !std::signbit(shuffled.back()));
}

}  // namespace
