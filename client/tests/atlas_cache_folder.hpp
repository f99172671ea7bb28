#pragma once
// The folder where the test programs keep their glyph atlases: one per build tree, shared by
// every test process (each test has a home of its own, where an atlas file would be written and
// never read again). TESSALINE_TEST_ATLAS_CACHE=off keeps none, so that the tests' time with and
// without the files can be set side by side.
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/src/theme/fonts.hpp"

namespace test_support {

inline bool use_test_atlas_cache() {
  const char* off = std::getenv("TESSALINE_TEST_ATLAS_CACHE");
  client::theme::use_atlas_cache(
      off && std::strcmp(off, "off") == 0 ? std::string() : std::string(TESSALINE_BINARY_DIR) + "/test-cache/fonts");
  return true;
}

}  // namespace test_support
