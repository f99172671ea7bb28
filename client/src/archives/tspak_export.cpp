// The library archive's export: names of the entries and of the scores, and the archive written.
#include "client/src/archives/tspak.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "base/src/atomic_file.hpp"
#include "base/src/utf8.hpp"
#include "client/src/archives/archives_codec.hpp"
#include "client/src/archives/zip_writer.hpp"
#include "shared/src/library/archive_import.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/staged_files.hpp"

namespace client::archives {

namespace fs = std::filesystem;

namespace {

// Folds only A to Z, on both sides, so the result does not depend on the locale and bytes outside
// ASCII must match exactly.
bool ends_with_ci(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  auto t = text.substr(text.size() - tail.size());
  return std::equal(t.begin(), t.end(), tail.begin(), [](char a, char b) {
    auto low = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return low(a) == low(b);
  });
}

// The extension of the last component, without the dot.
std::string extension_of(std::string_view path) {
  std::string name = fs::path(std::string(path)).filename().string();
  auto dot = name.rfind('.');
  // A dot in first place does not start an extension: ".zorv" gives an empty one, "a.b.zorv" gives
  // "zorv".
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

bool has_zorv_extension(std::string_view path) {
  std::string ext = extension_of(path);
  // The length check turns the tail comparison into a comparison of the whole extension, so
  // "xzorv" does not pass.
  return ext.size() == 4 && ends_with_ci(ext, "zorv");
}

}  // namespace

// ---- names ----------------------------------------------------------------------------------

std::string safe_score_name(const lib::ScoreRecord& record, std::string_view name) {
  std::string n(name);
  if (n.ends_with(".zorv") || n.ends_with(".ZORV")) n.resize(n.size() - 5);
  std::string out = lib::safe_pdf_name(n);
  // The record's path decides the final extension, not the given name. Tails of ".pdf" come off
  // first, so "Song.pdf.pdf" goes on as "Song" and does not end up as "Song.pdf.zorv".
  if (has_zorv_extension(record.file_path)) {
    while (out.ends_with(".pdf")) out.resize(out.size() - 4);
    out = lib::capped_file_name(out, ".zorv");
  }
  return out;
}

std::string display_name(const lib::ScoreRecord& record) {
  std::string last = record.file_name();
  // A path containing "://" is not a plain file path, so its last component is not used as a name;
  // the title stands in, as it does for an empty file name.
  bool use_file = !last.empty() && record.file_path.find("://") == std::string::npos;
  return safe_score_name(record, use_file ? last : record.title);
}

// The digest is a parameter because export passes the one it has just computed, while the preview
// passes the one stored in the archive's record. The extension comes from the record's path, so
// both sides must see the same kind of path.
std::string score_entry_for(const lib::ScoreRecord& record, std::string_view hash) {
  return fmt::format("scores/{}.{}", hash, has_zorv_extension(record.file_path) ? "zorv" : "pdf");
}

// Turns a file's place under a watched root into a virtual folder. With a root shown as "Music"
// and the relative path "Bach/Cello/Suite.pdf" the result is "Music/Bach/Cello"; a file lying
// directly in the root gives nothing.
std::optional<std::string> folder_from_root(const lib::ScoreRecord& record, const lib::UserLibraryManifest& manifest) {
  if (manifest.watched_roots.empty() || !record.root_id) return std::nullopt;
  auto root = std::find_if(manifest.watched_roots.begin(), manifest.watched_roots.end(),
                           [&](const auto& w) { return w.id == *record.root_id; });
  if (root == manifest.watched_roots.end() || !record.relative_path) return std::nullopt;
  std::vector<std::string> parts;
  for (const auto& c : fs::path(*record.relative_path)) {
    std::string s = c.string();
    if (s.empty() || s == "/" || s == "." || s == "..") continue;
    // File names may hold bytes that are not valid UTF-8, while the folder ends up in the JSON
    // records.
    parts.push_back(base::utf8_lossy(s));
  }
  // The last part is the file itself, not a folder.
  if (!parts.empty()) parts.pop_back();
  if (parts.empty()) return std::nullopt;
  std::string out = root->display_name;
  for (const auto& p : parts) out += "/" + p;
  return out;
}

bool is_tspak(const fs::path& path) {
  std::string ext = path.extension().string();
  // Six characters are the dot and "tspak", which makes the tail comparison below cover the whole
  // extension.
  if (ext.size() != 6 || !base::utf8_valid(ext)) return false;
  return ends_with_ci(ext, ".tspak");
}

// ---- export ---------------------------------------------------------------------------------

base::Result<TspakExportResult> export_library(ByteSink& sink, const lib::UserLibraryManifest& manifest,
                                               const TspakExportOptions& options, const ReadPdf& read_pdf,
                                               const ReadAnnotations& read_annotations) {
  auto fail = [](std::string text) -> base::Result<TspakExportResult> { return base::err(std::move(text)); };
  TspakExportResult result;
  ZipWriter zip(sink);
  // Built afresh instead of copied, so the watched roots, which only mean something on this
  // installation, are not carried over.
  lib::UserLibraryManifest out;
  out.version = 1;
  out.libraries = manifest.libraries;
  out.setlists = manifest.setlists;
  out.virtual_folders = manifest.virtual_folders;
  out.samples_seeded = false;
  // Digests already stored. Records that share content get one entry between them, yet each is
  // still listed in library.json.
  std::set<std::string> written;
  uint64_t total_pdf_bytes = 0;

  for (size_t i = 0; i < manifest.scores.size(); ++i) {
    const auto& record = manifest.scores[i];
    if (record.missing) {
      result.skipped.push_back({record.title, "missing"});
      continue;
    }
    auto bytes = read_pdf(record);
    if (!bytes) {
      result.skipped.push_back({record.title, "unreadable"});
      continue;
    }
    if (bytes->size() > options.max_pdf_bytes) {
      result.skipped.push_back({record.title, "too large"});
      continue;
    }
    // Taken from the bytes just read, not from the record, so the entry name and the listed digest
    // fit the stored content even if the file has changed since it was recorded.
    std::string hash = lib::sha256_hex(std::span<const uint8_t>(*bytes));
    if (written.insert(hash).second) {
      if (auto r = zip.add(score_entry_for(record, hash), *bytes, false); !r) return fail(r.error());
      total_pdf_bytes += bytes->size();
      if (options.include_annotations && !has_zorv_extension(record.file_path)) {
        // The first record of this content (this one, then the later ones whose stored digest
        // names it) that has a sidecar gives the annotations, written right after the score.
        for (size_t j = i; j < manifest.scores.size(); ++j) {
          const auto& other = manifest.scores[j];
          // The current record qualifies by the digest just computed, whatever it has stored.
          // Later records have not been read yet, so only their stored digest can be compared.
          if (j != i && (other.missing || other.sha256_hash != hash)) continue;
          if (has_zorv_extension(other.file_path)) continue;
          if (auto side = read_annotations(other, hash)) {
            if (auto r = zip.add(fmt::format("annotations/{}.zorv", hash), *side, true); !r) return fail(r.error());
            ++result.annotation_count;
            break;
          }
        }
      }
    }
    lib::ScoreRecord e = record;
    // The local path is replaced by a bare name. Its extension still matters: the reader passes
    // this record to score_entry_for to find the entry again.
    e.file_path = display_name(record);
    e.sha256_hash = hash;
    e.root_id.reset();
    e.relative_path.reset();
    // Must look at the original record, as the copy's root fields were cleared just above. A
    // folder the record already has takes precedence.
    if (!e.virtual_folder_path) e.virtual_folder_path = folder_from_root(record, manifest);
    if (e.virtual_folder_path) out.add_virtual_folder(*e.virtual_folder_path);
    e.file_mtime = 0;
    e.annotated = false;
    out.scores.push_back(std::move(e));
  }

  // Items whose score was skipped are dropped and the rest renumbered without gaps: of 0, 1, 2
  // with the middle one gone, 0 and 1 remain. A setlist left empty is still exported and counted.
  for (auto& s : out.setlists) {
    std::erase_if(s.items, [&](const lib::SetlistItem& item) { return !out.score(item.score_id); });
    for (size_t i = 0; i < s.items.size(); ++i) s.items[i].sequence = i;
  }
  result.score_count = out.scores.size();
  result.setlist_count = out.setlists.size();

  auto json = lib::write_manifest(out, false);
  if (!json) return fail(json.error());
  if (auto r = zip.add("library.json", std::span(reinterpret_cast<const uint8_t*>(json->data()), json->size()), true);
      !r)
    return fail(r.error());

  // Written last because its counts and byte total are known only once the scores have gone
  // through. total_pdf_bytes counts each distinct content once, whereas score_count counts
  // records.
  TspakHeader h;
  h.format = "tessaline-library";
  h.version = 1;
  h.created_at = options.created_at;
  h.client = options.client;
  h.app_version = options.app_version;
  h.has_annotations = options.include_annotations;
  h.annotation_layout = std::string(layout_text(options.annotation_layout));
  h.score_count = result.score_count;
  h.setlist_count = result.setlist_count;
  h.annotation_count = result.annotation_count;
  h.total_pdf_bytes = total_pdf_bytes;
  std::string header = write_header(h);
  if (auto r = zip.add("tspak.json", std::span(reinterpret_cast<const uint8_t*>(header.data()), header.size()), true);
      !r)
    return fail(r.error());
  auto size = zip.finish();
  if (!size) return fail(size.error());
  result.bytes_written = *size;
  return result;
}

namespace {

// The archive's bytes handed to the atomic file's temporary.
class AtomicByteSink final : public ByteSink {
 public:
  // Keeps only a reference, so the atomic sink must outlive this object; both live within the
  // write callback below.
  explicit AtomicByteSink(base::AtomicSink& out) : out_(out) {}
  base::Result<void> write(std::span<const uint8_t> bytes) override { return out_.write(bytes); }

 private:
  base::AtomicSink& out_;
};

}  // namespace

base::Result<TspakExportResult> export_library_to_path(const lib::UserLibraryManifest& manifest,
                                                       const fs::path& target, const TspakExportOptions& options,
                                                       const ReadPdf& read_pdf,
                                                       const ReadAnnotations& read_annotations) {
  // "<target>.part", created exclusively, flushed and renamed onto the target; removed on failure.
  base::Result<TspakExportResult> result = base::err(std::string());
  // The atomic writer reports only success or failure, so the export's result leaves the callback
  // through the captured variable. Returning the export's error from the callback is what makes
  // the whole write fail.
  auto written = base::write_file_atomic_with(
      target,
      [&](base::AtomicSink& out) -> base::Result<void> {
        AtomicByteSink sink(out);
        result = export_library(sink, manifest, options, read_pdf, read_annotations);
        if (!result) return base::err(result.error());
        return base::ok();
      },
      base::AtomicWriteOptions{".part"});
  // Checked before result is returned, because the export can succeed and the write still fail
  // afterwards.
  if (!written) return base::err(written.error());
  return result;
}

}  // namespace client::archives
