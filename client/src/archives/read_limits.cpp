/*
 * Unpacks the wanted entries of a ZIP into a staging folder within given limits, and decodes entry
 * names to UTF-8. unpack_zip_with goes over the archive twice: first it checks the name and link
 * status of every entry, then it writes the files. The first problem ends the call with an error
 * instead of a partial list. The caller's running_total is passed along for each file copied, so
 * it spans entries and, if the caller reuses it, archives.
 */
#include "client/src/archives/read_limits.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/src/utf8.hpp"
#include "client/src/archives/forscore_sniffer.hpp"

namespace client::archives {

std::string entry_name_text(zip_t* archive, zip_uint64_t index) {
  // The raw bytes: the name is decoded here rather than by the ZIP library's guess.
  const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
  if (!raw) return {};
  std::string_view bytes(raw);
  if (base::utf8_valid(bytes)) return std::string(bytes);
  // Code page 437: ASCII below 0x80, then these characters.
  static const char16_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
      0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
      0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
      0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
      0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
      0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
      0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
      0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
      0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  std::string out;
  // The byte must be unsigned here, or values from 0x80 up could turn into negative indexes.
  for (unsigned char c : bytes) {
    char32_t cp = c < 0x80 ? c : kHigh[c - 0x80];
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      // Code points are written as UTF-8 by hand. 0x00C7 becomes 0xC3 0x87: the upper bits, 3, go
      // into the first byte and the lower six, 7, into the second. Table values are 16 bits wide,
      // so three bytes are enough.
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

Capped<std::vector<UnpackedEntry>> unpack_zip_with(const std::filesystem::path& zip_path,
                                                   const std::filesystem::path& staging, const ForscoreLimits& limits,
                                                   uint64_t& running_total) {
  using K = ForscoreImportError::Kind;
  auto fail = [](K k, std::string text) { return Capped<std::vector<UnpackedEntry>>{std::nullopt, ForscoreImportError{k, std::move(text)}}; };
  {
    // Opening the file once beforehand separates an unreadable path, reported as Io with the
    // system's message, from a file that zip_open rejects, reported as Decompress.
    int fd = ::open(zip_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(K::Io, std::error_code(errno, std::generic_category()).message());
    ::close(fd);
  }
  int code = 0;
  zip_t* z = zip_open(zip_path.c_str(), ZIP_RDONLY, &code);
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return fail(K::Decompress, text);
  }
  // Discards the archive on every way out below. Each entry's File is destroyed at the end of its
  // loop turn, so entries are closed before the archive.
  struct Close {
    zip_t* z;
    ~Close() { zip_discard(z); }
  } closer{z};
  const zip_int64_t n = zip_get_num_entries(z, 0);
  std::vector<std::string> names;
  // All names are checked before anything is written: a bad name in the last entry refuses the ZIP
  // while staging is still untouched.
  for (zip_int64_t i = 0; i < n; ++i) {
    names.push_back(entry_name_text(z, zip_uint64_t(i)));
    if (auto bad = validate_entry_name(names.back())) return {std::nullopt, *bad};
    if (is_link_entry(z, zip_uint64_t(i))) return fail(K::EntryOutsideFolder, names.back());
  }
  std::vector<UnpackedEntry> out;
  for (zip_int64_t i = 0; i < n; ++i) {
    const std::string& name = names[size_t(i)];
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0) return fail(K::Decompress, zip_strerror(z));
    struct File {
      zip_file_t* f;
      ~File() {
        if (f) zip_fclose(f);
      }
    } entry{zip_fopen_index(z, zip_uint64_t(i), 0)};
    // This comes before the filters, so an entry that cannot be opened fails the whole ZIP even if
    // its kind would be skipped.
    if (!entry.f) return fail(K::Decompress, zip_strerror(z));
    if (name.ends_with("/") || name.ends_with("\\") || is_junk_entry(name)) continue;
    const std::string ext = ext_of(name);
    if (ext != "pdf" && ext != "4sc" && ext != "csv" && ext != "xml") continue;
    // An entry that declares too large a size is refused before its file is created. The declared
    // size may be absent, so copy_capped receives the limits as well.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limits.max_entry_bytes) return fail(K::EntryTooLarge, name);
    // An absolute name would replace staging in this join instead of extending it, so the name
    // check of the first pass must stay ahead of this line.
    const std::filesystem::path dest = staging / name;
    std::error_code ec;
    std::filesystem::create_directories(dest.parent_path(), ec);
    if (ec) return fail(K::Io, ec.message());
    int fd = shared::library::create_exclusive(dest.c_str());
    if (fd < 0) return fail(K::Io, std::error_code(errno, std::generic_category()).message());
    auto copied = copy_capped(
        zip_entry_reader(entry.f),
        [fd](std::span<const uint8_t> b, std::string& error) {
          size_t done = 0;
          // write may take fewer bytes than offered or be interrupted by a signal, so it is
          // repeated until the block is out.
          while (done < b.size()) {
            ssize_t w = ::write(fd, b.data() + done, b.size() - done);
            if (w < 0) {
              if (errno == EINTR) continue;
              error = std::error_code(errno, std::generic_category()).message();
              return false;
            }
            done += size_t(w);
          }
          return true;
        },
        (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0, limits, running_total, name);
    ::close(fd);
    if (!copied) return {std::nullopt, copied.error};
    out.push_back(UnpackedEntry{name, dest, *copied.value});
  }
  return {std::move(out), std::nullopt};
}

}  // namespace client::archives
