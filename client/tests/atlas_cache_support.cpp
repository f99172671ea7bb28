// Points every test of this program at the build tree's atlas folder before the first test runs.
#include "client/tests/atlas_cache_folder.hpp"

namespace {
const bool g_test_atlas_cache_in_build_tree = test_support::use_test_atlas_cache();
}  // namespace
