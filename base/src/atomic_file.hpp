#pragma once
// Atomic file replacement: the new content goes into a temporary file created exclusively next to
// the target, is flushed to disk, and a rename puts it in place of the target. Readers see either
// the old file or the whole new one; on any failure the target is untouched and the temporary
// file is removed.
//
// The temporary file is the target's name followed by the suffix ("score.zorv.part"); when that
// name is taken (another writer at work) a random part is added before the suffix
// ("score.zorv.3f09c1d2a4b7.part"). A save holds a lock on its temporary while it runs; the
// temporaries of saves that were killed hold none and the next save of the file removes them.
//
// A target that is a symbolic link stays one: the file it points to is replaced, when the link
// and that file are the user's own; a link of another user's, or one that ends at another user's
// file, is refused with a sentence naming the target, and nothing is written.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/result.hpp"

namespace base {

struct AtomicWriteOptions {
  std::string temp_suffix = ".tmp";
  // Each file and its folder are flushed to disk before the call returns. A caller writing many
  // files at once (an archive's entries) may leave that out and flush them all in one go with
  // sync_file_system once the last is written.
  bool sync_each = true;
  // Where given, a failed save puts here the system's own text of the error it met ("No such file
  // or directory"); it stays empty for a failure of the writer's own.
  std::string* system_error = nullptr;
};

// Flushes to disk everything written to the file system that holds `path`.
Result<void> sync_file_system(const std::filesystem::path& path);
// Flushes one file written without `sync_each`, and the folder that names it, to disk.
Result<void> sync_file_and_folder(const std::filesystem::path& path);

// The open temporary file, handed to a streaming writer. Writes are buffered (64 KiB), so many
// small writes cost few system calls; everything is on disk before the rename.
class AtomicSink {
 public:
  AtomicSink(const AtomicSink&) = delete;
  AtomicSink& operator=(const AtomicSink&) = delete;

  // Takes all the bytes; the error names the target file. After a failure every later write
  // fails the same way.
  Result<void> write(std::span<const std::uint8_t> bytes);
  Result<void> write(std::string_view bytes);
  std::uint64_t bytes_written() const { return written_; }
  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temp_path() const { return temp_; }

 private:
  friend Result<void> write_file_atomic_with(const std::filesystem::path&,
                                             const std::function<Result<void>(AtomicSink&)>&,
                                             const AtomicWriteOptions&);
  AtomicSink(int fd, std::filesystem::path target, std::filesystem::path temp)
      : fd_(fd), target_(std::move(target)), temp_(std::move(temp)) {}
  Result<void> flush();
  Result<void> write_out(const std::uint8_t* p, std::size_t n);

  int fd_;
  std::uint64_t written_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::string failure_;  // the first write error, if any
  std::string system_failure_;  // the system's text of it
  std::filesystem::path target_, temp_;
};

Result<void> write_file_atomic(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                               const AtomicWriteOptions& options = {});
Result<void> write_file_atomic(const std::filesystem::path& target, std::string_view bytes,
                               const AtomicWriteOptions& options = {});

// Streams the content through `writer` (no copy of it in memory). An error from the writer is
// returned as it stands, after the temporary file is removed.
Result<void> write_file_atomic_with(const std::filesystem::path& target,
                                    const std::function<Result<void>(AtomicSink&)>& writer,
                                    const AtomicWriteOptions& options = {});

// Keeping a file that could not be read out of the way of the next save: the first free name of
// "<file>.unreadable-<secs>", "<file>.unreadable-<secs>-2", ... beside it (a dangling link counts
// as taken).
std::filesystem::path unreadable_name(const std::filesystem::path& file, std::uint64_t unix_secs);
// Renames the file to such a name, never over another file; gives the name it now has, or a
// sentence saying why it stays where it is.
Result<std::filesystem::path> set_aside(const std::filesystem::path& file, std::uint64_t unix_secs);

}  // namespace base
