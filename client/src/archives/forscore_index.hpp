#pragma once
// The two text forms forScore writes beside its PDFs: a CSV index (one row per score or piece,
// comma, semicolon or tab separated) and a setlist manifest ("manifest.xml", one <item> per step).
// Pure functions over decoded text; nothing here fails.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/archives/forscore_records.hpp"

namespace client::archives {

// Trimmed of Unicode white space and in Normalization Form C.
std::string nfc(std::string_view text);
// The pieces between any of `separators`, each through nfc, empty pieces dropped.
std::vector<std::string> split_list(std::string_view text, std::string_view separators);

char detect_delimiter(std::string_view text);
std::vector<std::vector<std::string>> csv_records(std::string_view text, char delimiter);
std::vector<ForscoreScoreMetadata> parse_csv(std::string_view text);

struct SetlistXmlItem {
  std::size_t sequence = 0;
  std::string file;
  std::string title;
  std::optional<std::string> composer;
  std::size_t page = 1;
  std::optional<std::size_t> pages;
  bool operator==(const SetlistXmlItem&) const = default;
};
using SetlistXml = std::pair<std::string, std::vector<SetlistXmlItem>>;

// The setlist's name and its items sorted by sequence; none without a <setlist start tag.
std::optional<SetlistXml> parse_setlist_xml(std::string_view text);
// One attribute of a start tag's text, unescaped and through nfc.
std::optional<std::string> xml_attr(std::string_view tag, std::string_view name);

}  // namespace client::archives
