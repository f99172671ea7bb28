#pragma once
// Which tips each tool rail has shown, and where the tip bar was opened again.
#include <map>
#include <set>
#include <string>

#include "base/src/fields.hpp"

namespace client::history {

struct TipLedgerEntry {
  std::set<std::string> seen;
  bool open = false;
  TESSALINE_RECORD(TipLedgerEntry, seen, open)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const TipLedgerEntry&) const = default;
};

// Keyed by rail: "main", "music", "violin", "guitar", "piano", "favorites".
using TipLedger = std::map<std::string, TipLedgerEntry>;

}  // namespace client::history
