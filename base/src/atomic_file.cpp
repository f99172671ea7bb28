#include "base/src/atomic_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <system_error>

#include <fmt/format.h>

namespace base {
namespace fs = std::filesystem;
namespace {

std::string error_text(int e) { return std::error_code(e, std::generic_category()).message(); }

std::string random_hex(std::size_t nbytes) {
  std::uint8_t b[16] = {};
  if (nbytes > sizeof b) nbytes = sizeof b;
  std::size_t done = 0;
  while (done < nbytes) {
    const ssize_t got = getrandom(b + done, nbytes - done, GRND_NONBLOCK);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;  // the name only has to differ from the taken one; the exclusive create checks it
    }
    done += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < nbytes; ++i) {
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0xf];
  }
  if (done < nbytes) out += fmt::format("{:x}", static_cast<unsigned long>(getpid()));
  return out;
}

// Creates the temporary file exclusively and holds a lock on it for as long as the save runs, so
// that a later save can tell the temporary of a writer at work from one a killed save left
// behind (the lock goes with the process). Returns its descriptor or -1 with `error` set.
int create_temp(const fs::path& dir, const std::string& name, const std::string& suffix, fs::path& temp, int& error) {
  // A target whose name is near the folder's limit gets a temporary of a shortened name.
  std::string base_name = name;
  for (int attempt = 0; attempt < 32; ++attempt) {
    const std::string candidate = attempt == 0 ? base_name + suffix : base_name + "." + random_hex(6) + suffix;
    temp = dir / candidate;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = errno;
      if (error == ENAMETOOLONG && base_name.size() > 16) {
        base_name.resize(std::max<std::size_t>(16, base_name.size() / 2));
        continue;
      }
      if (error != EEXIST && error != EINTR) return -1;
      continue;
    }
    // Another save may have taken this new file for a leftover between its creation and the
    // lock and removed it: then it is no longer linked and another name is tried.
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
    ::close(fd);
    error = EEXIST;
  }
  return -1;
}

// Whether `file` is a temporary name of a save of `name`: the name and the suffix, with or without
// a random part of hexadecimal digits between them.
bool is_temp_name(const std::string& file, const std::string& name, const std::string& suffix) {
  if (file.size() < name.size() + suffix.size() || !file.starts_with(name) || !file.ends_with(suffix)) return false;
  const std::string_view middle = std::string_view(file).substr(name.size(), file.size() - name.size() - suffix.size());
  if (middle.empty()) return true;
  if (middle.size() < 2 || middle[0] != '.') return false;
  for (char c : middle.substr(1))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Removes the temporaries that saves of this file killed before their end left behind: regular
// files of a temporary name that nobody holds the lock of.
void remove_left_temporaries(const fs::path& dir, const std::string& name, const std::string& suffix) {
  if (suffix.empty()) return;  // the target's own name would look like a temporary
  std::error_code ec;
  // A save takes the plain temporary name whenever it is free, so a killed save leaves that one
  // behind; a random name is used only while another save of the same file holds the plain one.
  // Only then is the folder listed: saving many files into one folder stays linear in their
  // number, where listing the folder for each would make it quadratic.
  if (!fs::exists(fs::symlink_status(dir / (name + suffix), ec))) return;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (!is_temp_name(file, name, suffix)) continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat now {};
      // Still the same file under that name (not replaced since it was opened).
      if (::lstat(it->path().c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev)
        ::unlink(it->path().c_str());
    }
    ::close(fd);
  }
}

// The file a save of `target` replaces: the target itself, or the file a symbolic link at the
// target points to (through a chain of links), so that the link stays. A link is followed only
// when it is the user's own and so is the file it ends at: in a folder others may write to (a
// shared one with the sticky bit, say), a link someone else planted at the target would have the
// save replace whichever of the user's files it names, keeping that file's mode. The owners are
// read without following the link being looked at.
Result<fs::path> replaced_file(const fs::path& target) {
  const uid_t me = ::geteuid();
  fs::path p = target;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    // Nothing there (a new file) or nothing that can be looked at: the save itself says why.
    if (::fstatat(AT_FDCWD, p.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return p;
    if (!S_ISLNK(st.st_mode)) {
      if (hop > 0 && st.st_uid != me)
        return err(
            fmt::format("Could not write {}: the link there points to a file of another user.", target.string()));
      return p;
    }
    if (st.st_uid != me)
      return err(fmt::format("Could not write {}: the link there belongs to another user.", target.string()));
    std::error_code ec;
    fs::path next = fs::read_symlink(p, ec);
    if (ec) return p;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return p;
}

void sync_directory(const fs::path& dir) {
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  ::fsync(dfd);  // some file systems refuse this; the rename has happened either way
  ::close(dfd);
}

}  // namespace

constexpr std::size_t kSinkBuffer = 64 * 1024;
// Writing back to disk starts for every whole region of this size as soon as it is written, so
// that a large file is mostly on disk by the time the save waits for it (the fsync before the
// rename still waits for all of it).
constexpr off_t kWritebackRegion = off_t(8) << 20;

Result<void> AtomicSink::write_out(const std::uint8_t* p, std::size_t left) {
  const off_t start = ::lseek(fd_, 0, SEEK_CUR);
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      system_failure_ = error_text(errno);
      failure_ = fmt::format("Could not write {}: {}.", target_.string(), system_failure_);
      return err(failure_);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  const off_t end = ::lseek(fd_, 0, SEEK_CUR);
  if (start >= 0 && end / kWritebackRegion > start / kWritebackRegion) {
    const off_t from = start / kWritebackRegion * kWritebackRegion;
    // Only a hint: where it is refused, the fsync does all the work.
    (void)::sync_file_range(fd_, from, end / kWritebackRegion * kWritebackRegion - from, SYNC_FILE_RANGE_WRITE);
  }
  return ok();
}

Result<void> AtomicSink::flush() {
  if (!failure_.empty()) return err(failure_);
  if (buffer_.empty()) return ok();
  auto r = write_out(buffer_.data(), buffer_.size());
  buffer_.clear();
  return r;
}

Result<void> AtomicSink::write(std::span<const std::uint8_t> bytes) {
  if (!failure_.empty()) return err(failure_);
  if (buffer_.size() + bytes.size() > kSinkBuffer) {
    TESSALINE_TRY_VOID(flush());
  }
  if (bytes.size() >= kSinkBuffer) {
    TESSALINE_TRY_VOID(write_out(bytes.data(), bytes.size()));
  } else {
    if (buffer_.capacity() < kSinkBuffer) buffer_.reserve(kSinkBuffer);
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  }
  written_ += bytes.size();
  return ok();
}

Result<void> AtomicSink::write(std::string_view bytes) {
  return write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Result<void> write_file_atomic_with(const fs::path& target, const std::function<Result<void>(AtomicSink&)>& writer,
                                    const AtomicWriteOptions& options) {
  if (const std::string given = target.filename().string(); given.empty() || given == "." || given == "..") {
    return err(fmt::format("Could not write {}: the path does not name a file.", target.string()));
  }
  auto replaced = replaced_file(target);
  if (!replaced) return err(replaced.error());
  const fs::path file = std::move(*replaced);
  const std::string name = file.filename().string();
  if (name.empty() || name == "." || name == "..") {
    return err(fmt::format("Could not write {}: the link does not point to a file.", target.string()));
  }
  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  remove_left_temporaries(dir, name, options.temp_suffix);

  fs::path temp;
  int error = 0;
  const int fd = create_temp(dir, name, options.temp_suffix, temp, error);
  // The system's text of an error a step met, kept for a caller that asked for it.
  const auto system_failed = [&](int e) {
    if (options.system_error) *options.system_error = error_text(e);
    return error_text(e);
  };
  if (fd < 0) {
    return err(fmt::format("Could not create a temporary file next to {}: {}.", target.string(), system_failed(error)));
  }
  // Keep the permissions of the file being replaced.
  struct stat st;
  if (::fstatat(AT_FDCWD, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
    ::fchmod(fd, st.st_mode & 07777);

  auto fail = [&](Result<void> r, bool close_fd) -> Result<void> {
    if (close_fd) ::close(fd);
    ::unlink(temp.c_str());
    return r;
  };

  AtomicSink sink(fd, target, temp);
  Result<void> written = ok();
  try {
    written = writer(sink);
  } catch (const std::exception& e) {
    std::string what = e.what();
    while (!what.empty() && what.back() == '.') what.pop_back();
    written = err(fmt::format("Could not write {}: {}.", target.string(), what));
  } catch (...) {
    written = err(fmt::format("Could not write {}.", target.string()));
  }
  const auto sink_failed = [&](Result<void> r) {
    if (options.system_error && !sink.system_failure_.empty()) *options.system_error = sink.system_failure_;
    return fail(std::move(r), true);
  };
  if (!written) return sink_failed(std::move(written));
  if (auto flushed = sink.flush(); !flushed) return sink_failed(std::move(flushed));

  if (options.sync_each && ::fsync(fd) != 0) {
    const int e = errno;
    return fail(err(fmt::format("Could not write {}: {}.", target.string(), system_failed(e))), true);
  }
  // The lock must outlast the temporary's name: between closing it and renaming it, another save
  // of the same file would take an unlocked temporary for a killed save's leftover and remove it.
  // A second descriptor of the same open file keeps the lock while the first reports its errors.
  const int held = ::dup(fd);
  if (::close(fd) != 0) {
    const int e = errno;
    if (held >= 0) ::close(held);
    return fail(err(fmt::format("Could not write {}: {}.", target.string(), system_failed(e))), false);
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int e = errno;
    if (held >= 0) ::close(held);
    return fail(err(fmt::format("Could not replace {}: {}.", target.string(), system_failed(e))), false);
  }
  if (held >= 0) ::close(held);
  if (options.sync_each) sync_directory(dir);
  return ok();
}

namespace {

// Opens `path` and hands its descriptor to a flush (`fsync`, `syncfs`); the error names the path.
Result<void> flush_through(const fs::path& path, int (*flush)(int)) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return err(fmt::format("Could not open {}: {}.", path.string(), error_text(errno)));
  const int r = flush(fd);
  const int e = errno;
  ::close(fd);
  if (r != 0) return err(fmt::format("Could not write {} to disk: {}.", path.string(), error_text(e)));
  return ok();
}

}  // namespace

Result<void> sync_file_system(const fs::path& path) { return flush_through(path, ::syncfs); }

Result<void> sync_file_and_folder(const fs::path& path) {
  if (auto flushed = flush_through(path, ::fsync); !flushed) return flushed;
  sync_directory(path.has_parent_path() ? path.parent_path() : fs::path("."));
  return ok();
}

Result<void> write_file_atomic(const fs::path& target, std::span<const std::uint8_t> bytes,
                               const AtomicWriteOptions& options) {
  return write_file_atomic_with(
      target, [&](AtomicSink& sink) { return sink.write(bytes); }, options);
}

Result<void> write_file_atomic(const fs::path& target, std::string_view bytes, const AtomicWriteOptions& options) {
  return write_file_atomic_with(
      target, [&](AtomicSink& sink) { return sink.write(bytes); }, options);
}

fs::path unreadable_name(const fs::path& file, std::uint64_t unix_secs) {
  std::error_code ec;
  fs::path candidate = file.string() + fmt::format(".unreadable-{}", unix_secs);
  for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n)
    candidate = file.string() + fmt::format(".unreadable-{}-{}", unix_secs, n);
  return candidate;
}

Result<fs::path> set_aside(const fs::path& file, std::uint64_t unix_secs) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path aside = unreadable_name(file, unix_secs);
    // A name taken between the look and the rename is looked for again, never replaced.
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno != EEXIST) return err(fmt::format("{} could not be renamed: {}", file.string(), error_text(errno)));
  }
  return err(fmt::format("{} could not be renamed: no free name beside it", file.string()));
}

}  // namespace base
