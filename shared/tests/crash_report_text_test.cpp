// The crash report's text: the ten redaction rows, the same patterns run by Python's re module over
// a corpus of trace lines, line handling of a whole trace, the message of a failure and the
// report's layout.
#include <gtest/gtest.h>

#include <stdexcept>

#include "shared/src/crash/crash.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace shared::crash;

TEST(CrashReportText, RedactsTheProjectFolderAndHomeFolders) {
  struct Row {
    const char* line;
    const char* redacted;
  };
  const Row rows[] = {
      {"at /Users/ann/dev/brimwold/client/src/frame:88:13", "at brimwold/client/src/frame:88:13"},
      {"(/home/ann/brimwold/shared/src/crash:10:5)", "(brimwold/shared/src/crash:10:5)"},
      {"/Users/ann/x/brimwold/a:1:1", "brimwold/a:1:1"},
      {"brimwold/client/src/app:3:1", "brimwold/client/src/app:3:1"},
      {"see brimwold/notes", "see brimwold/notes"},
      {"open /home/ann", "open /home/<user>/"},
      {"copy /home/ann/ to /home/bob/x", "copy /home/<user>/ to /home/<user>/x"},
      {"D:\\users\\Ann\\scores\\a.pdf", "C:\\Users\\<user>\\scores\\a.pdf"},
      {"file /Users/ann:5", "file /Users/ann:5"},
      {"at /Users/ann/brimwold/a:1 via /Users/bob/brimwold/b", "at brimwold/a:1 via /Users/<user>/brimwold/b"},
      // A delimiter of several bytes stays whole in front of the project folder.
      {"at\xC2\xA0/home/ann/brimwold/x:1",
       "at\xC2\xA0"
       "brimwold/x:1"},
      {"\xE3\x80\x80/srv/brimwold/y",
       "\xE3\x80\x80"
       "brimwold/y"},
      // Build-machine folders: a package cache in a home folder goes whole, the toolchain's hash too.
      {"  at /Users/ann/.cache/src/index-1f2e/zstd-1.5/lib/x.c:3", "  at <pkgcache>/zstd-1.5/lib/x.c:3"},
      {"/gcc-build/0aF9e/libstdc++-v3/src/c++11/thread.cc:82", "<toolchain>/libstdc++-v3/src/c++11/thread.cc:82"},
      {"/x/home/ann/", "/x/home/<user>/"},
  };
  for (const Row& r : rows) EXPECT_EQ(sanitize_line(r.line), r.redacted) << r.line;
  EXPECT_EQ(sanitize_location("/home/ann/brimwold/a.cpp:3:1"), "brimwold/a.cpp:3:1");
}

// Python's re with the same patterns and the same order (its \s is Unicode white space already)
// gives the same lines as RE2 over a corpus of trace lines; the project-folder step is left to the
// rows above, so the corpus has no "brimwold/".
TEST(CrashReportText, HomeAndBuildFolderPatternsAgreeWithPythonRe) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  const std::vector<std::string> corpus = {
      "   0: frame at /home/ann/src/x.cpp:10",
      "/home/ann",
      "/home/ann:3 and /home/bob(7)",
      "/home/a b/c",
      "/home/\xC2\xA0x/",
      "/Users/Ann.Lee/Library/x",
      "/Users/[x]/y /Users/ok/",
      "C:\\Users\\ann\\a c:\\users\\bob",
      "e:\\USERS\\x,y\\z",
      "/Users/ann/.cache/src/idx/pkg-1.0/src/lib.c:3 and /gcc-build/deadBEEF/libgcc/x.c",
      "/opt/.cache/src/idx/p /gcc-build/xyz/",
      "nothing to see here",
      "",
  };
  std::string script =
      "import re,sys\n"
      "ws=r'\\s'\n"
      "rules=[(r'(?:/[^/'+ws+r']+)+/\\.cache/src/[^/'+ws+r']+/', '<pkgcache>/', 0),\n"
      "       (r'/gcc-build/[0-9a-fA-F]+/', '<toolchain>/', 0),\n"
      "       (r'/home/[^/'+ws+r'\\(\\)\\[\\]:,]+(/|$)', '/home/<user>/', 0),\n"
      "       (r'/Users/[^/'+ws+r'\\(\\)\\[\\]:,]+(/|$)', '/Users/<user>/', 0),\n"
      "       (r'[a-z]:\\\\Users\\\\[^\\/\\\\'+ws+r'\\(\\)\\[\\]:,]+(\\\\|$)', 'C:\\\\Users\\\\<user>\\\\', re.I)]\n"
      "for line in sys.stdin.buffer.read().decode().split('\\n')[:-1]:\n"
      "  for p,w,f in rules: line=re.sub(p, lambda m: w, line, flags=f)\n"
      "  sys.stdout.buffer.write((line+'\\n').encode())\n";
  std::string input;
  for (const auto& l : corpus) input += l + "\n";
  test_support::ToolOptions opts;
  opts.input = input;
  const auto r = test_support::run_tool({"python3", "-c", script}, opts);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = r.out_lines();
  ASSERT_EQ(lines.size(), corpus.size());
  for (std::size_t i = 0; i < corpus.size(); ++i) EXPECT_EQ(sanitize_line(corpus[i]), lines[i]) << corpus[i];
}

TEST(CrashReportText, ATraceKeepsItsLinesAndItsFinalLineFeed) {
  struct Row {
    const char* trace;
    const char* redacted;
  };
  const Row rows[] = {
      {"", ""},
      {"\n", "\n"},
      {"a /home/ann/x\r\nb", "a /home/<user>/x\nb"},
      {"a\nb\n", "a\nb\n"},
      {"a\rb\n\n", "a\rb\n\n"},
      {"/Users/bob", "/Users/<user>/"},
  };
  for (const Row& r : rows) EXPECT_EQ(sanitize_backtrace(r.trace), r.redacted) << r.trace;
}

TEST(CrashReportText, TheMessageComesFromWhatWasThrown) {
  EXPECT_EQ(panic_message(std::make_exception_ptr(std::runtime_error("index 4 out of range"))), "index 4 out of range");
  EXPECT_EQ(panic_message(std::make_exception_ptr("literal")), "literal");
  EXPECT_EQ(panic_message(std::make_exception_ptr(std::string("formatted 7"))), "formatted 7");
  EXPECT_EQ(panic_message(std::make_exception_ptr(42)), "<non-string panic payload>");
  EXPECT_EQ(panic_message(nullptr), "<non-string panic payload>");
  // The message is not redacted.
  EXPECT_EQ(panic_message(std::make_exception_ptr(std::string("/home/ann/x"))), "/home/ann/x");
}

TEST(CrashReportText, TheReportJoinsItsPartsUnchanged) {
  EXPECT_EQ(format_panic_report("boom\ntwo", "brimwold/a:1:2", "<unnamed>", "0.1.87", "macos", "0: f\n"),
            "Panic: boom\ntwo\nLocation: brimwold/a:1:2\nThread: <unnamed>\nClient: v0.1.87 (macos)\n\n0: f\n");
}

}  // namespace
