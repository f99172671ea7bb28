#pragma once
// A whole file read into memory in one sized read: the size is asked first and the buffer made
// once, rather than grown byte by byte through a stream (several times slower on a scanned score
// of tens of megabytes).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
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

// A file held open whose bytes are read once, when first asked for. A large score's first page
// is drawn from the file itself (the reader seeks to what the page uses) before anything needs
// the whole of it. The bytes are those of the file opened: one renamed over or deleted meanwhile
// is still the one read.
class LateFileBytes {
 public:
  // None when the path cannot be opened or is not a regular file.
  static std::shared_ptr<LateFileBytes> open(const std::filesystem::path& path);
  ~LateFileBytes();
  LateFileBytes(const LateFileBytes&) = delete;
  LateFileBytes& operator=(const LateFileBytes&) = delete;

  // Open for this object's life; read it with `pread` (its offset is shared with every reader).
  int descriptor() const { return fd_; }
  std::uint64_t size_at_open() const { return size_; }
  // Up to `n` bytes from `at` into `out` (fewer where the file ends); false on a read error.
  bool read_at(std::uint64_t at, std::size_t n, std::vector<std::uint8_t>& out) const;
  bool read() const { return read_.load(std::memory_order_acquire); }
  // The whole file: the first caller reads it, any other meanwhile waits for that read. A file
  // that can no longer be read gives an empty buffer, said on standard error.
  const std::shared_ptr<const std::vector<std::uint8_t>>& bytes();

 private:
  LateFileBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  int fd_;
  std::uint64_t size_;
  std::once_flag once_;
  std::atomic<bool> read_{false};
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

}  // namespace base
