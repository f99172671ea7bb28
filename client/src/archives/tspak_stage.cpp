// Staging a library archive's files for import: the scores written under their SHA-256 beside
// the ones kept, and the annotations applied to their sidecars. Apart from reading and previewing
// the archive (tspak.cpp).
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include <fmt/format.h>

#include "base/src/ascii.hpp"
#include "base/src/atomic_file.hpp"
#include "client/src/archives/tspak.hpp"
#include "client/src/archives/tspak_zip.hpp"
#include "client/src/archives/zip_writer.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/staged_files.hpp"

namespace client::archives {

namespace fs = std::filesystem;

// ---- import ---------------------------------------------------------------------------------

std::string_view policy_label(ConflictPolicy policy) {
  return policy == ConflictPolicy::KeepMine ? "Keep mine" : "Take the archive's";
}

std::map<std::string, ExistingScore> existing_scores(const lib::UserLibraryManifest& manifest) {
  std::map<std::string, ExistingScore> out;
  for (const auto& s : manifest.scores)
    if (!s.sha256_hash.empty()) out.try_emplace(s.sha256_hash, ExistingScore{s.file_path, s.missing});
  return out;
}

namespace {

// A file being written, with the SHA-256 and the ZIP CRC-32 of exactly the bytes written.
class HashingWriter {
 public:
  explicit HashingWriter(int fd) : fd_(fd), ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr); }
  ~HashingWriter() { EVP_MD_CTX_free(ctx_); }
  HashingWriter(const HashingWriter&) = delete;
  HashingWriter& operator=(const HashingWriter&) = delete;
  bool write(std::span<const uint8_t> b, std::string& error) {
    // Both sums while the chunk is still in the cache.
    EVP_DigestUpdate(ctx_, b.data(), b.size());
    crc_ = zip_crc32(crc_, b);
    size_t done = 0;
    while (done < b.size()) {
      const ssize_t n = ::write(fd_, b.data() + done, b.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = system_text(errno);
        return false;
      }
      done += size_t(n);
    }
    return true;
  }
  std::string hex() {
    std::array<uint8_t, 32> d{};
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx_, d.data(), &len);
    return lib::hex(d);
  }
  uint32_t crc() const { return crc_; }

 private:
  int fd_;
  EVP_MD_CTX* ctx_;
  uint32_t crc_ = 0;
};

// The bytes of a stored (uncompressed) entry, read as two ranges, all but the last byte and then
// the last: the ZIP library checks the CRC-32 of an entry read whole, with a table far slower
// than the check the writer makes while it hashes, and leaves a part of an entry unchecked. The
// caller compares the writer's CRC with the entry's.
class StoredEntryReader {
 public:
  StoredEntryReader(zip_t* z, zip_uint64_t index, uint64_t size) : z_(z), index_(index), size_(size) {}
  StoredEntryReader(const StoredEntryReader&) = delete;
  StoredEntryReader& operator=(const StoredEntryReader&) = delete;
  ~StoredEntryReader() { close(); }
  int64_t read(std::span<uint8_t> into, std::string& error) {
    while (piece_ < 2) {
      if (!source_) {
        const uint64_t start = piece_ == 0 ? 0 : size_ - 1;
        const uint64_t length = piece_ == 0 ? size_ - 1 : 1;
        source_ = zip_source_zip(z_, z_, index_, 0, start, zip_int64_t(length));
        if (!source_ || zip_source_open(source_) < 0) {
          error = source_ ? zip_error_strerror(zip_source_error(source_)) : zip_strerror(z_);
          if (source_) zip_source_free(source_);
          source_ = nullptr;
          return -1;
        }
      }
      const zip_int64_t n = zip_source_read(source_, into.data(), into.size());
      if (n < 0) {
        error = zip_error_strerror(zip_source_error(source_));
        return -1;
      }
      if (n > 0) return n;
      close();
      ++piece_;
    }
    return 0;
  }

 private:
  void close() {
    if (!source_) return;
    zip_source_close(source_);
    zip_source_free(source_);
    source_ = nullptr;
  }
  zip_t* z_;
  zip_uint64_t index_;
  uint64_t size_;
  int piece_ = 0;
  zip_source_t* source_ = nullptr;
};

struct Stager {
  const OpenTspak& open;
  const std::set<std::string>& names;
  const fs::path& staging;
  const std::optional<fs::path>& sidecar_folder;
  const Transcode& transcode;
  const ForscoreLimits& limits;
  uint64_t& total;
  StagedTspak& out;
  lib::WrittenFiles& written;
  lib::NameIndex taken_names{};

  // Places the PDF of `h`; an error ends staging, false means skipped.
  TspakResult<bool> stage_pdf(const lib::ScoreRecord& r, const std::string& h) {
    std::string entry = score_entry_for(r, h);
    if (!lib::is_digest_text(h) || !names.count(entry)) {
      ++out.pdfs_skipped;
      return false;
    }
    std::string last = r.file_name();
    std::string target = safe_score_name(r, last.empty() ? r.title : last);
    zip_t* z = open.archive->z;
    auto at = locate(z, entry);
    if (auto* e = std::get_if<TspakError>(&at)) return *e;
    auto index = *std::get<0>(at);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0) return TspakError{TspakError::Kind::Damaged, zip_strerror(z)};
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limits.max_entry_bytes)
      return TspakError{TspakError::Kind::EntryTooLarge, entry};
    const bool stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE &&
                        (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_CRC) && st.size >= 2;
    EntryFile f{stored ? nullptr : zip_fopen_index(z, index, 0)};
    if (!stored && !f.f) return TspakError{TspakError::Kind::Damaged, zip_strerror(z)};
    std::optional<StoredEntryReader> raw;
    if (stored) raw.emplace(z, index, st.size);
    std::error_code ec;
    if (!written.create_folders(staging, ec))
      return TspakError{TspakError::Kind::Io, fmt::format("{}: {}", staging.string(), ec.message())};
    fs::path temp = staging / fmt::format(".{}.part", h);
    fs::remove(temp, ec);  // left by a staging that was stopped; a link there is removed, not followed
    const int fd = lib::create_exclusive(temp.c_str());
    if (fd < 0) return TspakError{TspakError::Kind::Io, fmt::format("{}: {}", temp.string(), system_text(errno))};
    written.wrote(temp);  // gone after the rename; taken away if anything throws before it
    HashingWriter writer(fd);
    uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    ChunkReader reader = raw ? ChunkReader([&](std::span<uint8_t> into, std::string& e) { return raw->read(into, e); })
                             : zip_entry_reader(f.f);
    auto copied = copy_capped(
        reader, [&](std::span<const uint8_t> b, std::string& e) { return writer.write(b, e); }, compressed, limits,
        total, entry);
    const int close_error = ::close(fd) == 0 ? 0 : errno;
    if (copied && raw && writer.crc() != st.crc) {
      zip_error_t crc_error;
      zip_error_init_with_code(&crc_error, ZIP_ER_CRC);
      copied.value.reset();
      copied.error = ForscoreImportError{ForscoreImportError::Kind::Decompress,
                                         fmt::format("{}: {}", entry, zip_error_strerror(&crc_error))};
      zip_error_fini(&crc_error);
    }
    if (!copied || close_error) {
      fs::remove(temp, ec);
      if (!copied) return TspakError::from(*copied.error);
      return TspakError{TspakError::Kind::Io, fmt::format("{}: {}", temp.string(), system_text(close_error))};
    }
    if (writer.hex() != h) {
      fs::remove(temp, ec);
      ++out.pdfs_skipped;
      return false;
    }
    std::string stem = target, ext = "pdf";
    if (auto dot = target.rfind('.'); dot != std::string::npos) {
      stem = target.substr(0, dot);
      ext = target.substr(dot + 1);
    }
    auto slot = taken_names.place(staging, target, stem, "." + ext, h);
    if (slot.same_content) {
      fs::remove(temp, ec);
    } else {
      fs::rename(temp, slot.path, ec);
      if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return TspakError{TspakError::Kind::Io, fmt::format("{}: {}", slot.path.string(), ec.message())};
      }
      written.wrote(slot.path);
      taken_names.taken(staging, target, h);
    }
    out.staged[h] = StagedPdf{slot.path.string(), *copied.value};
    return true;
  }

  std::optional<TspakError> apply_sidecar(const std::string& h, const std::string& pdf_path) {
    std::string entry = fmt::format("annotations/{}.zorv", h);
    if (!names.count(entry)) return std::nullopt;
    fs::path target = sidecar_folder ? *sidecar_folder / (h + ".zorv") : fs::path(pdf_path).replace_extension("zorv");
    // A score kept as a ".zorv" holds its PDF inside the sidecar: writing the annotations there
    // would put a sidecar without its PDF in place of the score.
    if (!sidecar_folder && base::equal_ignoring_ascii_case(fs::path(pdf_path).extension().string(), ".zorv")) {
      ++out.annotations_failed;
      return std::nullopt;
    }
    auto bytes = read_entry(open, entry, limits, total);
    if (auto* e = std::get_if<TspakError>(&bytes)) return *e;
    auto& b = std::get<0>(bytes);
    if (!b) return std::nullopt;
    auto converted = transcode(*b, *sidecar::parse_zorv_layout(open.header.annotation_layout));
    if (!converted) {
      ++out.annotations_failed;
      return std::nullopt;
    }
    std::error_code ec;
    const bool fresh = !fs::exists(fs::symlink_status(target, ec));
    // A sidecar replaced is kept until the whole import has succeeded, and put back if it fails.
    if ((!fresh && !written.keep_original(target, ec)) || !written.create_folders(target.parent_path(), ec) ||
        !base::write_file_atomic(target, std::span<const uint8_t>(*converted))) {
      ++out.annotations_failed;
      return std::nullopt;
    }
    if (fresh) written.wrote(target);
    ++out.annotations_written;
    out.annotated.insert(h);
    return std::nullopt;
  }
};

}  // namespace

TspakResult<StagedTspak> stage_tspak(const fs::path& archive, const fs::path& staging,
                                     const std::map<std::string, ExistingScore>& existing, ConflictPolicy policy,
                                     const std::optional<fs::path>& sidecar_folder, const Transcode& transcode,
                                     const ForscoreLimits& limits) {
  uint64_t total = 0;
  auto opened = open_tspak(archive, limits, total);
  if (auto* e = std::get_if<TspakError>(&opened)) return *e;
  const auto& open = std::get<OpenTspak>(opened);
  auto names = names_of(open);
  StagedTspak out;
  out.header = open.header;
  out.manifest = open.manifest;
  // A failed import takes away the files it wrote and puts back the sidecars it replaced.
  lib::WrittenFiles written;
  Stager st{open, names, staging, sidecar_folder, transcode, limits, total, out, written};
  std::set<std::string> handled;
  // Sidecars that replace the library's own are written once every PDF is staged, so that a
  // staging error leaves the library's annotations as they were.
  std::vector<std::pair<std::string, std::string>> replacing;
  for (const auto& r : open.manifest.scores) {
    const std::string& h = r.sha256_hash;
    if (!handled.insert(h).second) continue;
    auto known = existing.find(h);
    if (known != existing.end() && !known->second.missing) {
      if (names.count(fmt::format("annotations/{}.zorv", h))) {
        if (policy == ConflictPolicy::TakeArchive) {
          replacing.emplace_back(h, known->second.file_path);
        } else {
          ++out.annotations_kept;
        }
      }
      continue;
    }
    auto placed = st.stage_pdf(r, h);
    if (auto* e = std::get_if<TspakError>(&placed)) return *e;
    if (!std::get<bool>(placed)) continue;
    if (auto e = st.apply_sidecar(h, out.staged[h].path)) return *e;
  }
  for (const auto& [h, path] : replacing)
    if (auto e = st.apply_sidecar(h, path)) return *e;
  written.keep();
  return out;
}

}  // namespace client::archives
