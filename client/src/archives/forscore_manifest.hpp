#pragma once
// Turns any forScore input (a ".4sc" score, a ".4ss" or ".4sb" package, a ZIP, a CSV index with
// its PDFs, or a folder) into one collection: its items with metadata and bookmarks, the play
// order, the distinct composers and tags, and a sentence for each thing skipped. Packages are
// extracted, bounded, into the staging folder, where their PDFs stay until the import.
#include <filesystem>

#include "client/src/archives/forscore_records.hpp"
#include "client/src/archives/read_limits.hpp"

namespace client::archives {

ForscoreResult<ForscoreCollectionManifest> inspect_path_with(const std::filesystem::path& path,
                                                             const std::filesystem::path& staging,
                                                             const ForscoreLimits& limits);
inline ForscoreResult<ForscoreCollectionManifest> inspect_path(const std::filesystem::path& path,
                                                               const std::filesystem::path& staging) {
  return inspect_path_with(path, staging, ForscoreLimits{});
}

// Pages counted as "/Type" followed by white space and "/Page" not followed by a letter or digit.
uint64_t forscore_page_count(std::span<const uint8_t> bytes);

}  // namespace client::archives
