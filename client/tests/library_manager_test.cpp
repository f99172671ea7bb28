// The library manager's own records: a missing or damaged library file, the writes that follow a
// change, the inspector's merged edits, each user's own folder, and failed saves kept and retried.
// Its saves of a large library, through a temporary file and of setlists are in
// library_manager_saves_test.cpp.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "client/src/library/manager.hpp"
#include "client/src/library/worker.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/metadata.hpp"
#include "shared/src/library/operations.hpp"
#include "shared/src/library/query.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/run_tool.hpp"
#include "client/tests/library_manager_support.hpp"

using namespace client::library;
namespace lib = shared::library;
namespace fs = std::filesystem;
using client::library::testing::LibraryManagerTest;

TEST_F(LibraryManagerTest, MissingFileIsANewLibraryDamagedOneIsKeptAndReported) {
  auto m = open();
  EXPECT_EQ(m.manifest().user_key, "local_default");
  EXPECT_TRUE(m.poll().is_empty());
  EXPECT_FALSE(fs::exists(manifest_file()));

  write(manifest_file(), "{ not json");
  auto damaged = open();
  auto report = damaged.poll();
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors[0].find("could not be read"), std::string::npos) << report.errors[0];
  // A fresh library.json is written beside the kept file.
  EXPECT_EQ(LibraryStorage{root}.load("local_default").manifest, lib::UserLibraryManifest::new_("local_default"));
  int kept = 0;
  for (const auto& e : fs::directory_iterator(manifest_file().parent_path()))
    kept += e.path().filename().string().starts_with("library.json.unreadable-");
  EXPECT_EQ(kept, 1);

  // Not UTF-8: also kept aside, never replaced by the empty library's next save.
  write(manifest_file(), std::string("{\"version\":1,\"user_key\":\"\xFF\"}"));
  auto not_text = open();
  EXPECT_EQ(not_text.poll().errors.size(), 1u);
  not_text.create_library("Jazz");
  clock += std::chrono::seconds(2);
  EXPECT_TRUE(not_text.poll().errors.empty());
  ASSERT_TRUE(fs::exists(manifest_file()));
  kept = 0;
  for (const auto& e : fs::directory_iterator(manifest_file().parent_path()))
    kept += e.path().filename().string().starts_with("library.json.unreadable-");
  EXPECT_EQ(kept, 2);

  // When the damaged file cannot even be moved aside, nothing is ever written over it.
  fs::path dir = manifest_file().parent_path();
  write(manifest_file(), "{ damaged again");
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  pid_t child = fork();
  if (child == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    auto stuck = LibraryManager::open(root, std::nullopt, std::nullopt, services);
    bool reported = stuck.poll().errors.size() == 1;
    stuck.create_library("Anything");
    stuck.poll();
    _exit(reported ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(manifest_file());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ damaged again");
}

TEST_F(LibraryManagerTest, WritesWithinASecondOfAChange) {
  auto m = open();
  m.create_library("Jazz");
  m.poll();  // first save happens at once
  ASSERT_TRUE(fs::exists(manifest_file()));
  m.create_setlist("  ");
  clock += std::chrono::milliseconds(400);
  m.poll();
  auto reread = LibraryStorage{root}.load("local_default").manifest;
  EXPECT_TRUE(reread.setlists.empty());  // not yet written
  clock += std::chrono::milliseconds(700);
  m.poll();
  reread = LibraryStorage{root}.load("local_default").manifest;
  ASSERT_EQ(reread.setlists.size(), 1u);
  EXPECT_EQ(reread.setlists[0].name, "New Setlist");
  EXPECT_EQ(reread.libraries.back().id, "lib_jazz");
  EXPECT_EQ(m.create_library("jazz"), "lib_jazz_2");
  EXPECT_EQ(m.create_library("Default"), "lib_default");
  EXPECT_EQ(m.create_library("!!!"), "lib_");
  EXPECT_FALSE(m.create_library("   "));
}

TEST_F(LibraryManagerTest, InspectorEditsMergeOnlyWhatTheUserChanged) {
  auto m = open();
  lib::ScoreRecord r = lib::ScoreRecord::new_("s", "/a/Score.pdf", std::string(64, 'e'));
  m.manifest_mut().scores.push_back(r);
  lib::ScoreRecord base = r, edited = r;
  edited.title = "New title";
  edited.rating = 9;
  // Meanwhile the score was opened and confirmed in the background.
  m.manifest_mut().scores[0].last_opened = 77;
  m.manifest_mut().scores[0].confidence = lib::MetadataConfidence::UserVerified;
  EXPECT_TRUE(m.replace_score(edited, &base));
  const auto& stored = m.manifest().scores[0];
  EXPECT_EQ(stored.title, "New title");
  EXPECT_EQ(stored.rating, 5);
  EXPECT_EQ(stored.last_opened, 77u);
  EXPECT_EQ(stored.confidence, lib::MetadataConfidence::UserVerified);
  edited.id = "unknown";
  EXPECT_FALSE(m.replace_score(edited));

  // A sidecar saved next to a PDF whose extension is in capitals marks it annotated.
  m.manifest_mut().scores[0].file_path = "/a/Score.PDF";
  m.note_annotations_saved("/a/Score.zorv");
  EXPECT_TRUE(m.manifest().scores[0].annotated);
}

TEST_F(LibraryManagerTest, SwitchingUsersSavesAndLoadsTheirOwnFolders) {
  auto m = open();
  m.create_library("Mine");
  EXPECT_FALSE(m.switch_user(std::nullopt));
  EXPECT_TRUE(m.switch_user(std::string("Ana@Example.com")));
  EXPECT_EQ(m.manifest().user_key, lib::user_key(std::string("ana@example.com"), std::nullopt));
  EXPECT_EQ(m.manifest().libraries.size(), 1u);
  auto back = LibraryStorage{root}.load("local_default").manifest;
  EXPECT_EQ(back.libraries.size(), 2u);  // the old user's change was saved before the switch
}

// A failed save is reported and the library stays dirty, so the change is written later.
TEST_F(LibraryManagerTest, FailedSaveIsReportedAndRetried) {
  auto m = open();
  write(root / "libraries", "a file where the folder should be");
  m.create_library("Jazz");
  auto r = m.poll();
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_TRUE(r.errors[0].starts_with("saving the library: ")) << r.errors[0];
  EXPECT_TRUE(m.dirty());
  fs::remove(root / "libraries");
  clock += std::chrono::seconds(2);
  EXPECT_TRUE(m.poll().errors.empty());
  EXPECT_FALSE(m.dirty());
}

// A save that fails at a change of user loses nothing: the old library is reported, kept dirty
// in memory, written once the disk takes it again, and comes back as it was when that user returns.
TEST_F(LibraryManagerTest, FailedSaveAtAChangeOfUserKeepsTheOldLibrary) {
  auto m = open();
  m.create_library("Jazz");
  write(root / "libraries", "a file where the folder should be");
  ASSERT_TRUE(m.switch_user(std::string("ana@example.com")));
  auto r = m.poll();
  ASSERT_FALSE(r.errors.empty());
  EXPECT_TRUE(r.errors[0].starts_with("saving the library: ")) << r.errors[0];
  EXPECT_EQ(m.manifest().libraries.size(), 1u);

  // Back to the first user before the disk is fixed: the unsaved change is still there.
  ASSERT_TRUE(m.switch_user(std::nullopt));
  EXPECT_EQ(m.manifest().libraries.size(), 2u);
  EXPECT_TRUE(m.dirty());

  // Away again, then the disk is fixed: a later poll writes the kept library.
  ASSERT_TRUE(m.switch_user(std::string("ana@example.com")));
  EXPECT_FALSE(m.poll().errors.empty());  // the disk still refuses
  fs::remove(root / "libraries");
  clock += std::chrono::seconds(2);
  auto later = m.poll();
  EXPECT_TRUE(later.errors.empty()) << later.errors[0];
  auto back = LibraryStorage{root}.load("local_default");
  EXPECT_FALSE(back.problem);
  EXPECT_EQ(back.manifest.libraries.size(), 2u);
}
