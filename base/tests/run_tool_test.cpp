// The runner of outside tools that the tests of every library share.
#include "tests/support/run_tool.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::run_tool;

TEST(RunTool, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
  // Quotes, spaces, globs and variables would all be rewritten by a shell.
  const std::vector<std::string> args = {"two words", "$HOME", "*", "'quoted'", "a;b", ""};
  // The backslash and n arrive as two characters, and printf itself makes the newline. It repeats
  // its format for each argument, so six arguments give six bracketed lines, the last one empty.
  std::vector<std::string> argv = {"printf", "[%s]\\n"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto r = run_tool(argv);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "[two words]\n[$HOME]\n[*]\n['quoted']\n[a;b]\n[]\n");
  EXPECT_EQ(r.err, "");
}

TEST(RunTool, ExitStatusAndTheTwoStreamsComeBackApart) {
  struct Case {
    const char* script;
    int status;
    const char* out;
    const char* err;
  };
  // In the last row the shell kills itself. Death by a signal is reported as 128 plus the signal's
  // number, so SIGTERM, 15, gives 143.
  const Case cases[] = {
      {"echo out; echo err >&2; exit 3", 3, "out\n", "err\n"},
      {"exit 0", 0, "", ""},
      {"kill -TERM $$", 128 + SIGTERM, "", ""},
  };
  for (const auto& c : cases) {
    const auto r = run_tool({"sh", "-c", c.script});
    EXPECT_EQ(r.status, c.status) << c.script;
    EXPECT_EQ(r.out, c.out) << c.script;
    EXPECT_EQ(r.err, c.err) << c.script;
  }
}

TEST(RunTool, InputEnvironmentAndFolderAreHandedOver) {
  // More input than a pipe holds, so that writing and reading have to take turns.
  std::string big(1 << 20, 'x');
  big += "\n";
  // cat writes back while it is still being fed. If all the input were written before any output
  // was read, both sides would block on full pipes.
  const auto cat = run_tool({"cat"}, {.input = big});
  EXPECT_EQ(cat.status, 0);
  EXPECT_EQ(cat.out, big);

  const auto env = run_tool({"sh", "-c", "printf '%s|%s' \"$TESSALINE_RUN_TOOL\" \"$PWD\""},
                            {.env = {"TESSALINE_RUN_TOOL=set for the child"}, .cwd = "/"});
  EXPECT_EQ(env.out, "set for the child|/");
}

TEST(RunTool, OutputIsCutIntoLines) {
  const auto r = run_tool({"printf", "a\\r\\nb\\n\\nlast"});
  // Both line endings are cut off, the empty line in the middle is kept, and the last line counts
  // although no newline ends it.
  EXPECT_EQ(r.out_lines(), (std::vector<std::string>{"a", "b", "", "last"}));
}

TEST(RunTool, AMissingProgramIsReportedNotRun) {
  const auto r = run_tool({"tessaline-no-such-program"});
  EXPECT_FALSE(r.started);
  // A run stopped for time also has status -1, so `timed_out` and `started` have to be looked at
  // to tell the cases apart.
  EXPECT_EQ(r.status, -1);
  EXPECT_NE(r.err.find("tessaline-no-such-program"), std::string::npos) << r.err;

  EXPECT_TRUE(test_support::require_tool("sh"));
  const auto missing = test_support::require_tool("tessaline-no-such-program");
  EXPECT_FALSE(missing);
  EXPECT_STREQ(missing.message(), "tessaline-no-such-program is not installed (run scripts/install-deps)");
}

TEST(RunTool, AProgramPastItsTimeIsStopped) {
  // The limit is far below the 30 seconds of sleep, so the program cannot end by itself first.
  const auto r = run_tool({"sleep", "30"}, {.timeout = std::chrono::milliseconds(100)});
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.status, -1);
}

}  // namespace
