/*
 * Reads files through raw descriptors, either whole at once or when first asked for. One loop,
 * read_up_to, does all the reading: without a position it moves the descriptor's offset, so
 * read_file_bytes can carry on where its sized read stopped; with one it uses pread, so read_at
 * and bytes() on a LateFileBytes do not disturb each other. SharedBytes stands on either a buffer
 * or such a late file, and its queries here avoid starting the read.
 */
#include "base/src/file_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "base/src/diag.hpp"
#include "base/src/shared_bytes.hpp"

namespace base {

namespace {

// Reads until `want` bytes are in or the file ends; false on a read error. From `at` on when
// given, leaving the descriptor's own offset where it was; else from that offset, moving it.
bool read_up_to(int fd, std::vector<std::uint8_t>& out, std::size_t want,
                std::optional<std::uint64_t> at = std::nullopt) {
  std::size_t got = 0;
  out.resize(want);
  // One call may return less than asked: if 10 bytes are wanted and 6 arrive, the next call asks
  // for 4 and stores them from index 6.
  while (got < want) {
    const ssize_t n = at ? ::pread(fd, out.data() + got, want - got, static_cast<off_t>(*at + got))
                         : ::read(fd, out.data() + got, want - got);
    if (n < 0) {
      // A signal came before any byte was read, so the same range is asked for again.
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
  // Cuts off the part the file did not fill. The error return above skips this, so after false the
  // buffer's size means nothing.
  out.resize(got);
  return true;
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path) {
  ReadOnlyFile fd(path);
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  // Only a regular file's st_size tells how many bytes there are to read.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::vector<std::uint8_t> out;
  if (!read_up_to(fd.get(), out, std::size_t(st.st_size))) return std::nullopt;
  // A file that grew since it was sized is read to its end.
  std::vector<std::uint8_t> more;
  while (true) {
    // If 100 bytes were sized and the file now has 70,000, the rounds here bring 65,536, then
    // 4,364, then none, which ends the loop.
    if (!read_up_to(fd.get(), more, 1 << 16)) return std::nullopt;
    if (more.empty()) break;
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> read_file_head(const std::filesystem::path& path, std::size_t n) {
  ReadOnlyFile fd(path);
  if (fd.get() < 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  if (!read_up_to(fd.get(), out, n)) return std::nullopt;
  return out;
}

std::shared_ptr<LateFileBytes> LateFileBytes::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::shared_ptr<LateFileBytes>(new LateFileBytes(fd, static_cast<std::uint64_t>(st.st_size)));
}

bool LateFileBytes::read_at(std::uint64_t at, std::size_t n, std::vector<std::uint8_t>& out) const {
  return read_up_to(fd_, out, n, at);
}

LateFileBytes::~LateFileBytes() { ::close(fd_); }

const std::shared_ptr<const std::vector<std::uint8_t>>& LateFileBytes::bytes() {
  std::call_once(once_, [this] {
    std::vector<std::uint8_t> out;
    bool ok = read_up_to(fd_, out, std::size_t(size_), 0);
    // A file that grew since it was opened is read to its end.
    std::vector<std::uint8_t> more;
    while (ok) {
      ok = read_up_to(fd_, more, 1 << 16, out.size());
      if (!ok || more.empty()) break;
      out.insert(out.end(), more.begin(), more.end());
    }
    if (!ok) {
      base::diag_err("file", std::string("a file opened could not be read: ") + std::strerror(errno));
      // Part of a file is never handed out. The once flag is spent all the same, so a failed read
      // is not tried again.
      out.clear();
    }
    bytes_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(out));
    // Set after bytes_, with release order, so a thread that sees read() return true also sees the
    // finished buffer.
    read_.store(true, std::memory_order_release);
  });
  return bytes_;
}

SharedBytes SharedBytes::of_file(std::shared_ptr<LateFileBytes> file) {
  SharedBytes out;
  out.late_ = std::move(file);
  return out;
}

bool SharedBytes::same_as(const SharedBytes& other) const {
  if (late_ && other.late_) return late_ == other.late_;
  if (!late_ && !other.late_) return held_ == other.held_;
  // A file and a buffer: the same once the file is read into that buffer.
  const SharedBytes& file = late_ ? *this : other;
  const SharedBytes& buffer = late_ ? other : *this;
  return file.ready() && file.shared() == buffer.held_;
}

bool SharedBytes::ready() const { return held_ != nullptr || (late_ && late_->read()); }

bool SharedBytes::empty() const {
  if (held_) return held_->empty();
  if (!late_) return true;
  // Before the read, the size taken at opening answers without loading the file.
  return late_->read() ? late_->bytes()->empty() : late_->size_at_open() == 0;
}

const LateFileBytes* SharedBytes::late_file() const { return late_ && !late_->read() ? late_.get() : nullptr; }

const std::shared_ptr<const SharedBytes::Bytes>& SharedBytes::late_bytes() const { return late_->bytes(); }

}  // namespace base
