/*
 * Decides which tips of a rail are new and whether its tip bar shows. close stores the keys of the
 * rail's tips as its seen set, and new_tips and visible compare through the same keys, so a
 * changed leading symbol does not make a tip new.
 */
#include "client/src/history/tip_ledger.hpp"

#include <algorithm>

#include "base/src/json_codec.hpp"

namespace client::history {

namespace {

bool seen_in(const TipLedgerEntry& e, std::string_view tip) { return e.seen.count(tip_key(tip)) > 0; }

}  // namespace

std::string tip_key(std::string_view tip) {
  std::size_t i = 0;
  while (i < tip.size()) {
    const auto c = static_cast<unsigned char>(tip[i]);
    const bool white = c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
    // Stops at the first ASCII character that is not white space: "💡 Tap é" gives "Tap é", later
    // accents untouched.
    if (c < 0x80 && !white) break;
    ++i;  // a byte of a non-ASCII character, or white space
  }
  return std::string(tip.substr(i));
}

std::vector<std::string_view> TipLedger::new_tips(std::string_view rail, std::span<const std::string_view> tips) const {
  const auto it = find(std::string(rail));
  if (it == end()) return {};
  std::vector<std::string_view> out;
  // Repeats are found by full text, not by key, so two unseen tips differing only in their leading
  // symbol are both listed.
  for (auto tip : tips)
    if (!seen_in(it->second, tip) && std::find(out.begin(), out.end(), tip) == out.end()) out.push_back(tip);
  return out;
}

bool TipLedger::visible(std::string_view rail, std::span<const std::string_view> tips, bool switch_on) const {
  if (!switch_on) return false;
  if (empty()) return true;
  const auto it = find(std::string(rail));
  if (it == end() || it->second.open) return true;
  if (tips.empty()) return false;
  return std::any_of(tips.begin(), tips.end(), [&](std::string_view t) { return !seen_in(it->second, t); });
}

void TipLedger::close(std::string_view rail, std::span<const std::string_view> tips) {
  // Creates a missing entry, so even closing without tips ends the rail's showing by default.
  TipLedgerEntry& entry = (*this)[std::string(rail)];
  entry.seen.clear();
  for (auto tip : tips) entry.seen.insert(tip_key(tip));
  entry.open = false;
}

void TipLedger::seed_all_seen(std::span<const std::pair<std::string_view, std::vector<std::string_view>>> rails) {
  for (const auto& [rail, tips] : rails) close(rail, tips);
}

bool TipLedger::tessaline_json_read(base::json::Cursor& c, TipLedger& out) {
  return base::json::get(c, static_cast<Rails&>(out));
}

void TipLedger::tessaline_json_write(base::json::Writer& w, const TipLedger& v) {
  base::json::put(w, static_cast<const Rails&>(v));
}

}  // namespace client::history
