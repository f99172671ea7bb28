#pragma once
// A whole file read into memory in one sized read: the size is asked first and the buffer made
// once, rather than grown byte by byte through a stream (several times slower on a scanned score
// of tens of megabytes).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace base {

// A file opened for reading, closed when this goes; `get()` is below 0 (errno set) when the
// file could not be opened.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::filesystem::path& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The file's bytes; none when it cannot be opened or read, or is not a regular file.
std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path);

// Up to `n` bytes from the start of the file (fewer when it is shorter); none when it cannot be
// opened or read.
std::optional<std::vector<std::uint8_t>> read_file_head(const std::filesystem::path& path, std::size_t n);

}  // namespace base
