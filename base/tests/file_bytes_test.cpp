#include "base/src/file_bytes.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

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

}  // namespace
}  // namespace base
