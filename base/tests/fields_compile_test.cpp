// A field list that disagrees with the members does not compile: each case is a small source
// given to the compiler of the build, which must accept the right list and refuse the others
// with a message naming the fault.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A status of -1 means the compiler did not start or did not exit normally; otherwise it is the
// exit code.
struct Compiled {
  int status = -1;
  std::string diagnostics;
};

Compiled compile(const std::string& source) {
  // The process id keeps test processes running side by side out of each other's folder. Calls
  // within one process reuse the name, so each call must finish and remove the folder before the
  // next.
  const fs::path dir = fs::temp_directory_path() / ("tessaline-fields-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path src = dir / "record.cpp", log = dir / "compiler.log";
  // The temporary stream is closed at the end of this statement, so the source is fully on disk
  // before the compiler starts.
  std::ofstream(src) << "#include \"base/src/fields.hpp\"\n#include <string>\n" << source << "\n";
  std::vector<std::string> args = {TESSALINE_CXX_COMPILER, "-std=c++20", "-fsyntax-only",
                                   "-I" + std::string(TESSALINE_SOURCE_DIR), src.string()};
  // These pointers lead into the strings of args, so args must not change or go away before the
  // spawn. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 2 of the child goes to the log, so the messages can be read back after it exits.
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Compiled out;
  pid_t pid = -1;
  // posix_spawn does not search PATH, so the compiler macro has to hold a usable path. On failure
  // it returns an error number, and status stays -1.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // A compiler killed by a signal has no exit code and also leaves -1.
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) out.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(log);
  std::ostringstream ss;
  ss << in.rdbuf();
  out.diagnostics = ss.str();
  fs::remove_all(dir);
  return out;
}

TEST(FieldsCompile, AListThatDisagreesWithTheMembersIsRefused) {
  // The swapped case uses two floats because their types cannot reveal the exchange; the names
  // have to be checked. A list that is too short or too long fails on the number of structured
  // bindings instead.
  const struct {
    const char* what;
    const char* source;
    const char* message;  // empty: the source compiles
  } cases[] = {
      {"right list", "struct Size { float width; std::string height; TESSALINE_RECORD(Size, width, height) };", ""},
      {"empty record", "struct Unit { TESSALINE_RECORD(Unit) };", ""},
      {"swapped names", "struct Size { float width; float height; TESSALINE_RECORD(Size, height, width) };",
       "`height` is not in its declaration place"},
      {"misspelled name", "struct Size { float width; float height; TESSALINE_RECORD(Size, width, heigth) };",
       "heigth"},
      {"missing name", "struct Size { float width; float height; TESSALINE_RECORD(Size, width) };",
       "structured binding"},
      {"extra name", "struct Size { float width; float height; TESSALINE_RECORD(Size, width, height, depth) };",
       "structured binding"},
  };
  for (const auto& c : cases) {
    const Compiled r = compile(c.source);
    if (std::string(c.message).empty()) {
      EXPECT_EQ(r.status, 0) << c.what << "\n" << r.diagnostics;
    } else {
      // A compiler that never ran also passes this check with -1, but its empty diagnostics then
      // fail the message check below.
      EXPECT_NE(r.status, 0) << c.what;
      EXPECT_NE(r.diagnostics.find(c.message), std::string::npos) << c.what << "\n" << r.diagnostics;
    }
  }
}

}  // namespace
