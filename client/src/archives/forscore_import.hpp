#pragma once
// An inspected forScore collection joins the library in two steps: on the library worker its
// PDFs are written into the destination folder under safe names (stage_pdfs); on the UI thread
// the library's records are created or completed from them (ingest_prepared).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/archives/forscore_records.hpp"
#include "shared/src/library/manifest.hpp"

namespace client::archives {

struct ForscoreImportOptions {
  std::string name;          // empty: the collection's title
  std::string setlist_name;  // empty: the name
  std::vector<std::string> tags;
  std::filesystem::path destination;
  std::optional<std::string> library_id;
  std::optional<std::string> virtual_folder;
  bool create_setlist = false;
  bool operator==(const ForscoreImportOptions&) const = default;
};

struct PreparedPdf {
  std::filesystem::path path;  // empty when the library already holds this PDF
  std::string sha256;
  uint64_t item_index = 0;
  uint64_t page_count = 0;
  uint64_t byte_size = 0;
  bool duplicate = false;
  bool operator==(const PreparedPdf&) const = default;
};

struct ForscoreImportResult {
  std::string name;
  std::vector<std::string> score_ids;
  std::vector<std::string> new_score_ids;
  std::optional<std::string> setlist_id;
  uint64_t imported = 0;
  uint64_t duplicates = 0;
  uint64_t bookmarks_added = 0;
  bool operator==(const ForscoreImportResult&) const = default;
};

shared::library::ScoreRecord score_from_forscore(const ForscoreScoreMetadata& m, std::string path, std::string sha256,
                                                 std::string id);
// One entry per item, in order; stops at the first failed read or write.
base::Result<std::vector<PreparedPdf>> stage_pdfs(const ForscoreCollectionManifest& collection,
                                                  const std::filesystem::path& destination,
                                                  const std::set<std::string>& known_hashes);
// `now` in seconds since 1970.
ForscoreImportResult ingest_prepared(shared::library::UserLibraryManifest& library,
                                     const ForscoreCollectionManifest& collection,
                                     const std::vector<PreparedPdf>& prepared, const ForscoreImportOptions& options,
                                     uint64_t now);

}  // namespace client::archives
