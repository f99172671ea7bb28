// The real program under a virtual screen, started on settings files that hold the key
// "\u0001repeated-keys": a readable one is read as it stands, an unreadable one is set aside and
// the program starts from the defaults. Neither stops the program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>


#include "client/src/history/history_config.hpp"
#include "client/tests/history_test_support.hpp"
#include "client/tests/program_test_support.hpp"

namespace client::history {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using client::testing::Child;
using client::testing::eventually;
using client::testing::kProgram;
using client::testing::on_path;
using testing::slurp;
using testing::spit;
using testing::TempDir;

std::vector<fs::path> set_aside_files(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("history.json.unreadable-", 0) == 0) out.push_back(e.path());
  return out;
}

TEST(HistoryProgram, MarkerLikeKeysNeitherStopTheProgramNorAreLost) {
  ASSERT_TRUE(fs::exists(kProgram)) << "the program is not built";
  ASSERT_TRUE(on_path("Xvfb")) << "Xvfb is not installed (run scripts/install-deps)";
  const std::string marker = R"(\u0001repeated-keys)";
  const struct {
    const char* what;
    std::string text;
    bool readable;
    std::string override_kept;  // the value read for the marker-like score key
  } cases[] = {
      {"top-level key and room codes",
       R"({"username": "ana", "items": [], ")" + marker + R"(": 5, "score_overrides": {")" + marker +
           R"(": "x"}, "room_comments_cache": {")" + marker + R"(": []}})",
       true, "x"},
      // A map is any object with string keys: the later value of a key given twice is kept.
      {"the key given twice in a map",
       R"({"username": "ana", "items": [], "score_overrides": {")" + marker + R"(": "1", ")" + marker + R"(": "2"}})",
       true, "2"},
      {"a record's key given twice beside it",
       R"({"username": "ana", "items": [], ")" + marker + R"(": [], "show_tip_bar": true, "show_tip_bar": true})",
       false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir home, settings, runtime, logs;
    const fs::path file = settings / "history.json";
    spit(file, c.text);
    client::testing::VirtualScreen screen(logs / "xvfb.log");
    ASSERT_FALSE(screen.display.empty()) << "Xvfb did not start";
    const std::vector<std::string> env = {"PATH=" + std::string(std::getenv("PATH")),
                                          "DISPLAY=" + screen.display,
                                          "HOME=" + home.path().string(),
                                          "ZORV_HISTORY_DIR=" + settings.path().string(),
                                          "XDG_RUNTIME_DIR=" + runtime.path().string(),
                                          "LIBGL_ALWAYS_SOFTWARE=1"};
    Child program({kProgram.string()}, env, logs / "program.log");
    ASSERT_GT(program.pid(), 0);
    EXPECT_TRUE(
        eventually([&] { return slurp(logs / "program.log").find("Rendering window") != std::string::npos; }, 30s))
        << slurp(logs / "program.log");
    EXPECT_EQ(program.stop(SIGTERM, 20s), 0) << slurp(logs / "program.log");

    const auto aside = set_aside_files(settings.path());
    if (c.readable) {
      // The file predates a migration, so the program has rewritten it: what it read is there.
      EXPECT_TRUE(aside.empty());
      auto saved = read_history_json(slurp(file));
      ASSERT_TRUE(saved) << saved.error();
      EXPECT_EQ(saved->username, "ana");
      EXPECT_EQ(saved->score_overrides.at("\x01repeated-keys"), c.override_kept);
      EXPECT_EQ(saved->room_comments_cache.contains("\x01repeated-keys"), c.override_kept == "x");
    } else {
      // The program runs on the defaults. Nothing was changed, so nothing was saved: the file
      // is as the user left it. Had a save come, it would have moved the text aside first.
      if (aside.empty()) {
        EXPECT_EQ(slurp(file), c.text);
      } else {
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(slurp(aside[0]), c.text);
        auto saved = read_history_json(slurp(file));
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_EQ(saved->username, HistoryConfig{}.username);
        EXPECT_TRUE(saved->score_overrides.empty());
      }
    }
  }
}

}  // namespace
}  // namespace client::history
