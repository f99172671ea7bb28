// The engravings the tests share through the build tree: a source is engraved once, a changed one
// afresh, and the ones of a batch not made yet in one run of LilyPond.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/lilypond_cache.hpp"
#include "tests/support/run_tool.hpp"

namespace {

namespace fs = std::filesystem;

TEST(LilyPondCache, ASourceIsEngravedOnceAndAChangedOneAfresh) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  // Sources no earlier run has engraved: a comment of this process and moment.
  const std::string mark = "% " + std::to_string(::getpid()) + " " +
                           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "\n";
  auto source = [&](const char* music) { return "\\version \"2.24.0\"\n" + mark + "{ " + std::string(music) + " }\n"; };
  const auto first = test_support::engraved("probe", source("c'4 d' e' f'"));
  ASSERT_EQ(first.run.status, 0) << first.run.err;
  EXPECT_TRUE(first.made);
  EXPECT_TRUE(fs::exists(first.prefix.string() + ".pdf"));
  EXPECT_EQ(first.prefix.filename(), "probe");

  const auto again = test_support::engraved("probe", source("c'4 d' e' f'"));
  EXPECT_FALSE(again.made) << "found made";
  EXPECT_EQ(again.run.status, 0);
  EXPECT_EQ(again.prefix, first.prefix);

  // A batch: the source made already is found, the new one (asked twice) is engraved once.
  const auto batch = test_support::engraved_all(
      {{"probe", source("c'4 d' e' f'")}, {"probe", source("g'1")}, {"probe", source("g'1")}});
  ASSERT_EQ(batch.size(), 3u);
  EXPECT_FALSE(batch[0].made);
  EXPECT_EQ(batch[0].prefix, first.prefix);
  ASSERT_EQ(batch[1].run.status, 0) << batch[1].run.err;
  EXPECT_TRUE(batch[1].made);
  EXPECT_NE(batch[1].prefix, first.prefix) << "a changed source is engraved afresh";
  EXPECT_TRUE(fs::exists(batch[1].prefix.string() + ".pdf"));
  EXPECT_EQ(batch[2].prefix, batch[1].prefix);
  EXPECT_EQ(batch[2].run.status, 0);

  // Other options are another engraving.
  const auto other = test_support::engraved("probe", source("c'4 d' e' f'"), {"-s", "-dno-point-and-click"});
  EXPECT_TRUE(other.made);
  EXPECT_NE(other.prefix, first.prefix);

  for (const auto* e : {&first, &batch[1], &other}) fs::remove_all(e->prefix.parent_path());
}

}  // namespace
