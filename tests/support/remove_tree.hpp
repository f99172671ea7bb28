#pragma once
// Making a test's private folder, and removing it from a destructor. Another thread of the test may still be writing into
// it (the sound library makes its configuration folder in a participant's home as it starts): a
// later pass takes what arrived during the one before, and whatever still cannot go is left behind
// rather than thrown, since a destructor that throws ends the whole test program.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {

// A new folder only this user may enter, named `prefix` and six random characters, in the
// program's temporary folder (the test support gives each test program one of its own).
inline std::filesystem::path private_folder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

inline void remove_tree(const std::filesystem::path& folder) {
  for (int pass = 0; pass < 3; ++pass) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!ec) return;
  }
}

}  // namespace test_support
