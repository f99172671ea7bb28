/*
 * Checks that a result carries either a value or an error sentence, and that the TRY macros leave
 * the calling function at the first failure with that sentence unchanged.
 */
#include "base/src/result.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

base::Result<int> half(int v) {
  if (v % 2 != 0) return base::err("The number is odd.");
  return v / 2;
}

base::Result<int> quarter(int v) {
  // On failure this returns from quarter at once; otherwise it yields the value, so 8 gives 4 here
  // and 2 below.
  int h = TESSALINE_TRY(half(v));
  return TESSALINE_TRY(half(h));
}

base::Result<void> check_even(int v) {
  TESSALINE_TRY_VOID(half(v));
  return base::ok();
}

TEST(Result, CarriesValueOrSentence) {
  auto good = half(8);
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, 4);
  auto bad = half(3);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "The number is odd.");
  EXPECT_EQ(bad.value_or(-1), -1);
}

TEST(Result, TryPropagatesTheFirstFailure) {
  EXPECT_EQ(*quarter(8), 2);
  auto r = quarter(6);  // 6 -> 3 -> odd
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "The number is odd.");
  EXPECT_TRUE(check_even(4));
  EXPECT_FALSE(check_even(5));
}

TEST(Result, HoldsMoveOnlyValues) {
  base::Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
  ASSERT_TRUE(r);
  // The result must be moved from, since a unique_ptr cannot be copied out.
  std::unique_ptr<int> p = std::move(r).value();
  EXPECT_EQ(*p, 7);
}

}  // namespace
