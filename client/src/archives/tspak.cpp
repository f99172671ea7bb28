/*
 * Opens a library archive under read caps and sums it up for a preview against the current
 * library. open_tspak checks the name of every entry before it reads one, then takes the header,
 * then the records. The OpenTspak it returns shares the ZIP handle, so later read_entry and
 * names_of calls work on the same open archive. One running total is passed by reference through
 * the reads, which lets a caller carry it on into further reads. Failures travel as the TspakError
 * side of the result variant and are handed up unchanged.
 */
#include "client/src/archives/tspak.hpp"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "client/src/archives/archives_codec.hpp"
#include "client/src/archives/tspak_ingest.hpp"
#include "client/src/archives/tspak_zip.hpp"
#include "shared/src/library/identity.hpp"

namespace client::archives {

namespace fs = std::filesystem;

std::string system_text(int code) { return std::error_code(code, std::generic_category()).message(); }

std::string_view layout_text(ZorvLayout layout) { return layout == ZorvLayout::Android ? "android" : "desktop-ios"; }

// The role of text depends on the kind: it is ignored for NotTspak and NewerVersion, is the detail
// after the colon for the refused and damaged kinds, and is the whole message for Io.
std::string TspakError::message() const {
  switch (kind) {
    case Kind::NotTspak: return "This is not a Tessaline library.";
    case Kind::NewerVersion:
      return "This library was exported by a newer version of Tessaline. Update Tessaline to import it.";
    case Kind::EntryOutsideFolder: return fmt::format("refused an archive entry outside the import folder: {}", text);
    case Kind::EntryTooLarge: return fmt::format("refused an entry that expands too far: {}", text);
    case Kind::Damaged: return fmt::format("the library archive is damaged: {}", text);
    case Kind::Io: return text;
  }
  return text;
}

// Kinds without a counterpart here fold into Damaged. Their own kind is lost in that step, so the
// full message is kept instead of the bare text.
TspakError TspakError::from(const ForscoreImportError& e) {
  using F = ForscoreImportError::Kind;
  switch (e.kind) {
    case F::EntryOutsideFolder: return {Kind::EntryOutsideFolder, e.text};
    case F::EntryTooLarge: return {Kind::EntryTooLarge, e.text};
    case F::Io: return {Kind::Io, e.text};
    default: return {Kind::Damaged, e.message()};
  }
}

// ---- reading --------------------------------------------------------------------------------

ForscoreLimits preview_limits() { return {262'144'000, 268'435'456, 100, 65'536}; }
// Differs from preview_limits only in the second value, which is 256 times as large.
ForscoreLimits staging_limits() { return {262'144'000, 68'719'476'736ULL, 100, 65'536}; }

// Has three outcomes: an index, an empty optional when the name is absent, and an error when the
// lookup itself failed. Callers must test for the error before they look at the optional.
TspakResult<std::optional<zip_uint64_t>> locate(zip_t* z, const std::string& name) {
  zip_int64_t i = zip_name_locate(z, name.c_str(), 0);
  if (i >= 0) return std::optional<zip_uint64_t>(zip_uint64_t(i));
  zip_error_t* e = zip_get_error(z);
  if (zip_error_code_zip(e) == ZIP_ER_NOENT) {
    // The failed lookup leaves its "no such entry" state on the archive handle. Clearing it keeps
    // an ordinary absence from showing up in a later zip_strerror.
    zip_error_clear(z);
    return std::optional<zip_uint64_t>();
  }
  return TspakError{TspakError::Kind::Damaged, zip_error_strerror(e)};
}

TspakResult<std::optional<Bytes>> read_entry(const OpenTspak& open, const std::string& name,
                                             const ForscoreLimits& limits, uint64_t& running_total) {
  zip_t* z = open.archive->z;
  auto at = locate(z, name);
  if (auto* e = std::get_if<TspakError>(&at)) return *e;
  auto index = std::get<0>(at);
  if (!index) return std::optional<Bytes>();
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(z, *index, 0, &st) != 0) return TspakError{TspakError::Kind::Damaged, zip_strerror(z)};
  EntryFile f{zip_fopen_index(z, *index, 0)};
  if (!f.f) return TspakError{TspakError::Kind::Damaged, zip_strerror(z)};
  // libzip fills in only the fields flagged in valid, so comp_size is used only with its flag set;
  // otherwise 0 is passed on.
  uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
  auto bytes = read_capped(zip_entry_reader(f.f), compressed, limits, running_total, name);
  if (!bytes) return TspakError::from(*bytes.error);
  return std::optional<Bytes>(std::move(*bytes.value));
}

// The names are decoded the same way as in open_tspak, so they compare equal to the checked ones.
// Entries with the same name collapse into one.
std::set<std::string> names_of(const OpenTspak& open) {
  std::set<std::string> out;
  zip_int64_t n = zip_get_num_entries(open.archive->z, 0);
  for (zip_int64_t i = 0; i < n; ++i) out.insert(entry_name_text(open.archive->z, zip_uint64_t(i)));
  return out;
}

TspakResult<OpenTspak> open_tspak(const fs::path& path, const ForscoreLimits& limits, uint64_t& running_total) {
  {
    // Any zip_open failure below is reported as NotTspak, so a path that cannot be opened is
    // caught here first and keeps its system error text. The block closes the stream before libzip
    // opens the file.
    std::ifstream probe(path, std::ios::binary);
    if (!probe) return TspakError{TspakError::Kind::Io, fmt::format("{}: {}", path.string(), system_text(errno))};
  }
  int code = 0;
  auto handle = std::make_shared<ZipHandle>();
  handle->z = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!handle->z) return TspakError{TspakError::Kind::NotTspak, {}};
  zip_int64_t n = zip_get_num_entries(handle->z, 0);
  // One bad name or link entry refuses the whole archive, before any content is read. A link is
  // reported as EntryOutsideFolder, with its name as the text.
  for (zip_int64_t i = 0; i < n; ++i) {
    std::string name = entry_name_text(handle->z, zip_uint64_t(i));
    if (auto bad = validate_entry_name(name)) return TspakError::from(*bad);
    if (is_link_entry(handle->z, zip_uint64_t(i))) return TspakError{TspakError::Kind::EntryOutsideFolder, name};
  }

  OpenTspak open{{}, {}, handle};
  auto header_bytes = read_entry(open, "tspak.json", limits, running_total);
  if (auto* e = std::get_if<TspakError>(&header_bytes)) return *e;
  auto& hb = std::get<0>(header_bytes);
  // Without a header the file is some other ZIP, hence NotTspak. Once the header has been
  // accepted, an absent library.json counts as Damaged instead.
  if (!hb) return TspakError{TspakError::Kind::NotTspak, {}};
  auto header = read_header(std::string_view(reinterpret_cast<const char*>(hb->data()), hb->size()));
  if (!header || !sidecar::parse_zorv_layout(header->annotation_layout))
    return TspakError{TspakError::Kind::NotTspak, {}};
  // An absent format key reads as empty text and is refused here, while an absent version reads as
  // 0 and passes the next check together with 1.
  if (header->format != "tessaline-library") return TspakError{TspakError::Kind::NotTspak, {}};
  if (header->version >= 2) return TspakError{TspakError::Kind::NewerVersion, {}};
  open.header = *header;

  auto lib_bytes = read_entry(open, "library.json", limits, running_total);
  if (auto* e = std::get_if<TspakError>(&lib_bytes)) return *e;
  auto& lb = std::get<0>(lib_bytes);
  if (!lb) return TspakError{TspakError::Kind::Damaged, "library.json is absent"};
  std::string_view text(reinterpret_cast<const char*>(lb->data()), lb->size());
  const LibraryText kind = library_text_kind(text);
  if (kind == LibraryText::NotJson) {
    // Parsed again only to obtain the parser's error text for the message; "not JSON" stands in if
    // this parser accepts the text.
    auto strict = lib::read_manifest_text(text);
    return TspakError{TspakError::Kind::Damaged, strict ? std::string("not JSON") : strict.error()};
  }
  if (kind == LibraryText::Newer) return TspakError{TspakError::Kind::NewerVersion, {}};
  auto manifest = lib::read_manifest_parsed(text);
  if (!manifest) return TspakError{TspakError::Kind::Damaged, manifest.error()};
  open.manifest = std::move(*manifest);
  return open;
}

namespace {

// The length is fixed: 12 characters of "annotations/", 64 of digest and 5 of ".zorv" make 81, so
// substr(12, 64) is exactly the digest.
bool is_annotation_entry(std::string_view name) {
  if (name.size() != 81 || !name.starts_with("annotations/") || !name.ends_with(".zorv")) return false;
  return lib::is_digest_text(name.substr(12, 64));
}

}  // namespace

TspakResult<TspakPreview> inspect_tspak(const fs::path& path, const lib::UserLibraryManifest& current) {
  uint64_t total = 0;
  auto opened = open_tspak(path, preview_limits(), total);
  if (auto* e = std::get_if<TspakError>(&opened)) return *e;
  const auto& open = std::get<OpenTspak>(opened);
  auto names = names_of(open);
  TspakPreview p;
  std::set<std::string> have;
  // Records without a digest stay out of the set, as an empty digest must not count as a match.
  for (const auto& s : current.scores)
    if (!s.sha256_hash.empty()) have.insert(s.sha256_hash);
  for (const auto& r : open.manifest.scores) {
    // A record counts only if its score entry is in the archive. Two records with one digest both
    // count, since they name the same entry.
    if (!names.count(score_entry_for(r, r.sha256_hash))) continue;
    ++p.score_count;
    if (!r.sha256_hash.empty() && have.count(r.sha256_hash)) ++p.already_in_library;
    if (p.sample_titles.size() < 20) p.sample_titles.push_back(r.title);
  }
  // Cannot wrap, because score_count grows at most once per record. With 5 records and 3 entries
  // found it is 2, giving "2 scores are listed without a PDF and will be skipped."
  uint64_t uncounted = open.manifest.scores.size() - p.score_count;
  if (uncounted > 0)
    p.warnings.push_back(fmt::format("{} {} listed without a PDF and will be skipped.", uncounted,
                                     uncounted == 1 ? "score is" : "scores are"));
  p.new_scores = p.score_count - p.already_in_library;
  for (const auto& s : open.manifest.setlists)
    if (matching_setlist(current, s)) ++p.existing_setlists;
  // Counted from the entry names, not taken from the header, whereas total_pdf_bytes below is the
  // header's own figure.
  p.annotation_count = uint64_t(std::count_if(names.begin(), names.end(), is_annotation_entry));
  p.client = open.header.client;
  p.app_version = open.header.app_version;
  p.created_at = open.header.created_at;
  p.has_annotations = open.header.has_annotations;
  p.total_pdf_bytes = open.header.total_pdf_bytes;
  p.setlist_count = open.manifest.setlists.size();
  p.library_count = open.manifest.libraries.size();
  p.virtual_folder_count = open.manifest.virtual_folders.size();
  return p;
}

}  // namespace client::archives
