/*
 * Turns a ZIP archive into PDF files on disk, and those files into score records with virtual
 * folders. extract_zip walks the entries in archive order, filters and places them, and returns
 * paths relative to the destination; prepare_extracted takes those paths with the same destination
 * and reads each file back for its hash, metadata and page count. The entries of one extraction
 * share a running byte total, an index of taken names and a list of written files, so an entry
 * that fails, unlike one that is skipped, ends the whole extraction. safe_pdf_name stands apart
 * and works on a title alone.
 */
#include "shared/src/library/archive_import.hpp"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unordered_set>
#include <iterator>
#include <memory>

#include <fmt/format.h>

#include "base/src/atomic_file.hpp"
#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/metadata.hpp"
#include "shared/src/library/query.hpp"
#include "base/src/ascii.hpp"
#include "shared/src/library/staged_files.hpp"

namespace shared::library {

namespace fs = std::filesystem;

namespace {

// zip_discard closes the archive without writing anything back, which suits a handle opened only
// for reading.
struct ZipClose {
  void operator()(zip_t* z) const { zip_discard(z); }
};
// An entry is read through its archive, so this handle has to be closed before the archive is.
// extract_zip gets that order by owning it inside the loop, while the archive's owner lives
// outside.
struct FileClose {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The message belongs to the error object and goes with zip_error_fini, so it is copied into a
// string here.
std::string zip_error_text(zip_error_t* e) { return zip_error_strerror(e); }

// Splits at '/' and drops empty parts and ".", so "a//./b/" gives {"a", "b"}. A ".." is neither
// dropped nor resolved, which is why extract_zip validates a name before splitting it.
std::vector<std::string> plain_components(std::string_view rel) {
  std::vector<std::string> out;
  size_t start = 0;
  // The index runs one past the end so that the last part, which no slash closes, is stored too.
  for (size_t i = 0; i <= rel.size(); ++i)
    if (i == rel.size() || rel[i] == '/') {
      std::string_view part = rel.substr(start, i - start);
      if (!part.empty() && part != ".") out.push_back(base::utf8_lossy(part));
      start = i + 1;
    }
  return out;
}

// Only the last extension goes, along with any folders: "x/a.b.pdf" gives "a.b".
std::string stem_of(const std::string& name) {
  fs::path p(name);
  std::string s = p.stem().string();
  return base::utf8_lossy(s);
}

// Compares folder by folder rather than byte by byte. As plain strings "a b/x.pdf" sorts before
// "a/y.pdf", because a space is below '/'; by components "a" comes before "a b", so a folder's
// files stay together.
bool component_less(const std::string& a, const std::string& b) {
  auto x = plain_components(a), y = plain_components(b);
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// The digest of one entry, read within the same limits as its extraction (and counted apart
// from the archive's running total, which the extraction counts).
base::Result<std::string> entry_digest(zip_t* z, zip_uint64_t index, uint64_t compressed, const ZipLimits& limits,
                                       uint64_t total, const std::string& name) {
  // Opened separately for this pass: hashing reads the handle to its end, and the extraction has
  // to start again at the first byte.
  std::unique_ptr<zip_file_t, FileClose> f(zip_fopen_index(z, index, 0));
  if (!f) return base::err(fmt::format("{} cannot be opened in the archive: {}", name, zip_strerror(z)));
  Sha256 digest;
  auto read = copy_capped(
      zip_entry_reader(f.get()),
      [&](std::span<const uint8_t> b, std::string&) {
        digest.update(b);
        return true;
      },
      compressed, limits, total, name);
  if (!read) return base::err(read.error->message());
  return digest.hex_digest();
}

}  // namespace

// Each entry replaces its file atomically; they are flushed to disk together at the end.
const base::AtomicWriteOptions kEntryWrites{.temp_suffix = ".tmp", .sync_each = false};

// Returns an error as soon as an entry cannot be read, placed or stored, or breaks a limit.
// Directories, hidden entries and files other than PDFs are passed over without a count; only
// refused names and links raise left_out.
base::Result<ExtractedZip> extract_zip(const std::string& archive, const std::string& destination,
                                       const ZipLimits& limits) {
  int code = 0;
  std::unique_ptr<zip_t, ZipClose> z(zip_open(archive.c_str(), ZIP_RDONLY, &code));
  if (!z) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    std::string text = zip_error_text(&err);
    zip_error_fini(&err);
    return base::err(fmt::format("The file is not a ZIP archive: {}", text));
  }
  ExtractedZip out;
  // A failed extraction takes away what it wrote, so that a retry does not add another copy.
  WrittenFiles written;
  NameIndex taken_names;
  std::unordered_set<std::string> listed;
  // Passed to copy_capped for each stored entry, so the limit on the whole archive sees the sum
  // and not just the current entry.
  uint64_t total = 0;
  zip_int64_t count = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      return base::err(fmt::format("An entry of the archive cannot be read: {}", zip_strerror(z.get())));
    std::string name = st.name;
    if (name.ends_with('/') || name.ends_with('\\')) continue;
    // Names that lead out of the folder, and links (which could point anywhere), are left out.
    // The name as stored, too: the decoded one reads control bytes as code page 437 letters.
    const char* raw = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
    if (!raw || validate_entry_name(raw) || validate_entry_name(name) || is_link_entry(z.get(), zip_uint64_t(i))) {
      ++out.left_out;
      continue;
    }
    auto parts = plain_components(name);
    // A name such as "." leaves no component, and the code below relies on parts.back() existing.
    if (parts.empty()) continue;
    if (std::any_of(parts.begin(), parts.end(),
                    [](const std::string& p) { return p.starts_with('.') || p == "__MACOSX"; }))
      continue;
    if (!base::equal_ignoring_ascii_case(fs::path(parts.back()).extension().string(), ".pdf")) continue;
    // A name longer than the file system takes is shortened (at a whole character, the
    // extension kept) rather than refusing the archive; the entry is then reported as renamed.
    bool shortened = false;
    // Folders are capped as well as the file name. Only the last component has its extension split
    // off and put back; a dot in a folder name has no such meaning, so a folder is cut as a whole.
    for (std::size_t c = 0; c < parts.size(); ++c) {
      if (parts[c].size() <= kMaxFileNameBytes) continue;
      const bool last = c + 1 == parts.size();
      const std::string ext = last ? fs::path(parts[c]).extension().string() : std::string();
      parts[c] = capped_file_name(std::string_view(parts[c]).substr(0, parts[c].size() - ext.size()), ext);
      shortened = true;
    }
    fs::path enclosed;
    for (const auto& p : parts) enclosed /= p;
    if (shortened) out.renamed.push_back(base::utf8_lossy(name));
    // The declared size allows an early refusal before any folder or file is made for the entry.
    // It may be absent, so the bytes actually read are still held to the limits in copy_capped.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limits.max_entry_bytes)
      return base::err(ForscoreImportError{ForscoreImportError::Kind::EntryTooLarge, name}.message());
    const fs::path folder = (fs::path(destination) / enclosed).parent_path();
    std::error_code ec;
    if (!written.create_folders(folder, ec)) return base::err(fmt::format("{}: {}", folder.string(), ec.message()));
    const std::string first = enclosed.filename().string();
    const uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    // A name taken already may hold this very entry, written by an import of the archive that
    // was stopped before its end: then the retry takes that file instead of adding a copy.
    std::string content;
    // symlink_status does not follow links, so a link whose target is missing still counts as a
    // taken name. The digest is worked out only in this case; for a free name content stays empty
    // and the entry is read just once.
    if (std::error_code taken_ec; fs::exists(fs::symlink_status(folder / first, taken_ec))) {
      auto digest = entry_digest(z.get(), zip_uint64_t(i), compressed, limits, total, name);
      if (!digest) return base::err(digest.error());
      content = std::move(*digest);
    }
    const NameIndex::Slot slot = taken_names.place(folder, first, stem_of(first), ".pdf", content);
    const fs::path target = slot.path;
    // Lists the file as it lies on disk, which may differ from the entry's name when the index
    // chose another one. If no path below the destination can be formed, the entry's own path is
    // used. The set keeps a file from being listed twice when two entries resolve to it.
    const auto add_path = [&] {
      fs::path rel = target.lexically_relative(destination);
      std::string shown = rel.empty() || rel.native().starts_with("..") ? enclosed.string() : rel.string();
      if (listed.insert(shown).second) out.paths.push_back(std::move(shown));
    };
    // The file on disk already holds these bytes, so it is listed but not passed to written. It
    // was not created by this run, or was recorded when it was, and a later failure must not
    // depend on this entry.
    if (slot.same_content) {
      add_path();
      continue;
    }

    std::unique_ptr<zip_file_t, FileClose> f(zip_fopen_index(z.get(), zip_uint64_t(i), 0));
    if (!f) return base::err(fmt::format("{} cannot be opened in the archive: {}", name, zip_strerror(z.get())));
    // Streamed into an exclusive temporary that is renamed into place: no entry is held whole.
    std::optional<ForscoreImportError> capped;
    auto stored = base::write_file_atomic_with(
        target,
        [&](base::AtomicSink& sink) -> base::Result<void> {
      // A failed write puts its reason in e and returns false, which stops the copy instead of
      // reading the rest of the entry.
      auto copied = copy_capped(
          zip_entry_reader(f.get()),
          [&](std::span<const uint8_t> b, std::string& e) {
            auto w = sink.write(b);
            if (!w) e = w.error();
            return bool(w);
          },
          compressed, limits, total, name);
      if (!copied) {
        // Kept outside the callback so that the copy's own message is returned below, whatever
        // text the atomic writer gives for a failed callback.
        capped = copied.error;
        return base::err(copied.error->message());
      }
      return base::ok();
        },
        kEntryWrites);
    if (!stored) return base::err(capped ? capped->message() : stored.error());
    // Recorded only once the file is in place, so the cleanup list names files this run really
    // stored. The index is told as well, so that later entries of the same name take it into
    // account.
    written.wrote(target);
    taken_names.taken(folder, first, content);
    add_path();
  }
  std::stable_sort(out.paths.begin(), out.paths.end(), component_less);
  // The entries reach the disk together, once, rather than one flush of file and folder each.
  if (!out.paths.empty())
    if (auto synced = base::sync_file_system(destination); !synced) return base::err(synced.error());
  // Must stay the last step: until it runs, each error return, the failed flush included, still
  // undoes the extraction.
  written.keep();
  return out;
}

// True only when every path has a folder and the first one is the same. {"A/x.pdf", "A/B/y.pdf"}
// passes; adding "z.pdf" fails, as it has no folder. An empty list gives false.
bool single_top_folder(const std::vector<std::string>& extracted) {
  if (extracted.empty()) return false;
  std::string first;
  for (const auto& p : extracted) {
    auto parts = plain_components(p);
    if (parts.size() < 2) return false;
    if (first.empty())
      first = parts[0];
    else if (parts[0] != first)
      return false;
  }
  return true;
}

// Drops the file name and, unless the archive has a single top folder, puts the archive's stem in
// front. "A/B/y.pdf" from "set.zip" gives "A/B" with a single top folder and "set/A/B" without
// one.
std::string virtual_folder_for(const std::string& relative_path, const std::string& archive_name, bool single_top) {
  auto parts = plain_components(relative_path);
  if (!parts.empty()) parts.pop_back();
  if (!single_top) {
    std::string stem = stem_of(archive_name);
    parts.insert(parts.begin(), stem.empty() ? base::utf8_lossy(archive_name) : stem);
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// The result can be shorter than the input, since a file that cannot be opened is skipped. Pair
// results by their record, not by their position in extracted.
std::vector<std::pair<ScoreRecord, std::string>> prepare_extracted(const std::string& destination,
                                                                   const std::vector<std::string>& extracted,
                                                                   const std::string& archive_name) {
  std::vector<std::pair<ScoreRecord, std::string>> out;
  bool top = single_top_folder(extracted);
  for (const auto& p : extracted) {
    fs::path full = fs::path(destination) / p;
    std::ifstream in(full, std::ios::binary);
    if (!in) continue;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) continue;
    std::string folder = virtual_folder_for(p, archive_name, top);
    // The sniffer gets the virtual folder and file name, not the disk path, so the destination's
    // own folders cannot colour the metadata.
    std::string hint = (fs::path(folder) / fs::path(p).filename()).string();
    MetadataCandidate c = sniff_score(hint, std::span<const uint8_t>(bytes));
    ScoreRecord r = ScoreRecord::new_("", full.string(), sha256_hex(bytes));
    r.apply_candidate(c);
    r.page_count = count_pages(bytes);
    r.file_size = bytes.size();
    out.emplace_back(std::move(r), std::move(folder));
  }
  return out;
}

// Works in a fixed order: replace characters, trim, drop leading dots, remove an extension, then
// cap and add ".pdf". "a/b: c.pdf" becomes "a_b_ c.pdf", and "..." becomes "Score.pdf".
std::string safe_pdf_name(std::string_view title) {
  std::string s;
  std::string valid = base::utf8_lossy(title);
  for (size_t i = 0; i < valid.size(); ++i) {
    uint8_t c = uint8_t(valid[i]);
    bool control = c < 0x20 || c == 0x7F;
    // The control characters U+0080 to U+009F take two bytes in UTF-8, C2 and then 80 to 9F. Both
    // bytes are consumed for one underscore, since replacing only one would leave broken UTF-8.
    if (c == 0xC2 && i + 1 < valid.size() && uint8_t(valid[i + 1]) >= 0x80 && uint8_t(valid[i + 1]) <= 0x9F) {
      s.push_back('_');
      ++i;
      continue;
    }
    if (control || std::string_view("\"*/:<>?\\|").find(char(c)) != std::string_view::npos)
      s.push_back('_');
    else
      s.push_back(char(c));
  }
  std::string_view t = base::trim_unicode_space(s);
  while (!t.empty() && t.front() == '.') t.remove_prefix(1);
  t = base::trim_unicode_space(t);
  // The extension is removed first so that it is not doubled, and so that the cap shortens the
  // title rather than the ending.
  if (t.ends_with(".pdf") || t.ends_with(".PDF")) t = base::trim_unicode_space(t.substr(0, t.size() - 4));
  return capped_file_name(t.empty() ? std::string_view("Score") : t, ".pdf");
}

}  // namespace shared::library
