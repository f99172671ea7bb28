#pragma once
// Removing a test's folder from a destructor. Another thread of the test may still be writing into
// it (the sound library makes its configuration folder in a participant's home as it starts): a
// later pass takes what arrived during the one before, and whatever still cannot go is left behind
// rather than thrown, since a destructor that throws ends the whole test program.
#include <filesystem>
#include <system_error>

namespace test_support {

inline void remove_tree(const std::filesystem::path& folder) {
  for (int pass = 0; pass < 3; ++pass) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!ec) return;
  }
}

}  // namespace test_support
