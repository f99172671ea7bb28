#pragma once
// Bounded reading of archive entries. Archives come from outside: every entry name is checked
// before anything is written, and every decompressed stream is cut off once one entry, or all
// entries of one job together, produce more than the caps allow, or an entry expands too far
// beyond its compressed size. The caps are tested after every 64 KiB chunk, so a stream that
// breaks one stops within a chunk of it.
#include <zip.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shared::library {

// The caps of one job; the running total is a counter owned by the caller and shared by every
// read of that job.
struct ForscoreLimits {
  uint64_t max_entry_bytes = 262'144'000;    // 250 MiB for one entry
  uint64_t max_total_bytes = 2'147'483'648;  // 2 GiB for the whole job
  uint64_t max_ratio = 100;                  // output bytes per compressed byte
  uint64_t ratio_floor = 65'536;             // entries up to this size are not ratio-tested
  bool operator==(const ForscoreLimits&) const = default;
};

// The errors of bounded reading and of the forScore import; `message()` is the sentence the
// user sees.
struct ForscoreImportError {
  enum class Kind : uint8_t {
    EntryOutsideFolder,
    EntryTooLarge,
    NotForscore,
    Decompress,
    Container,
    UnexpectedLayout,
    NoPdf,
    Io
  };
  Kind kind = Kind::Io;
  std::string text;  // the entry name, the reason, or the system's sentence
  std::string message() const;
  bool operator==(const ForscoreImportError&) const = default;
};

template <class T>
struct Capped {
  std::optional<T> value;
  std::optional<ForscoreImportError> error;
  explicit operator bool() const { return value.has_value(); }
};

// Empty, absolute ("/..."), a backslash, a control character (below U+0020, U+007F to U+009F), a
// drive letter ("C:"), or a ".." part: refused with EntryOutsideFolder carrying the whole name.
std::optional<ForscoreImportError> validate_entry_name(std::string_view name);

// Whether the entry is a symbolic link by the Unix mode in its external attributes. Links are
// never created: an archive's link could point anywhere.
bool is_link_entry(zip_t* archive, zip_uint64_t index);

// The cap test after a chunk: `entry` bytes of this entry so far, `total` the running total
// including the chunk, `compressed` the entry's compressed size (0 counts as 1).
bool exceeds_caps(uint64_t entry, uint64_t total, uint64_t compressed, const ForscoreLimits& limits);

// A source of bytes: returns the count read (0 at the end) or a negative number with `error` set.
using ChunkReader = std::function<int64_t(std::span<uint8_t> into, std::string& error)>;
// A sink: false with `error` set when the write failed.
using ChunkWriter = std::function<bool(std::span<const uint8_t> bytes, std::string& error)>;

// Copies in 64 KiB chunks under the caps; the number of bytes copied.
Capped<uint64_t> copy_capped(const ChunkReader& reader, const ChunkWriter& writer, uint64_t compressed,
                             const ForscoreLimits& limits, uint64_t& running_total, std::string_view name);
// `expected`: the size the source says it has, if any; room for it is made at once, as far as
// the caps would let the source grow.
Capped<std::vector<uint8_t>> read_capped(const ChunkReader& reader, uint64_t compressed, const ForscoreLimits& limits,
                                         uint64_t& running_total, std::string_view name, uint64_t expected = 0);

// A reader over an open ZIP entry.
ChunkReader zip_entry_reader(zip_file_t* file);

// Creates `path` for writing only when nothing (not even a link) is there; -1 with errno set
// otherwise.
int create_exclusive(const char* path);

}  // namespace shared::library
