#pragma once
// The library archive (".tspak"): a ZIP that carries a whole score library to another
// installation. Entries, in order: for every distinct score content "scores/<sha256>.pdf" (or
// ".zorv" for a sidecar with its PDF inside), stored, each followed by its annotations
// "annotations/<sha256>.zorv" (deflated) when asked for; then "library.json", the library's
// records in compact JSON; last "tspak.json", the header with the counts.
//
// Export runs on the library worker over a copy of the manifest; reading checks every entry
// name and bounds every read; import stages the new PDFs on the worker, verified against their
// digests, and merges the records on the UI thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "base/src/result.hpp"
#include "client/src/archives/read_limits.hpp"
#include "client/src/archives/tspak_results.hpp"
#include "client/src/archives/zip_writer.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "shared/src/library/manifest.hpp"

namespace client::archives {

namespace lib = shared::library;
using sidecar::ZorvLayout;
using Bytes = std::vector<uint8_t>;

std::string_view layout_text(ZorvLayout layout);

// The header entry "tspak.json". Every key may be absent when read; the layout is kept as its
// text ("desktop-ios" or "android") and checked after reading.
struct TspakHeader {
  std::string format;
  uint32_t version = 0;
  uint64_t created_at = 0;
  std::string client;
  std::string app_version;
  bool has_annotations = false;
  std::string annotation_layout = "desktop-ios";
  uint64_t score_count = 0;
  uint64_t setlist_count = 0;
  uint64_t annotation_count = 0;
  uint64_t total_pdf_bytes = 0;
  TESSALINE_RECORD(TspakHeader, format, version, created_at, client, app_version, has_annotations, annotation_layout,
                   score_count, setlist_count, annotation_count, total_pdf_bytes)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const TspakHeader&) const = default;
};

struct TspakError {
  enum class Kind : uint8_t { NotTspak, NewerVersion, EntryOutsideFolder, EntryTooLarge, Damaged, Io };
  Kind kind = Kind::Io;
  std::string text;
  std::string message() const;
  static TspakError from(const ForscoreImportError& e);
  bool operator==(const TspakError&) const = default;
};

template <class T>
using TspakResult = std::variant<T, TspakError>;

struct TspakExportOptions {
  std::string client = "desktop";
  std::string app_version;
  uint64_t created_at = 0;
  uint64_t max_pdf_bytes = 262'144'000;
  bool include_annotations = false;
  ZorvLayout annotation_layout = ZorvLayout::DesktopIos;
};

using ReadPdf = std::function<std::optional<Bytes>(const lib::ScoreRecord&)>;
using ReadAnnotations = std::function<std::optional<Bytes>(const lib::ScoreRecord&, const std::string& hash)>;

// The archive written into any byte sink; on an error the sink holds part of an archive.
base::Result<TspakExportResult> export_library(ByteSink& sink, const lib::UserLibraryManifest& manifest,
                                               const TspakExportOptions& options, const ReadPdf& read_pdf,
                                               const ReadAnnotations& read_annotations);

// Writes "<target>.part" and renames it onto the target; on any error the part file is removed
// and the target left as it was.
base::Result<TspakExportResult> export_library_to_path(const lib::UserLibraryManifest& manifest,
                                                       const std::filesystem::path& target,
                                                       const TspakExportOptions& options, const ReadPdf& read_pdf,
                                                       const ReadAnnotations& read_annotations);

std::string display_name(const lib::ScoreRecord& record);
std::string safe_score_name(const lib::ScoreRecord& record, std::string_view name);
std::string score_entry_for(const lib::ScoreRecord& record, std::string_view hash);
std::optional<std::string> folder_from_root(const lib::ScoreRecord& record, const lib::UserLibraryManifest& manifest);

// The extension is "tspak" in any ASCII letter case.
bool is_tspak(const std::filesystem::path& path);

struct ZipHandle;
struct OpenTspak {
  TspakHeader header;
  lib::UserLibraryManifest manifest;
  std::shared_ptr<ZipHandle> archive;
};

TspakResult<OpenTspak> open_tspak(const std::filesystem::path& path, const ForscoreLimits& limits,
                                  uint64_t& running_total);
// Nothing (and no error) when the archive has no entry of that name.
TspakResult<std::optional<Bytes>> read_entry(const OpenTspak& open, const std::string& name,
                                             const ForscoreLimits& limits, uint64_t& running_total);
std::set<std::string> names_of(const OpenTspak& open);

// The read caps of a preview.
ForscoreLimits preview_limits();
// The read caps the library worker stages with.
ForscoreLimits staging_limits();

TspakResult<TspakPreview> inspect_tspak(const std::filesystem::path& path, const lib::UserLibraryManifest& current);

struct ExistingScore {
  std::string file_path;
  bool missing = false;
  bool operator==(const ExistingScore&) const = default;
};
// Digest to score, for every score with a digest; of several with one digest the first one, the
// record an import matches and marks annotated.
std::map<std::string, ExistingScore> existing_scores(const lib::UserLibraryManifest& manifest);

struct StagedPdf {
  std::string path;
  uint64_t size = 0;
  bool operator==(const StagedPdf&) const = default;
};

struct StagedTspak {
  TspakHeader header;
  lib::UserLibraryManifest manifest;
  std::map<std::string, StagedPdf> staged;
  std::set<std::string> annotated;
  uint64_t annotations_written = 0;
  uint64_t annotations_kept = 0;
  uint64_t annotations_failed = 0;
  uint64_t pdfs_skipped = 0;
};

using Transcode = std::function<std::optional<Bytes>(std::span<const uint8_t>, ZorvLayout)>;

TspakResult<StagedTspak> stage_tspak(const std::filesystem::path& archive, const std::filesystem::path& staging,
                                     const std::map<std::string, ExistingScore>& existing, ConflictPolicy policy,
                                     const std::optional<std::filesystem::path>& sidecar_folder,
                                     const Transcode& transcode, const ForscoreLimits& limits);

// Merges the staged archive into the manifest; never fails. `now` in unix seconds.
TspakImportResult ingest_staged(lib::UserLibraryManifest& manifest, const StagedTspak& staged, ConflictPolicy policy,
                                uint64_t now);

}  // namespace client::archives
