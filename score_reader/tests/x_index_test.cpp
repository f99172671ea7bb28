#include "score_reader/src/x_index.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace score_reader {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The answer is every index whose x lies in the range, bounds included, and every one whose x is
// not a number, in the items' own order whatever the order of their x.
TEST(XIndex, FindsTheItemsInARangeInTheirOwnOrder) {
  const std::vector<float> xs = {5, 1, kNaN, 3, 5, -2, kInf, 3};
  const XIndex index(xs.size(), [&](std::size_t k) { return xs[k]; });
  struct Case {
    float lo, hi;
    std::vector<std::size_t> want;
  };
  const Case cases[] = {
      {3, 5, {0, 2, 3, 4, 7}},         // both ends taken, twins in their order
      {1.5f, 2.5f, {2}},               // nothing there but the item of no place
      {-kInf, 0, {2, 5}},
      {4, kInf, {0, 2, 4, 6}},
      {6, 2, {2}},                     // an empty range
      {kNaN, 4, {0, 1, 2, 3, 4, 5, 6, 7}},  // a bound that is not a number: everything
  };
  for (const auto& c : cases) EXPECT_EQ(index.within(c.lo, c.hi), c.want) << c.lo << " to " << c.hi;
}

TEST(XIndex, AnEmptyIndexFindsNothing) {
  const XIndex index;
  EXPECT_TRUE(index.within(-kInf, kInf).empty());
  EXPECT_TRUE(index.within(kNaN, kNaN).empty());
}

}  // namespace
}  // namespace score_reader
