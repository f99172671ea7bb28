// Every test program keeps its temporary files in a folder of its own, made as the program starts
// and removed, with all it holds, as it ends: TMPDIR and TEST_TMPDIR name it for the program and
// every process it starts, so ::testing::TempDir(), std::filesystem::temp_directory_path() and
// mkstemp under either write there and nothing is left in the machine's temporary folder, whatever
// a test forgets to remove. CTest runs each test as a program of its own, so each test has its
// own folder, and two tests that name a file alike never meet. Set while the program is still one
// thread, before main, as nothing may change the environment once other threads read it. A death
// test's child makes a folder of its own inside its parent's, which the parent removes.
// Compiled into every test program that links tessaline_test_support.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tests_support_program_temp_folder {

struct ProgramTempFolder {
  std::string path;

  ProgramTempFolder() {
    const char* outer = std::getenv("TMPDIR");
    std::string pattern = std::string(outer && *outer ? outer : "/tmp") + "/tessaline-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;  // The machine's folder, as before.
    // The machine's temporary folder's modes (everyone may write, each only their own files), so
    // that a test's child that gives up root still reaches its files, as it did there.
    std::error_code ec;
    std::filesystem::permissions(pattern, std::filesystem::perms::all | std::filesystem::perms::sticky_bit, ec);
    path = pattern;
    ::setenv("TMPDIR", path.c_str(), 1);
    ::setenv("TEST_TMPDIR", path.c_str(), 1);
  }

  ~ProgramTempFolder() {
    if (path.empty()) return;
    // A file another thread still writes may fail a pass: the next takes what it left.
    for (int pass = 0; pass < 3; ++pass) {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
      if (!ec) return;
    }
  }
};

const ProgramTempFolder the_folder;

}  // namespace tests_support_program_temp_folder
