/*
 * Checks SharedLibrary with a name that cannot load and with FreeType, which this program also
 * links, so bound pointers can be compared with the linked functions.
 */
#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/src/os/shared_library.hpp"

namespace {

using platform::os::SharedLibrary;

TEST(SharedLibrary, AMissingLibraryLeavesItClosedAndFindsNothing) {
  const SharedLibrary lib({"libtessaline-no-such-library.so.7"});
  EXPECT_FALSE(lib.loaded());
  EXPECT_EQ(lib.symbol("FT_Init_FreeType"), nullptr);
  // Starts non-null and is never called, so the null check below proves that a failed bind clears
  // the pointer instead of leaving it untouched.
  FT_Error (*init)(FT_Library*) = reinterpret_cast<FT_Error (*)(FT_Library*)>(1);
  EXPECT_FALSE(lib.bind(init, "FT_Init_FreeType"));
  EXPECT_EQ(init, nullptr);
}

TEST(SharedLibrary, TheFirstNameThatLoadsIsOpenedAndItsFunctionsAreTheLinkedOnes) {
  const SharedLibrary lib({"libtessaline-no-such-library.so.7", "libfreetype.so.6"});
  ASSERT_TRUE(lib.loaded());
  decltype(&FT_Init_FreeType) init = nullptr;
  decltype(&FT_Done_FreeType) done = nullptr;
  ASSERT_TRUE(lib.bind(init, "FT_Init_FreeType"));
  ASSERT_TRUE(lib.bind(done, "FT_Done_FreeType"));
  // The loader hands out the library the program already has, not a second copy.
  EXPECT_EQ(init, &FT_Init_FreeType);
  FT_Library ft = nullptr;
  ASSERT_EQ(init(&ft), 0);
  EXPECT_EQ(done(ft), 0);
  // Even an open library gives null for a name it does not export.
  EXPECT_EQ(lib.symbol("tessaline_no_such_function"), nullptr);
}

}  // namespace
