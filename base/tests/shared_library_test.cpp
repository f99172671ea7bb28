/*
 * Checks that a library is looked for under several names in turn, and that a missing library or
 * function gives null instead of an error that stops the program.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/src/shared_library.hpp"

namespace {

using base::SharedLibrary;
using Unary = double (*)(double);

TEST(SharedLibrary, AMissingLibraryLeavesItClosedAndFindsNothing) {
  const SharedLibrary lib({"libtessaline-no-such-library.so.7"});
  EXPECT_FALSE(lib.loaded());
  EXPECT_EQ(lib.symbol("cos"), nullptr);
  // Starts as a non-null value that is never called, so that the check below proves a failed bind
  // resets the pointer.
  double (*cosine)(double) = reinterpret_cast<Unary>(1);
  EXPECT_FALSE(lib.bind(cosine, "cos"));
  EXPECT_EQ(cosine, nullptr);
}

TEST(SharedLibrary, TheFirstNameThatLoadsIsOpenedAndItsFunctionsAreTheLinkedOnes) {
  const SharedLibrary lib({"libtessaline-no-such-library.so.7", "libm.so.6"});
  ASSERT_TRUE(lib.loaded());
  double (*cosine)(double) = nullptr;
  ASSERT_TRUE(lib.bind(cosine, "cos"));
  // The loader hands out the library the program already has, not a second copy.
  volatile Unary linked = static_cast<Unary>(&::cos);
  EXPECT_EQ(cosine, linked);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(lib.symbol("tessaline_no_such_function"), nullptr);
}

}  // namespace
