#pragma once
// Scores handed back to forScore in the two text forms its importer reads: a CSV index, and a
// ".4ss" setlist package (a ZIP holding "manifest.xml", "index.csv" and the setlist's PDFs).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/archives/forscore_records.hpp"
#include "shared/src/library/manifest.hpp"

namespace client::archives {

// The whole score, then one entry per bookmark.
std::vector<ForscoreScoreMetadata> to_forscore(const shared::library::ScoreRecord& record);
std::string csv_escape(std::string_view cell);
std::string xml_escape(std::string_view text);
// Ten cells: Title, Composer, Genre, Tags, Rating, Difficulty, Time, Key, Page, Reference.
std::string csv_row(const ForscoreScoreMetadata& m);
// The header and every row, each line ending in CR LF.
std::string export_csv(const std::vector<shared::library::ScoreRecord>& records);

// (score id, PDF entry name inside the package)
using PackageNames = std::vector<std::pair<std::string, std::string>>;
std::string setlist_manifest_xml(const shared::library::SetlistRecord& setlist,
                                 const std::vector<shared::library::ScoreRecord>& scores, const PackageNames& names);
base::Result<std::vector<uint8_t>> export_setlist_4ss(const shared::library::SetlistRecord& setlist,
                                                      const std::vector<shared::library::ScoreRecord>& scores);

}  // namespace client::archives
