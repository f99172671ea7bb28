#include "base/src/file_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace base {

namespace {

// Reads until `want` bytes are in or the file ends; false on a read error.
bool read_up_to(int fd, std::vector<std::uint8_t>& out, std::size_t want) {
  std::size_t got = 0;
  out.resize(want);
  while (got < want) {
    const ssize_t n = ::read(fd, out.data() + got, want - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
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
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::vector<std::uint8_t> out;
  if (!read_up_to(fd.get(), out, std::size_t(st.st_size))) return std::nullopt;
  // A file that grew since it was sized is read to its end.
  std::vector<std::uint8_t> more;
  while (true) {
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

}  // namespace base
