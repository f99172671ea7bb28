/*
 * Checks the diagnostic lines by capturing the process's standard streams and comparing the text
 * exactly. The first test covers the tag format and the choice of stream, the second has several
 * threads write at once and then parses what they wrote, and the last checks escaping as a plain
 * string function without capturing anything.
 */
#include "base/src/diag.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Diag, WritesTaggedLinesToTheChosenStream) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  base::diag("auth", "signed in as ana");
  base::diag("os_open", "Finder asked to open /tmp/a b.pdf", base::DiagStream::Out);
  base::diag_err("updater", "check failed");
  base::diag_line("Recovering", base::DiagStream::Err);
  // An empty tag and an empty text still give a full line, "[] " with its newline.
  base::diag("", "");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "[auth] signed in as ana\n[os_open] Finder asked to open /tmp/a b.pdf\n[] \n");
  EXPECT_EQ(err, "[updater] check failed\nRecovering\n");
}

TEST(Diag, LinesFromManyThreadsNeverMix) {
  constexpr int kThreads = 4, kLines = 200;
  const std::string filler(2000, 'x');  // long lines make a torn write likely if one could happen
  testing::internal::CaptureStdout();
  {
    // The inner scope matters: jthread joins in its destructor, so every writer is done before the
    // captured output is read.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t, &filler] {
        for (int i = 0; i < kLines; ++i) {
          base::diag(fmt::format("t{}", t), fmt::format("{} {} end", i, filler));
        }
      });
    }
  }
  const std::string out = testing::internal::GetCapturedStdout();
  std::istringstream in(out);
  std::string line;
  // The next line number due from each thread. Threads may interleave freely, but the lines of one
  // thread must come out in the order it wrote them.
  std::vector<int> next(kThreads, 0);
  int count = 0;
  while (std::getline(in, line)) {
    ++count;
    ASSERT_GE(line.size(), 4u);
    ASSERT_EQ(line.substr(0, 2), "[t");
    // A single digit is enough while kThreads is at most 10. The length check above makes this
    // index valid.
    const int t = line[2] - '0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << line.substr(0, 40);
    const std::string expected = fmt::format("[t{}] {} {} end", t, next[t]++, filler);
    ASSERT_EQ(line, expected);
  }
  // Lines lost from the end of a thread's run would pass the loop above, so the total of 800 is
  // checked as well.
  EXPECT_EQ(count, kThreads * kLines);
}

// Names from outside keep their text, and every byte that could end the line, forge another one
// or reach a terminal as a command is written as an escape.
TEST(Diag, TextFromOutsideIsEscaped) {
  struct Row {
    std::string in, out;
  };
  // A literal backslash is doubled so that it cannot be mistaken for the start of an escape. Valid
  // UTF-8 passes through, while stray bytes and a cut sequence such as E2 99 are escaped byte by
  // byte. The row with a NUL gives its length, as a plain C string would end there.
  const Row rows[] = {
      {"/home/me/Étude No. 1 ♯.pdf", "/home/me/Étude No. 1 ♯.pdf"},
      {"a\nb\r\tc", "a\\x0ab\\x0d\\x09c"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xC2\x85 \xC2\x9B x \xC2\xA0", "c1 \\xc2\\x85 \\xc2\\x9b x \xC2\xA0"},  // NEL and CSI; NBSP stays
      {"stray \x9b and \xff and cut \xE2\x99", "stray \\x9b and \\xff and cut \\xe2\\x99"},
      {"back\\slash", "back\\\\slash"},
  };
  for (const auto& r : rows) EXPECT_EQ(base::log_escaped(r.in), r.out) << r.in;
}

}  // namespace
