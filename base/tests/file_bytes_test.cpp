#include "base/src/file_bytes.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "base/src/shared_bytes.hpp"

namespace base {
namespace {

namespace fs = std::filesystem;

class FileBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("file_bytes_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir_;
};

// The whole file, byte for byte, at sizes around the read's own chunk and with every byte value.
TEST_F(FileBytes, ReadsTheWholeFile) {
  for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(65535), std::size_t(65537),
                                 std::size_t(3'000'001)}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 256) & 0xff);
    const auto got = read_file_bytes(write("f" + std::to_string(size), bytes));
    ASSERT_TRUE(got) << size;
    ASSERT_EQ(got->size(), size);
    EXPECT_TRUE(std::equal(got->begin(), got->end(), bytes.begin(), [](std::uint8_t a, char b) {
      return a == std::uint8_t(b);
    })) << size;
  }
}

TEST_F(FileBytes, MissingFilesAndFoldersReadNothing) {
  EXPECT_FALSE(read_file_bytes(dir_ / "absent.pdf"));
  EXPECT_FALSE(read_file_bytes(dir_)) << "a folder is not a file";
  EXPECT_FALSE(read_file_head(dir_ / "absent.pdf", 5));
}

TEST_F(FileBytes, TheHeadIsAtMostWhatWasAsked) {
  const fs::path p = write("score.pdf", "%PDF-1.7\n...");
  EXPECT_EQ(read_file_head(p, 5), (std::vector<std::uint8_t>{'%', 'P', 'D', 'F', '-'}));
  EXPECT_EQ(read_file_head(write("short", "%P"), 5), (std::vector<std::uint8_t>{'%', 'P'}));
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// A file's bytes held before they are read: they tell whether they are empty without a read, and
// whoever asks first reads the file, once, as it was opened.
TEST_F(FileBytes, AFilesBytesAreReadWhenFirstAskedFor) {
  const fs::path p = write("score.pdf", "%PDF-1.7 the score");
  auto file = LateFileBytes::open(p);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size_at_open(), 18u);
  const SharedBytes held = SharedBytes::of_file(file);
  SharedBytes lent = held;  // a copy shares the one read
  EXPECT_TRUE(held.has_value());
  EXPECT_FALSE(held.ready());
  EXPECT_FALSE(held.empty());
  EXPECT_EQ(held.late_file(), file.get());
  EXPECT_FALSE(file->read()) << "nothing asked for the bytes yet";

  EXPECT_EQ(*lent, bytes_of("%PDF-1.7 the score"));
  EXPECT_TRUE(held.ready());
  EXPECT_EQ(held.late_file(), nullptr) << "read: the bytes are in memory now";
  EXPECT_EQ(held.shared().get(), lent.shared().get()) << "one buffer for every holder";
  EXPECT_EQ(held->size(), 18u);

  // Holders of one file are the same bytes, told without reading another file; a buffer is the
  // file's only once the file is read into it.
  const fs::path other_path = write("other.pdf", "%PDF-1.7 the score");
  const SharedBytes other = SharedBytes::of_file(LateFileBytes::open(other_path));
  EXPECT_TRUE(held.same_as(lent));
  EXPECT_FALSE(held.same_as(other));
  EXPECT_FALSE(other.ready()) << "told apart without reading it";
  EXPECT_TRUE(held.same_as(SharedBytes(held.shared())));
  EXPECT_FALSE(held.same_as(SharedBytes(bytes_of("%PDF-1.7 the score"))));

  SharedBytes moved = std::move(lent);
  EXPECT_FALSE(lent.has_value()) << "moved out";
  EXPECT_TRUE(moved.has_value());
  moved.reset();
  EXPECT_FALSE(moved.has_value());
  EXPECT_TRUE(moved.empty());
}

// The bytes are those of the file opened, whatever happens to its name before they are read:
// renamed over by another file, or deleted.
TEST_F(FileBytes, TheBytesReadLateAreThoseOfTheFileOpened) {
  const fs::path p = write("score.pdf", "%PDF-1.7 first");
  const SharedBytes over = SharedBytes::of_file(LateFileBytes::open(p));
  const fs::path q = write("other.pdf", "%PDF-1.7 second, longer");
  fs::rename(q, p);
  EXPECT_EQ(*over, bytes_of("%PDF-1.7 first"));

  const SharedBytes gone = SharedBytes::of_file(LateFileBytes::open(p));
  fs::remove(p);
  EXPECT_EQ(*gone, bytes_of("%PDF-1.7 second, longer"));
}

TEST_F(FileBytes, OnlyARegularFileOpensToBeReadLate) {
  EXPECT_FALSE(LateFileBytes::open(dir_ / "absent.pdf"));
  EXPECT_FALSE(LateFileBytes::open(dir_)) << "a folder";
  const SharedBytes empty = SharedBytes::of_file(LateFileBytes::open(write("empty.pdf", "")));
  EXPECT_TRUE(empty.has_value());
  EXPECT_TRUE(empty.empty()) << "told from its size, unread";
  EXPECT_FALSE(empty.ready());
  EXPECT_TRUE(empty->empty());
}

// Many threads asking at once: the file is read once, and each sees the whole of it.
TEST_F(FileBytes, ThreadsAskingAtOnceShareOneRead) {
  std::string text(3'000'001, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = char((i * 13) & 0xff);
  const SharedBytes held = SharedBytes::of_file(LateFileBytes::open(write("big.pdf", text)));
  std::vector<const std::vector<std::uint8_t>*> seen(8, nullptr);
  std::vector<std::thread> askers;
  for (std::size_t i = 0; i < seen.size(); ++i) askers.emplace_back([&, i] { seen[i] = held.shared().get(); });
  for (auto& t : askers) t.join();
  for (const auto* s : seen) EXPECT_EQ(s, seen.front());
  ASSERT_EQ(held->size(), text.size());
  EXPECT_TRUE(std::equal(held->begin(), held->end(), text.begin(), [](std::uint8_t a, char b) { return a == std::uint8_t(b); }));
}

}  // namespace
}  // namespace base
