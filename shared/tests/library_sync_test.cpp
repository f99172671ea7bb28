/*
 * Runs folder scans against real files in a temporary directory and checks both the reported
 * changes and the manifest after they are applied. A scan compares the disk with the known
 * records, new files are prepared from its changes, and the result is then applied to the
 * manifest. The tests call this cycle repeatedly, so later steps depend on the records left by
 * earlier ones.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shared/src/library/identity.hpp"
#include "shared/src/library/sync.hpp"

using namespace shared::library;
namespace fs = std::filesystem;

namespace {

class LibrarySync : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's
    // folders.
    dir = fs::path(::testing::TempDir()) / ("sync_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    m = UserLibraryManifest::new_("k");
    m.watched_roots.push_back(WatchedDirectoryRoot{"r1", dir.string(), "Music", true, true, std::nullopt, 0});
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& rel, const std::string& content) {
    // An output stream does not create missing folders, so they are made first.
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel, std::ios::binary) << content;
  }
  std::string pdf(const std::string& name) { return "%PDF-1.4\n1 0 obj << /Type /Page >> endobj\n% " + name + "\n"; }

  // One scan applied, as the library runtime does it.
  std::vector<SyncChange> sync() {
    // A new engine for each call lets a test change the root's settings between scans.
    DirectorySyncEngine engine(m.watched_roots[0]);
    auto changes = engine.scan_root(m.scores);
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(changes) << (changes ? "" : changes.error());
    if (!changes) return {};
    auto prepared = prepare_new_scores(m.watched_roots, *changes);
    apply_prepared(m, *changes, std::move(prepared));
    return *changes;
  }
  // The pointer leads into m.scores, and a sync that adds records may invalidate it, so look the
  // record up again after each one.
  const ScoreRecord* by_rel(const std::string& rel) {
    for (const auto& s : m.scores)
      if (s.relative_path == rel) return &s;
    return nullptr;
  }

  fs::path dir;
  UserLibraryManifest m;
};

}  // namespace

TEST_F(LibrarySync, ListsPairsAndSkips) {
  write("Etude.pdf", pdf("etude"));
  // Pairing ignores case in both name and extension, so this marks Etude.pdf as annotated instead
  // of being listed.
  write("etude.ZORV", "sidecar");
  write("Solo.zorv", "lonely sidecar");
  write("Waltz.pdf", pdf("waltz"));
  // Without its extension this is "Waltz.pdf", not "Waltz", so it stands as an entry of its own.
  write("Waltz.pdf.zorv", "not a pair");
  write(".hidden.pdf", pdf("hidden"));
  write(".secret/Inner.pdf", pdf("inner"));
  write("Jazz/Standards/Autumn.pdf", pdf("autumn"));
  write("notes.txt", "text");
  // Neither the linked file nor the linked folder may appear, or the same content would be listed
  // twice.
  fs::create_symlink(dir / "Etude.pdf", dir / "Link.pdf");
  fs::create_directory_symlink(dir / "Jazz", dir / "LinkedFolder");
  DirectorySyncEngine engine(m.watched_roots[0]);
  auto files = engine.list_files({});
  ASSERT_TRUE(files) << files.error();
  std::vector<std::string> rels;
  for (const auto& f : *files) rels.push_back(f.relative_path + (f.annotated ? "*" : ""));
  EXPECT_EQ(rels, (std::vector<std::string>{"Etude.pdf*", "Jazz/Standards/Autumn.pdf", "Solo.zorv", "Waltz.pdf",
                                            "Waltz.pdf.zorv"}));
  // The digest of a pair is that of the PDF, not of its sidecar.
  EXPECT_EQ((*files)[0].sha256_hash, sha256_hex(std::string_view(pdf("etude"))));

  sync();
  const ScoreRecord* autumn = by_rel("Jazz/Standards/Autumn.pdf");
  ASSERT_NE(autumn, nullptr);
  EXPECT_EQ(autumn->tags, (std::vector<std::string>{"jazz", "standards"}));  // subfolders tag it
  EXPECT_EQ(autumn->page_count, 1u);
  EXPECT_TRUE(by_rel("Etude.pdf")->annotated);
  EXPECT_EQ(m.watched_roots[0].score_count, 5u);
}

TEST_F(LibrarySync, RenamesMissingFilesRestoresAndDuplicates) {
  write("A.pdf", pdf("a"));
  write("B.pdf", pdf("b"));
  sync();
  ASSERT_EQ(m.scores.size(), 2u);
  // The id is copied because the record's path is about to change, and only the id can show that
  // the same record survived.
  std::string a_id = by_rel("A.pdf")->id;

  fs::rename(dir / "A.pdf", dir / "Renamed.pdf");
  auto changes = sync();
  ASSERT_EQ(changes.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<SyncMoved>(changes[0]));
  EXPECT_EQ(m.score(a_id)->relative_path, "Renamed.pdf");

  write("Copy of B.pdf", pdf("b"));  // a second copy of content the folder holds
  EXPECT_TRUE(sync().empty());

  // Both copies go, so no file with this content remains that could pass for a moved one. Only one
  // change results, since the second copy never had a record.
  fs::remove(dir / "B.pdf");
  fs::remove(dir / "Copy of B.pdf");
  changes = sync();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<SyncMissing>(changes[0]));
  EXPECT_TRUE(by_rel("B.pdf")->missing);
  EXPECT_EQ(m.watched_roots[0].score_count, 1u);
  // The same file returning revives its record as an update, not as a new score.
  write("B.pdf", pdf("b"));
  changes = sync();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<SyncUpdated>(changes[0]));
  EXPECT_FALSE(by_rel("B.pdf")->missing);

  // Renaming only the letter case is a move too.
  fs::rename(dir / "B.pdf", dir / "b.pdf");
  changes = sync();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<SyncMoved>(changes[0]));

  // Two new files with one content in one scan: both New, one record.
  write("C1.pdf", pdf("c"));
  write("C2.pdf", pdf("c"));
  changes = sync();
  EXPECT_EQ(changes.size(), 2u);
  // The records are the renamed A, b and one for the shared content of C1 and C2.
  EXPECT_EQ(m.scores.size(), 3u);
}

TEST_F(LibrarySync, RootsThatCannotBeScanned) {
  m.watched_roots[0].root_path = (dir / "nope").string();
  DirectorySyncEngine missing(m.watched_roots[0]);
  auto r = missing.scan_root({});
  ASSERT_FALSE(r);
  // The system's own reason must reach the caller.
  EXPECT_NE(r.error().find("No such file"), std::string::npos) << r.error();

  write("file.pdf", pdf("x"));
  m.watched_roots[0].root_path = (dir / "file.pdf").string();
  auto f = DirectorySyncEngine(m.watched_roots[0]).scan_root({});
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error(), (dir / "file.pdf").string() + " is not a folder");

  // Non-recursive roots leave subfolders out, so their records become missing.
  m.watched_roots[0].root_path = dir.string();
  write("sub/Deep.pdf", pdf("deep"));
  sync();
  ASSERT_NE(by_rel("sub/Deep.pdf"), nullptr);
  // The file is still on disk; only the scan's reach changes, and the record is kept but marked.
  m.watched_roots[0].is_recursive = false;
  sync();
  EXPECT_TRUE(by_rel("sub/Deep.pdf")->missing);
}

// A folder that exists but cannot be listed fails the scan; nothing is marked missing. Root can
// list any folder, so the check runs in a child that has given up root.
TEST_F(LibrarySync, UnlistableRootFailsInsteadOfMarkingEverythingMissing) {
  write("A.pdf", pdf("a"));
  sync();
  ASSERT_EQ(m.scores.size(), 1u);
  // Without the read bit the folder can be entered but not listed.
  fs::permissions(dir, fs::perms::owner_write | fs::perms::owner_exec);
  // The child works on its own copy of memory, so only its exit code can carry the result back.
  pid_t child = fork();
  if (child == 0) {
    // The group goes first, because after setuid the process may no longer change it. Code 3
    // separates a failed drop from a scan result.
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    // As nobody the folder is not even reachable; as its owner it is not listable. Either way
    // the scan must fail and leave the record alone.
    DirectorySyncEngine engine(m.watched_roots[0]);
    auto r = engine.scan_root(m.scores);
    // _exit skips the exit handlers and buffered output inherited from the parent.
    _exit(r ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Access is restored before the assertions, since a failing ASSERT returns at once and TearDown
  // must still be able to empty the folder.
  fs::permissions(dir, fs::perms::owner_all);
  // The exit status has a meaning only if the child ended normally, not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the scan of an unlistable folder succeeded";
}
