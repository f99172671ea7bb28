// Keeping a guest lesson: its counts from the room document and the lesson file in lessons/.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "client/src/rooms/guest_lesson.hpp"

namespace client::rooms {
namespace {

namespace fs = std::filesystem;

// Gives a test its own directory and removes it, with all it holds, when the test's scope ends. A
// test may therefore assume an empty folder and free file names at the start.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "rooms-lesson-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable
    // string and cannot be a literal.
    path = ::mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    // Owner rights are restored from the top down before the removal, because entries inside a
    // folder without owner write permission cannot be deleted.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto& e : fs::recursive_directory_iterator(path, ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
};

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The span only views the string's storage. The calls below pass temporaries, which live until the
// end of the full expression, so the result must not be kept in a variable.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(GuestLesson, CountsLiveMarksOfTheTenMapsAndTheAudioPins) {
  platform::crdt::Doc doc(1);
  {
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn);
    doc.get_or_insert_map("strokes_map").insert(*txn, "s1", platform::crdt::Value(std::string("a")));
    doc.get_or_insert_map("strokes_map").insert(*txn, "s2", platform::crdt::Value(std::string("b")));
    doc.get_or_insert_map("comments_map").insert(*txn, "c1", platform::crdt::Value(std::string("c")));
    doc.get_or_insert_map("audios_map").insert(*txn, "a1", platform::crdt::Value(std::string("d")));
    doc.get_or_insert_map("audios_map").insert(*txn, "a2", platform::crdt::Value(std::string("e")));
    doc.get_or_insert_map("other_map").insert(*txn, "o", platform::crdt::Value(std::string("f")));
  }
  {
    // The removal runs in a second transaction, after the first has gone out of scope, so a2 is a
    // key that existed and was deleted. Strokes s1 and s2 and comment c1 make 3, a1 alone makes 1,
    // and other_map adds nothing.
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn);
    doc.get_or_insert_map("audios_map").remove(*txn, "a2");
  }
  EXPECT_EQ(lesson_mark_counts(doc), (LessonCounts{3, 1}));
  EXPECT_EQ(lesson_mark_counts(platform::crdt::Doc(2)), (LessonCounts{0, 0}));
}

TEST(GuestLesson, FolderAndTitle) {
  EXPECT_EQ(lessons_folder("/home/a/.config/tessaline/history.json"), fs::path("/home/a/.config/tessaline/lessons"));
  // A bare file name has no folder part, so the result is relative to the current directory.
  EXPECT_EQ(lessons_folder("history.json"), fs::path("./lessons"));
  EXPECT_EQ(lesson_score_title("Minuet", "/x/Lesson.pdf"), "Minuet");
  // A title of spaces counts as missing, and the file's name without its extension takes its
  // place.
  EXPECT_EQ(lesson_score_title("  ", "/x/Bach Air.pdf"), "Bach Air");
  EXPECT_EQ(lesson_score_title("", ""), "");
}

TEST(GuestLesson, ASecondLessonWithTheSameTeacherKeepsTheFirst) {
  TempDir dir;
  // Neither level exists yet, so keep_lesson has to create the whole path.
  fs::path folder = dir.path / "lessons" / "deeper";
  auto first = keep_lesson(folder, "Ms Ruiz", "STUDIO01", bytes("%PDF-first"));
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->filename(), "Lesson with Ms Ruiz - STUDIO01.pdf");
  // A sidecar left beside a name also keeps that name taken.
  std::ofstream(folder / "Lesson with Ms Ruiz - STUDIO01 (2).zorv") << "{}";
  // The plain name is held by the first PDF and "(2)" by the sidecar alone, so the first free
  // number is 3.
  auto second = keep_lesson(folder, "Ms Ruiz", "STUDIO01", bytes("%PDF-second"));
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second->filename(), "Lesson with Ms Ruiz - STUDIO01 (3).pdf");
  EXPECT_EQ(read(*first), "%PDF-first");
  EXPECT_EQ(read(*second), "%PDF-second");
  EXPECT_EQ(second->parent_path(), folder);
}

TEST(GuestLesson, WhatCannotBeWrittenIsReported) {
  TempDir dir;
  // The code becomes part of the file name. One with path separators is refused, and the folder
  // stays empty.
  auto bad_code = keep_lesson(dir.path, "Ms Ruiz", "../../../tmp/x", bytes("%PDF"));
  ASSERT_FALSE(bad_code);
  EXPECT_TRUE(fs::is_empty(dir.path));

  // A file where the folder should be.
  std::ofstream(dir.path / "lessons") << "x";
  auto blocked = keep_lesson(dir.path / "lessons", "Ms Ruiz", "STUDIO01", bytes("%PDF"));
  ASSERT_FALSE(blocked);
  EXPECT_NE(blocked.error().find("lessons folder"), std::string::npos) << blocked.error();

  if (::geteuid() != 0) {  // root writes anywhere
    fs::path locked = dir.path / "locked";
    fs::create_directories(locked);
    // The folder can be read and entered but not written, so the error is about the lesson file
    // and not about the folder as above.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    auto refused = keep_lesson(locked, "Ms Ruiz", "STUDIO01", bytes("%PDF"));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("Could not write the lesson"), std::string::npos) << refused.error();
  }
}

}  // namespace
}  // namespace client::rooms
