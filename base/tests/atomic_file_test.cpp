/*
 * Runs base::write_file_atomic and base::write_file_atomic_with on real files and looks at three
 * things: the content at the target, the names left beside it and the text of the error. The
 * fixture gives each test an empty folder, so comparing its whole listing shows a leftover
 * temporary under whatever name. Saves that must die, meet a size limit or lack permission run in
 * child processes, which report back through their wait status. The tests lean on POSIX calls such
 * as flock, fork and chmod.
 */
#include "base/src/atomic_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class AtomicFile : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The test's name and the process id keep apart tests that run at the same time in separate
    // processes.
    dir_ =
        fs::temp_directory_path() / (std::string("tessaline-atomic-") + info->name() + "-" + std::to_string(getpid()));
    // A run that was cut short leaves its folder behind, and process ids come round again; old
    // files would spoil the listings.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file that cannot be opened reads as an empty string, so an empty result alone does not prove
  // that the file is there. Where that matters, the listing has to show it.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Names of one level only, folders included. The set puts them in a fixed order, which directory
  // iteration does not promise.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }

  fs::path dir_;
};

TEST_F(AtomicFile, CreatesAndReplacesLeavingNoTemporary) {
  const fs::path target = dir_ / "history.json";
  ASSERT_TRUE(base::write_file_atomic(target, std::string_view("{\"a\":1}")));
  EXPECT_EQ(read(target), "{\"a\":1}");
  const std::vector<std::uint8_t> bytes = {0, 1, 2, 255};
  ASSERT_TRUE(base::write_file_atomic(target, std::span<const std::uint8_t>(bytes)));
  // The length is given because the content starts with a zero byte, where a plain C string would
  // end.
  EXPECT_EQ(read(target), std::string("\0\1\2\xff", 4));
  // Empty content must still replace the four bytes from before, not count as nothing to do.
  ASSERT_TRUE(base::write_file_atomic(target, std::string_view()));
  EXPECT_EQ(read(target), "");
  EXPECT_EQ(entries(), std::set<std::string>{"history.json"});
}

TEST_F(AtomicFile, WritesThroughTheGivenSuffix) {
  const fs::path target = dir_ / "score.zorv";
  fs::path seen;
  auto r = base::write_file_atomic_with(target,
                                        [&](base::AtomicSink& sink) -> base::Result<void> {
                                          // Copied out because the name is compared after the
                                          // save, when the file itself has been renamed away.
                                          seen = sink.temp_path();
                                          EXPECT_TRUE(fs::exists(seen));
                                          EXPECT_FALSE(fs::exists(target));  // nothing at the target until the rename
                                          return sink.write(std::string_view("sidecar"));
                                        },
                                        {.temp_suffix = ".part"});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(seen, dir_ / "score.zorv.part");
  EXPECT_EQ(read(target), "sidecar");
  EXPECT_EQ(entries(), std::set<std::string>{"score.zorv"});
}

TEST_F(AtomicFile, ATakenTemporaryNameIsLeftAloneAndAnotherIsUsed) {
  const fs::path target = dir_ / "score.zorv";
  { std::ofstream(dir_ / "score.zorv.part") << "someone else's"; }
  // Another save at work holds the lock of its temporary.
  const int held = ::open((dir_ / "score.zorv.part").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // A flock belongs to the open file description, not to the process, so it also stands against a
  // lock tried through a second open in this same process. That lets one process play both saves.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  fs::path seen;
  auto r = base::write_file_atomic_with(target,
                                        [&](base::AtomicSink& sink) {
                                          seen = sink.temp_path();
                                          return sink.write(std::string_view("new"));
                                        },
                                        {.temp_suffix = ".part"});
  ASSERT_TRUE(r) << r.error();
  EXPECT_NE(seen.filename(), "score.zorv.part");
  // Start and end are as before, so whatever sets the new name apart from the taken one lies
  // between them.
  EXPECT_TRUE(seen.filename().string().starts_with("score.zorv."));
  EXPECT_TRUE(seen.filename().string().ends_with(".part"));
  // Unchanged content shows that the held file was not opened for truncation or written to on the
  // way to another name.
  EXPECT_EQ(read(dir_ / "score.zorv.part"), "someone else's");
  EXPECT_EQ(read(target), "new");
  EXPECT_EQ(entries(), (std::set<std::string>{"score.zorv", "score.zorv.part"}));
  ::close(held);
}

TEST_F(AtomicFile, TheNextSaveRemovesTheTemporaryOfAKilledSave) {
  const fs::path target = dir_ / "score.zorv";
  ASSERT_TRUE(base::write_file_atomic(target, std::string_view("first")));
  // The ASSERT macros return from the function they stand in, here only the lambda. The listing
  // checks after each call are what stop the test when a killed save did not go as planned.
  auto killed_save = [&] {
    // The save dies in a child because SIGKILL runs no destructor and no handler: the temporary
    // stays on disk, while the system drops the child's locks.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      (void)base::write_file_atomic_with(target,
                                         [](base::AtomicSink& sink) -> base::Result<void> {
                                           (void)sink.write(std::string(200 * 1024, 'x'));
                                           ::kill(::getpid(), SIGKILL);  // killed in the middle of the save
                                           return base::ok();
                                         },
                                         {.temp_suffix = ".part"});
      // Reached only if the save returned. The child then counts as exited, not signalled, and the
      // check below fails.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
  };
  killed_save();
  ASSERT_EQ(entries(), (std::set<std::string>{"score.zorv", "score.zorv.part"}));
  // While the test holds that temporary's lock, as a save at work would, the next killed save
  // leaves one with a random part.
  const int held = ::open((dir_ / "score.zorv.part").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  killed_save();
  // The three are the old target, the temporary whose lock the test holds, and the one the second
  // child had to name differently.
  ASSERT_EQ(entries().size(), 3u);
  ::close(held);
  // Both leftovers are unlocked by now. The second child had inherited the held descriptor, and a
  // flock lasts until the last copy is closed, but that child was waited for before the test
  // closed its own. One save must clear both names.
  ASSERT_TRUE(base::write_file_atomic(target, std::string_view("second"), {.temp_suffix = ".part"}));
  EXPECT_EQ(read(target), "second");
  EXPECT_EQ(entries(), std::set<std::string>{"score.zorv"});
}

TEST_F(AtomicFile, OnlyTemporariesOfThisFileThatNobodyHoldsAreRemoved) {
  const fs::path target = dir_ / "score.zorv";
  struct Case {
    const char* name;
    bool removed;
  };
  // The saves here use the target score.zorv and the suffix ".part"; each row differs from the
  // names such a save may clear in one respect, or is one of them.
  const Case cases[] = {
      {"score.zorv.part", true},        {"score.zorv.3f09c1d2a4b7.part", true},
      {"score.zorv.notes.part", false},  // not a random part
      {"score.zorv.3F09.part", false},   // random parts are lower-case
      {"other.zorv.part", false},       {"score.zorv", false},
      {"score.zorv.part.bak", false},
  };
  // The target's own row gets no file here: the save creates it, and the row then checks that it
  // is present.
  for (const auto& c : cases)
    if (std::string(c.name) != "score.zorv") std::ofstream(dir_ / c.name) << "left";
  fs::create_directory(dir_ / "score.zorv.aa.part");  // a folder is never removed
  ASSERT_TRUE(base::write_file_atomic(target, std::string_view("saved"), {.temp_suffix = ".part"}));
  const auto left = entries();
  for (const auto& c : cases) EXPECT_EQ(left.count(c.name) == 0, c.removed) << c.name;
  EXPECT_EQ(left.count("score.zorv.aa.part"), 1u);
}

TEST_F(AtomicFile, ALinkAtTheTargetStaysAndItsFileIsReplaced) {
  fs::create_directories(dir_ / "real" / "deeper");
  const fs::path file = dir_ / "real" / "deeper" / "history.json";
  ASSERT_TRUE(base::write_file_atomic(file, std::string_view("old")));
  ::chmod(file.c_str(), 0640);
  struct Link {
    fs::path at;
    fs::path to;
  };
  // A relative link, an absolute one, and a link to a link.
  const Link links[] = {
      {dir_ / "relative.json", fs::path("real") / "deeper" / "history.json"},
      {dir_ / "absolute.json", file},
      {dir_ / "chain.json", "relative.json"},
  };
  for (const auto& l : links) fs::create_symlink(l.to, l.at);
  for (const auto& l : links) {
    // Each pass writes a text of its own, so a save that changed nothing would leave the text of
    // the pass before and be noticed.
    const std::string content = "through " + l.at.filename().string();
    auto r = base::write_file_atomic(l.at, std::string_view(content), {.temp_suffix = ".part"});
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(fs::is_symlink(l.at)) << l.at;
    EXPECT_EQ(fs::read_symlink(l.at), l.to);
    EXPECT_EQ(read(file), content);
    // The mode was set once, before the first pass, so it has to survive three replacements in a
    // row.
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
  // Lists the folder of the links, where a temporary made beside a link instead of beside the real
  // file would show. The inside of "real" is not looked at.
  EXPECT_EQ(entries(), (std::set<std::string>{"absolute.json", "chain.json", "real", "relative.json"}));
  // A link to a file that does not exist yet creates it.
  fs::create_symlink("made.json", dir_ / "dangling.json");
  ASSERT_TRUE(base::write_file_atomic(dir_ / "dangling.json", std::string_view("made")));
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.json"));
  EXPECT_EQ(read(dir_ / "made.json"), "made");
}

// In a shared folder (sticky, writable by all) another user plants a link at the target that
// points at a file of ours: the save refuses it, naming the target, and writes nothing through
// it. So does a link of ours that ends at another user's file.
TEST_F(AtomicFile, ALinkOfAnotherUserIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting a link as a second user needs root (runuser)";
  if (std::system("command -v runuser >/dev/null") != 0) GTEST_SKIP() << "runuser is not installed";
  const uid_t nobody = 65534;
  ::chmod(dir_.c_str(), 0755);
  const fs::path shared = dir_ / "shared";
  fs::create_directories(shared);
  // Set with chmod because the mode a new folder gets is cut by the umask.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const fs::path mine = dir_ / "mine.zorv";
  ASSERT_TRUE(base::write_file_atomic(mine, std::string_view("my marks")));
  ::chmod(mine.c_str(), 0600);
  const fs::path theirs = shared / "theirs.zorv";
  ASSERT_TRUE(base::write_file_atomic(theirs, std::string_view("their marks")));
  ASSERT_EQ(::chown(theirs.c_str(), nobody, nobody), 0);

  const fs::path planted = shared / "planted.zorv";
  const std::string plant = "runuser -u nobody -- ln -s " + mine.string() + " " + planted.string();
  ASSERT_EQ(std::system(plant.c_str()), 0);
  struct stat link {};
  // lstat looks at the link itself; stat would follow it to mine.zorv and report that file's
  // owner, and the check on nobody would say nothing about the link.
  ASSERT_EQ(::lstat(planted.c_str(), &link), 0);
  ASSERT_EQ(link.st_uid, nobody);
  const fs::path ours = shared / "ours.zorv";
  // Made by the test's own user, so here the link is ours and only the file behind it is foreign,
  // the reverse of the planted one.
  fs::create_symlink(theirs, ours);

  struct Case {
    fs::path at, victim;
    std::string old_content, reason;
  };
  const Case cases[] = {
      {planted, mine, "my marks", "the link there belongs to another user"},
      {ours, theirs, "their marks", "the link there points to a file of another user"},
  };
  for (const auto& c : cases) {
    auto r = base::write_file_atomic(c.at, std::string_view("written through the link"), {.temp_suffix = ".part"});
    ASSERT_FALSE(r) << c.at;
    EXPECT_EQ(r.error(), "Could not write " + c.at.string() + ": " + c.reason + ".");
    EXPECT_EQ(read(c.victim), c.old_content) << c.at;
    EXPECT_TRUE(fs::is_symlink(c.at)) << c.at;
  }
  struct stat st {};
  ASSERT_EQ(::stat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  std::set<std::string> left;
  // entries() lists dir_ alone, so the shared folder, where a temporary would have been made, is
  // gone through by hand.
  for (const auto& e : fs::directory_iterator(shared)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"ours.zorv", "planted.zorv", "theirs.zorv"}));
}

TEST_F(AtomicFile, FailingWriterKeepsTheOldFileAndRemovesTheTemporary) {
  const fs::path target = dir_ / "Library.tspak";
  ASSERT_TRUE(base::write_file_atomic(target, std::string_view("old content")));
  auto failing = base::write_file_atomic_with(target,
                                              [](base::AtomicSink& sink) -> base::Result<void> {
                                                // Some content goes in before the error, so the
                                                // failure comes with a temporary already begun and
                                                // not before there is anything to remove.
                                                TESSALINE_TRY_VOID(sink.write(std::string_view("half of the new")));
                                                return base::err("The archive could not be finished.");
                                              },
                                              {.temp_suffix = ".part"});
  ASSERT_FALSE(failing);
  // An error returned by the callback comes back word for word.
  EXPECT_EQ(failing.error(), "The archive could not be finished.");
  EXPECT_EQ(read(target), "old content");
  EXPECT_EQ(entries(), std::set<std::string>{"Library.tspak"});

  // An exception must not escape the save: it comes back as an error that holds both the target's
  // path and the exception's text. No options are passed, so this also covers the default suffix.
  auto throwing = base::write_file_atomic_with(target, [](base::AtomicSink& sink) -> base::Result<void> {
    (void)sink.write(std::string_view("partial"));
    throw std::runtime_error("out of memory");
  });
  ASSERT_FALSE(throwing);
  EXPECT_NE(throwing.error().find(target.string()), std::string::npos) << throwing.error();
  EXPECT_NE(throwing.error().find("out of memory"), std::string::npos) << throwing.error();
  EXPECT_EQ(read(target), "old content");
  EXPECT_EQ(entries(), std::set<std::string>{"Library.tspak"});
}

TEST_F(AtomicFile, ErrorsNameTheFileAndLeaveNothingBehind) {
  // Two levels of folder are absent. The save is expected to report that, not to create them.
  const fs::path missing_dir = dir_ / "no" / "such" / "file.json";
  auto r = base::write_file_atomic(missing_dir, std::string_view("x"));
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find(missing_dir.string()), std::string::npos) << r.error();
  EXPECT_EQ(r.error().back(), '.');

  // A directory in the way: the rename fails after the temporary was written.
  fs::create_directory(dir_ / "taken");
  { std::ofstream(dir_ / "taken" / "inside") << "keep"; }
  auto over_dir = base::write_file_atomic(dir_ / "taken", std::string_view("x"));
  ASSERT_FALSE(over_dir);
  EXPECT_NE(over_dir.error().find((dir_ / "taken").string()), std::string::npos) << over_dir.error();
  EXPECT_EQ(entries(), std::set<std::string>{"taken"});
  // The folder must keep its content too; a save that cleared the way for its rename would lose
  // this file.
  EXPECT_EQ(read(dir_ / "taken" / "inside"), "keep");

  auto no_name = base::write_file_atomic(dir_ / "..", std::string_view("x"));
  EXPECT_FALSE(no_name);
}

// A write that the system refuses (here: beyond the process's file-size limit) fails the
// replacement, keeps the old file and removes the temporary. Runs in a process of its own, since
// the limit holds for the whole process.
TEST_F(AtomicFile, RefusedWriteKeepsTheOldFile) {
  // In this style the child starts the test program again and runs this test from the top, SetUp
  // included. It therefore has a process id and a folder of its own, and its listing below does
  // not mix with the parent's.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path target = dir_ / "score.zorv";
  ASSERT_TRUE(base::write_file_atomic(target, std::string_view("old")));
  // The exit code names the step that went wrong: 2 the limit could not be set, 3 a write was
  // accepted, 4 the save reported success, 5 the old file or the listing changed.
  auto child = [&] {
    // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it leaves
    // the write to fail with an error code, the case wanted here.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::exit(2);
    // 102400 bytes against a limit of 4096, so the system cannot take the whole piece.
    const std::string big(100 * 1024, 'x');
    auto r = base::write_file_atomic_with(target,
                                          [&](base::AtomicSink& sink) -> base::Result<void> {
                                            auto first = sink.write(big);
                                            // Four bytes would fit in a buffer without touching
                                            // the file, so this checks that the sink remembers the
                                            // refusal.
                                            auto again = sink.write(std::string_view("more"));  // stays failed
                                            if (first || again) std::exit(3);
                                            return first;
                                          },
                                          {.temp_suffix = ".part"});
    if (r) std::exit(4);
    // The parent sees only the exit code and standard error, so the message is printed for its
    // matcher.
    std::fprintf(stderr, "%s\n", r.error().c_str());
    const bool intact = read(target) == "old" && entries() == std::set<std::string>{"score.zorv"};
    fs::remove_all(dir_);  // the child ends without TearDown
    std::exit(intact ? 0 : 5);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(0),
              testing::AllOf(testing::HasSubstr("Could not write /"), testing::HasSubstr("/score.zorv: ")));
}

TEST_F(AtomicFile, UnwritableDirectoryIsAnError) {
  const fs::path locked = dir_ / "locked";
  fs::create_directory(locked);
  ::chmod(locked.c_str(), 0555);
  if (geteuid() != 0) {
    auto r = base::write_file_atomic(locked / "a.json", std::string_view("x"));
    ::chmod(locked.c_str(), 0755);
    // The mode is put back before this line can leave the test: TearDown, run by the same ordinary
    // user, could not delete a stray file from a folder without write permission.
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find((locked / "a.json").string()), std::string::npos) << r.error();
    EXPECT_TRUE(fs::is_empty(locked));
    return;
  }
  // Permissions do not bind root: the write is tried by a forked child that has become nobody,
  // and which shares this test's folder (so nothing of its own is left behind).
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group changes first, since after setuid the process no longer has the right to change
    // it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    // The outcome leaves the child as an exit code, because a test failure recorded in its copy of
    // the memory would never reach the parent.
    auto r = base::write_file_atomic(locked / "a.json", std::string_view("x"));
    if (r) ::_exit(4);
    if (r.error().find((locked / "a.json").string()) == std::string::npos) ::_exit(5);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod(locked.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not become nobody, 4: the write succeeded, 5: the error "
                                       "does not name the file";
  EXPECT_TRUE(fs::is_empty(locked));
}

TEST_F(AtomicFile, KeepsThePermissionsOfTheReplacedFile) {
  const fs::path target = dir_ / "secret.json";
  ASSERT_TRUE(base::write_file_atomic(target, std::string_view("a")));
  ::chmod(target.c_str(), 0600);
  // The replacement is a new file under the old name, so the 0600 has to be carried over to it;
  // otherwise private content would become readable to others under a usual umask.
  ASSERT_TRUE(base::write_file_atomic(target, std::string_view("b")));
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AtomicFile, StreamsSmallAndLargePiecesInOrder) {
  const fs::path target = dir_ / "big.bin";
  // Many small writes around large ones exercise both the buffered and the direct path; the
  // largest reach over one and two of the regions whose writing back starts early.
  std::string expected;
  std::vector<std::string> pieces;
  for (int i = 0; i < 40000; ++i) pieces.push_back(std::to_string(i) + ",");
  pieces.insert(pieces.begin() + 100, std::string(200 * 1024, 'L'));
  // One byte short of 64 KiB here and exactly 64 KiB in the last piece, so both sides of that size
  // are covered.
  pieces.insert(pieces.begin() + 20000, std::string(64 * 1024 - 1, 'M'));
  // Inserted at 30000 and the next at 30001, so these two large pieces meet with no small one
  // between them. The 3 extra bytes shift all that follows off a round offset.
  pieces.insert(pieces.begin() + 30000, std::string(9 << 20, 'O'));
  pieces.insert(pieces.begin() + 30001, std::string((17 << 20) + 3, 'P'));
  pieces.push_back(std::string(64 * 1024, 'N'));
  for (const auto& p : pieces) expected += p;
  auto r = base::write_file_atomic_with(target, [&](base::AtomicSink& sink) -> base::Result<void> {
    for (const auto& p : pieces) TESSALINE_TRY_VOID(sink.write(p));
    // Asked before the save is finished, so the count must cover all bytes handed over, whether or
    // not they have reached the file yet.
    EXPECT_EQ(sink.bytes_written(), expected.size());
    return base::ok();
  });
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(read(target), expected);
}

TEST_F(AtomicFile, ConcurrentWritersNeverProduceAMixedFile) {
  const fs::path target = dir_ / "shared.bin";
  constexpr std::size_t kSize = 256 * 1024;
  // The file has to exist before the reader starts: a missing one reads as empty and would count
  // as torn.
  ASSERT_TRUE(base::write_file_atomic(target, std::string(kSize, 'A')));
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0}, torn{0};
  // Eight pieces of 32 KiB make up the 256 KiB. Writing in pieces gives the two threads room to
  // mix their bytes if they ever shared a temporary, and with the same suffix they do compete for
  // the same name.
  auto writer = [&](char fill) {
    const std::string piece(kSize / 8, fill);
    for (int i = 0; i < 15; ++i) {
      auto r = base::write_file_atomic_with(target,
                                            [&](base::AtomicSink& sink) -> base::Result<void> {
                                              for (int k = 0; k < 8; ++k) TESSALINE_TRY_VOID(sink.write(piece));
                                              return base::ok();
                                            },
                                            {.temp_suffix = ".part"});
      if (!r) ++failures;
    }
  };
  std::thread reader([&] {
    while (!stop) {
      // A file already open keeps its content when another is renamed over its name, so even a
      // read that overlaps a save should see one whole version.
      const std::string s = read(target);
      if (s.size() != kSize || s.find_first_not_of(s[0]) != std::string::npos) ++torn;
    }
  });
  std::thread a(writer, 'A'), b(writer, 'B');
  a.join();
  b.join();
  // Raised only after both writers are done, so the reader goes on through all 30 saves.
  stop = true;
  reader.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  // Which writer comes last is open, so the check asks for one letter throughout and not for a
  // certain one.
  const std::string last = read(target);
  EXPECT_EQ(last.size(), kSize);
  EXPECT_EQ(last.find_first_not_of(last[0]), std::string::npos);
  EXPECT_EQ(entries(), std::set<std::string>{"shared.bin"});
}

}  // namespace
