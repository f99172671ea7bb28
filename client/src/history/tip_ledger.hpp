#pragma once
// Which tips each tool rail has shown, and where the tip bar was opened again.
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/src/fields.hpp"
#include "base/src/json.hpp"

namespace client::history {

struct TipLedgerEntry {
  std::set<std::string> seen;
  bool open = false;
  TESSALINE_RECORD(TipLedgerEntry, seen, open)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const TipLedgerEntry&) const = default;
};

// A tip as the ledger keeps it seen: its text with every leading character that is not ASCII, or
// is white space, removed (the bulb and the space before the words).
std::string tip_key(std::string_view tip);

// Keyed by rail: "main", "music", "violin", "guitar", "piano", "favorites". Stored as an object of
// the entries keyed by rail.
struct TipLedger : std::map<std::string, TipLedgerEntry> {
  using Rails = std::map<std::string, TipLedgerEntry>;
  using Rails::Rails;

  // The rail's tips, in order and without repeats, whose keys it has not seen; none for a rail
  // with no entry.
  std::vector<std::string_view> new_tips(std::string_view rail, std::span<const std::string_view> tips) const;
  // Whether the tip bar shows on the rail: never with the switch off; always with an empty ledger,
  // on a rail with no entry or one opened again; else while the rail lists a tip not seen.
  bool visible(std::string_view rail, std::span<const std::string_view> tips, bool switch_on) const;
  // The rail's tips become its whole seen set, and it is no longer open.
  void close(std::string_view rail, std::span<const std::string_view> tips);
  // `close` for each rail in order.
  void seed_all_seen(std::span<const std::pair<std::string_view, std::vector<std::string_view>>> rails);

  friend bool operator==(const TipLedger&, const TipLedger&) = default;
  static bool tessaline_json_read(base::json::Cursor& c, TipLedger& out);
  static void tessaline_json_write(base::json::Writer& w, const TipLedger& v);
};

}  // namespace client::history
