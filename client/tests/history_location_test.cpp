/*
 * Checks which settings path and default folder locate_history derives from the environment, and
 * what a HistoryManager built from them does on disk. The variables reach the code through a
 * lookup function over a map, so each case sees just the values it lists. File and folder are
 * separate results: a history directory moves the file but leaves the default folder where it was.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "client/src/history/history.hpp"
#include "client/tests/history_test_support.hpp"

namespace client::history {
namespace {

using Env = std::map<std::string, std::string>;

// The map is captured by value, so the lookup stays valid after the caller's map is gone. A
// missing name gives nullopt and an empty variable an empty string; the table relies on that
// difference.
EnvLookup lookup(const Env& env) {
  return [env](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

// An absent folder means that no default folder can be named, which happens in the rows without
// HOME.
struct LocationCase {
  const char* what;
  Env env;
  std::string path;
  std::optional<std::string> folder;
};

// A non-empty history directory wins for the file, then XDG_CONFIG_HOME if HOME is set, then
// HOME/.config, and "." without HOME. Empty values count as unset for the profile and the history
// directory, but an empty XDG_CONFIG_HOME is used as it stands and gives a relative path.
TEST(HistoryLocation, Table) {
  const LocationCase cases[] = {
      {"plain home", {{"HOME", "/home/ana"}}, "/home/ana/.config/brimwold/history.json", "/home/ana/.config/brimwold"},
      {"empty profile",
       {{"HOME", "/h"}, {"ZORV_PROFILE", ""}},
       "/h/.config/brimwold/history.json",
       "/h/.config/brimwold"},
      {"profile",
       {{"HOME", "/h"}, {"ZORV_PROFILE", "alice"}},
       "/h/.config/brimwold/history_alice.json",
       "/h/.config/brimwold"},
      {"xdg", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/x"}}, "/x/brimwold/history.json", "/x/brimwold"},
      {"empty xdg is literal", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", ""}}, "brimwold/history.json", "brimwold"},
      {"history dir", {{"HOME", "/h"}, {"ZORV_HISTORY_DIR", "/d"}}, "/d/history.json", "/h/.config/brimwold"},
      {"history dir with profile",
       {{"HOME", "/h"}, {"ZORV_HISTORY_DIR", "/d"}, {"ZORV_PROFILE", "bo"}},
       "/d/history_bo.json",
       "/h/.config/brimwold"},
      {"empty history dir",
       {{"HOME", "/h"}, {"ZORV_HISTORY_DIR", ""}},
       "/h/.config/brimwold/history.json",
       "/h/.config/brimwold"},
      {"no home", {}, "./history.json", std::nullopt},
      {"no home, history dir", {{"ZORV_HISTORY_DIR", "/d"}}, "/d/history.json", std::nullopt},
      {"no home, xdg ignored", {{"XDG_CONFIG_HOME", "/x"}}, "./history.json", std::nullopt},
  };
  for (const auto& c : cases) {
    HistoryLocation loc = locate_history(lookup(c.env));
    EXPECT_EQ(loc.path.string(), c.path) << c.what;
    ASSERT_EQ(loc.default_folder.has_value(), c.folder.has_value()) << c.what;
    if (c.folder) {
      EXPECT_EQ(loc.default_folder->string(), *c.folder) << c.what;
    }
  }
}

TEST(HistoryLocation, NewCreatesDefaultFolderEvenWithHistoryDir) {
  testing::TempDir home, dir;
  Env env = {{"HOME", home.path().string()}, {"ZORV_HISTORY_DIR", dir.path().string()}};
  HistoryManager m = HistoryManager::new_with_env(lookup(env));
  EXPECT_EQ(m.path, dir.path() / "history.json");
  EXPECT_TRUE(std::filesystem::is_directory(home.path() / ".config" / "brimwold"));
  // Loading a missing file writes nothing.
  EXPECT_FALSE(std::filesystem::exists(m.path));
  EXPECT_EQ(m.load_outcome(), LoadOutcome::Missing);
}

TEST(HistoryLocation, MissingHistoryDirGivesDefaultsAndFailedSaves) {
  testing::TempDir home;
  Env env = {{"HOME", home.path().string()}, {"ZORV_HISTORY_DIR", (home.path() / "nope").string()}};
  HistoryManager m = HistoryManager::new_with_env(lookup(env));
  EXPECT_EQ(m.config, HistoryConfig{});
  // Saving does not create the missing history directory, so the write fails, and only try_save
  // tells the caller.
  EXPECT_FALSE(m.try_save());
  m.save();  // dropped silently
  EXPECT_FALSE(std::filesystem::exists(home.path() / "nope"));
}

}  // namespace
}  // namespace client::history
