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

TEST(LilyPondCache, EachSourceIsEngravedOnceAndAnotherAfresh) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  // Sources no earlier run has engraved: a comment of this process and moment.
  const std::string mark = "% " + std::to_string(::getpid()) + " " +
                           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "\n";
  auto source = [&](const char* music) { return "\\version \"2.24.0\"\n" + mark + "{ " + std::string(music) + " }\n"; };
  // A batch of three sources, the last two the same: one run of LilyPond makes two engravings.
  const auto batch = test_support::engraved_all(
      {{"probe", source("c'4 d' e' f'")}, {"probe", source("g'1")}, {"probe", source("g'1")}});
  ASSERT_EQ(batch.size(), 3u);
  ASSERT_EQ(batch[0].run.status, 0) << batch[0].run.err;
  EXPECT_TRUE(batch[0].made);
  EXPECT_TRUE(batch[1].made);
  EXPECT_EQ(batch[0].prefix.filename(), "probe");
  EXPECT_NE(batch[1].prefix, batch[0].prefix) << "another source, another engraving";
  EXPECT_EQ(batch[2].prefix, batch[1].prefix);
  EXPECT_EQ(batch[2].run.status, 0);
  for (const auto& e : batch) EXPECT_TRUE(fs::exists(e.prefix.string() + ".pdf"));

  // Asked again, in this process or another, each is found made.
  const auto again = test_support::engraved("probe", source("c'4 d' e' f'"));
  EXPECT_FALSE(again.made);
  EXPECT_EQ(again.run.status, 0);
  EXPECT_EQ(again.prefix, batch[0].prefix);

  for (std::size_t i : {0u, 1u}) fs::remove_all(batch[i].prefix.parent_path());
}

}  // namespace
