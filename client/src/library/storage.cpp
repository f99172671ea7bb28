/*
 * Reads and writes a user's library manifest so that a damaged file is not mistaken for a new
 * library. Loading tries the stream reader for large files, then a whole read, and on failure
 * moves the file aside and starts empty. Saving finds its path from the manifest's own user_key,
 * which is why loading sets that key on what it returns.
 */
#include "client/src/library/storage.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "base/src/atomic_file.hpp"
#include "base/src/utf8.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/manifest_stream.hpp"

namespace client::library {

namespace fs = std::filesystem;


LoadedManifest LibraryStorage::load(const std::string& user_key) const {
  fs::path path = manifest_path(user_key);
  // A large library is read as a stream: neither its text nor its whole parse is held, only the
  // records. A file that does not read that way is read again whole below, which words why.
  std::error_code size_error;
  // A missing file sets size_error and falls through to the open below, which tells missing from
  // unreadable.
  if (const auto size = fs::file_size(path, size_error); !size_error && size > kStreamedManifestBytes) {
    std::ifstream in(path, std::ios::binary);
    if (in)
      if (auto m = lib::read_manifest_stream(in)) {
        m->user_key = user_key;
        return {std::move(*m), std::nullopt};
      }
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::string reason;
  std::string text;
  if (fd < 0) {
    // ENOTDIR means a parent in the path is not a folder, so no manifest can exist there either.
    if (errno == ENOENT || errno == ENOTDIR) return {lib::UserLibraryManifest::new_(user_key), std::nullopt};
    reason = std::strerror(errno);
  } else {
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      // Text read before the error is dropped: a non-empty reason skips the parsing below.
      if (n < 0) {
        reason = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      text.append(buf, size_t(n));
    }
    ::close(fd);
    if (reason.empty()) {
      if (!base::utf8_valid(text)) {
        reason = "it is not UTF-8 text";
      } else {
        auto m = lib::read_manifest_text(text);
        if (m) {
          m->user_key = user_key;
          return {std::move(*m), std::nullopt};
        }
        reason = m.error();
      }
    }
  }
  // Moved before the empty manifest is returned, since a later save writes to this same path. If
  // the move fails, keep_file is set; save sees only the manifest, so its caller has to heed that
  // flag.
  auto kept = base::set_aside(path, lib::unix_now());
  std::string line = fmt::format("library {} unreadable ({}); kept as {}", path.string(), reason,
                                 kept ? kept->string() : kept.error());
  std::fprintf(stderr, "%s\n", line.c_str());
  std::string problem =
      !kept ? fmt::format(
                  "Your library file {} could not be read ({}) and could not be set aside: {}. Tessaline "
                  "started an empty library and will not save over that file until it is moved.",
                  path.string(), reason, kept.error())
            : fmt::format("Your library file could not be read ({}). It was kept as {} and an empty library was started.",
                          reason, kept->string());
  return {lib::UserLibraryManifest::new_(user_key), problem, !kept};
}

base::Result<void> LibraryStorage::save(const lib::UserLibraryManifest& manifest) const {
  fs::path path = manifest_path(manifest.user_key);
  if (!path.has_parent_path()) return base::err("library path has no folder");
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return base::err(fmt::format("{}: {}", path.parent_path().string(), ec.message()));
  // The text is complete before the file is touched, so a manifest that cannot be written out
  // leaves the old file as it was.
  auto text = lib::write_manifest(manifest, true);
  if (!text) return base::err(text.error());
  return base::write_file_atomic(path, std::string_view(*text));
}

}  // namespace client::library
