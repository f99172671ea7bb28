/*
 * Checks the names of archive entries, pumps their decompressed bytes through one capped loop, and
 * creates output files without replacing anything. Both the copying and the in-memory read go
 * through that loop, which adds each chunk to the entry's count and to the caller's job total
 * before testing the caps. Failures come back as error values whose kind selects the user's
 * sentence.
 */
#include "shared/src/library/read_limits.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <algorithm>

namespace shared::library {

std::string ForscoreImportError::message() const {
  switch (kind) {
    case Kind::EntryOutsideFolder: return fmt::format("refused an archive entry outside the import folder: {}", text);
    case Kind::EntryTooLarge: return fmt::format("refused an entry that expands too far: {}", text);
    case Kind::NotForscore: return fmt::format("not a forScore file ({})", text);
    case Kind::Decompress: return fmt::format("could not decompress: {}", text);
    case Kind::Container: return fmt::format("could not read the forScore container: {}", text);
    case Kind::UnexpectedLayout: return "the forScore container has an unexpected layout";
    case Kind::NoPdf: return "the forScore container holds no PDF";
    case Kind::Io: return text;
  }
  // Reached only if `kind` holds a value outside the enumerators.
  return text;
}

std::optional<ForscoreImportError> validate_entry_name(std::string_view name) {
  auto refuse = [&] { return ForscoreImportError{ForscoreImportError::Kind::EntryOutsideFolder, std::string(name)}; };
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return refuse();
  // The letter and colon are refused whatever follows, so a relative name such as "a:b.pdf" fails
  // too.
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
    return refuse();
  for (size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7f) return refuse();
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (c == 0xc2 && i + 1 < name.size()) {
      auto d = static_cast<unsigned char>(name[i + 1]);
      if (d >= 0x80 && d <= 0x9f) return refuse();
    }
  }
  // Compares whole parts between slashes: "notes/.." is refused, "a..b" passes. With a trailing
  // slash `start` equals the size, where substr still validly yields an empty part.
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return refuse();
    start = end + 1;
  }
  return std::nullopt;
}

bool exceeds_caps(uint64_t entry, uint64_t total, uint64_t compressed, const ForscoreLimits& limits) {
  if (entry > limits.max_entry_bytes || total > limits.max_total_bytes) return true;
  // With the default limits, 1,000 compressed bytes may give 100,000 bytes but not 100,001; 100
  // compressed bytes may still give 65,536, because of the floor. The division guards the product
  // against overflow: a product beyond 64 bits could not be exceeded by `entry` anyway.
  uint64_t z = compressed == 0 ? 1 : compressed;
  if (entry > limits.ratio_floor && limits.max_ratio != 0 && z <= UINT64_MAX / limits.max_ratio &&
      entry > z * limits.max_ratio)
    return true;
  // A ratio of zero allows no entry to grow past the floor.
  if (entry > limits.ratio_floor && limits.max_ratio == 0) return true;
  return false;
}

namespace {

constexpr size_t kCappedChunk = 65'536;

// `total` is not wound back on failure, so the bytes of a failed entry still count against the
// job.
template <class Sink>
Capped<uint64_t> pump_capped(const ChunkReader& reader, Sink&& sink, uint64_t compressed, const ForscoreLimits& limits,
                      uint64_t& total, std::string_view name) {
  std::vector<uint8_t> chunk(kCappedChunk, 0);
  uint64_t entry = 0;
  for (;;) {
    std::string error;
    // The reader must not return more than the chunk's size, since the count is used as the length
    // of the span given to the sink.
    int64_t n = reader(chunk, error);
    if (n < 0) return {std::nullopt, ForscoreImportError{ForscoreImportError::Kind::Decompress,
                                                         fmt::format("{}: {}", name, error)}};
    if (n == 0) break;
    entry += uint64_t(n);
    total += uint64_t(n);
    // Tested before the sink runs, so the chunk that breaks a cap is not passed on. Earlier chunks
    // already were, so a failed copy can leave partial output with the writer.
    if (exceeds_caps(entry, total, compressed, limits))
      return {std::nullopt, ForscoreImportError{ForscoreImportError::Kind::EntryTooLarge, std::string(name)}};
    if (!sink(std::span<const uint8_t>(chunk.data(), size_t(n)), error))
      return {std::nullopt, ForscoreImportError{ForscoreImportError::Kind::Io, error}};
  }
  return {entry, std::nullopt};
}

}  // namespace

Capped<uint64_t> copy_capped(const ChunkReader& reader, const ChunkWriter& writer, uint64_t compressed,
                             const ForscoreLimits& limits, uint64_t& running_total, std::string_view name) {
  return pump_capped(reader, writer, compressed, limits, running_total, name);
}

Capped<std::vector<uint8_t>> read_capped(const ChunkReader& reader, uint64_t compressed, const ForscoreLimits& limits,
                                         uint64_t& running_total, std::string_view name, uint64_t expected) {
  std::vector<uint8_t> out;
  // A stated size is not trusted further than the caps: no more than an entry may hold, nor
  // more than its compressed bytes may expand to.
  const uint64_t z = compressed == 0 ? 1 : compressed;
  // Limits only the reservation: 1,000 compressed bytes with a stated size of 1,000,000,000
  // reserve 100,000 under the default limits. If the product would overflow, the floor is used and
  // the vector grows as data arrives.
  const uint64_t expandable =
      limits.max_ratio != 0 && z <= UINT64_MAX / limits.max_ratio ? std::max(limits.ratio_floor, z * limits.max_ratio)
                                                                  : limits.ratio_floor;
  out.reserve(static_cast<std::size_t>(std::min({expected, limits.max_entry_bytes, expandable})));
  auto r = pump_capped(
      reader,
      [&](std::span<const uint8_t> b, std::string&) {
        out.insert(out.end(), b.begin(), b.end());
        return true;
      },
      compressed, limits, running_total, name);
  if (!r) return {std::nullopt, r.error};
  return {std::move(out), std::nullopt};
}

// The reader keeps the bare pointer and does not close it, so the entry must stay open as long as
// the reader is used.
ChunkReader zip_entry_reader(zip_file_t* file) {
  return [file](std::span<uint8_t> into, std::string& error) -> int64_t {
    zip_int64_t n = zip_fread(file, into.data(), into.size());
    if (n < 0) error = zip_file_strerror(file);
    return n;
  };
}

bool is_link_entry(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
  if (system != ZIP_OPSYS_UNIX && system != ZIP_OPSYS_OS_X) return false;
  // The Unix mode sits in the upper 16 bits: 0xA1FF0000 shifts down to octal 120777, a symbolic
  // link.
  return S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

int create_exclusive(const char* path) {
  // O_CREAT with O_EXCL makes the check and the creation one step, so no other process can slip a
  // file in between. The caller owns the descriptor and must close it.
  return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

}  // namespace shared::library
