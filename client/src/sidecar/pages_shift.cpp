#include "client/src/sidecar/pages_shift.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "platform/src/crdt/doc.hpp"

namespace client::sidecar::pages {

namespace {

// An unsigned decimal number within 64 bits, a leading "+" allowed.
std::optional<std::uint64_t> unsigned_decimal(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

}  // namespace

std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_page_shift(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto seq = unsigned_decimal(text.substr(0, colon));
  const auto n = unsigned_decimal(text.substr(colon + 1));
  if (!seq || !n) return std::nullopt;
  return std::make_pair(*seq, *n);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> read_page_shift(const platform::crdt::Doc& doc) {
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  auto map = doc.get_map("room_metadata");
  if (!map) return std::nullopt;
  const platform::crdt::Value* v = map->get(*txn, "last_page_shift");
  if (!v || !v->is_string()) return std::nullopt;
  return parse_page_shift(v->as_string());
}

ShiftAdoption adopt_page_shift(const std::optional<std::pair<std::uint64_t, std::uint64_t>>& record, bool first,
                               std::uint64_t last_seen, std::size_t current_page) {
  ShiftAdoption a{last_seen, current_page, false};
  // A first document starts the count afresh: what was seen of another score's shifts says
  // nothing of this one's.
  if (first) {
    a.last_seen = record ? record->first : 0;
    return a;
  }
  if (!record) return a;
  const auto [seq, n] = *record;
  if (seq <= last_seen) return a;
  a.last_seen = seq;
  // A count beyond the 16-bit page index cannot come from an insertion; a zero count still
  // brings the view back to the page in view.
  if (n > 65535) return a;
  a.current_page = current_page + static_cast<std::size_t>(n);
  a.scroll = true;
  return a;
}

std::uint64_t record_page_shift(platform::crdt::Doc& doc, std::uint64_t n) {
  if (n == 0) return 0;
  const auto last = read_page_shift(doc);
  const std::uint64_t seq = last ? last->first + 1 : 1;
  auto map = doc.get_or_insert_map("room_metadata");
  auto txn = doc.transact_mut();
  if (!txn) return 0;
  map.insert(*txn, "last_page_shift", platform::crdt::Value(fmt::format("{}:{}", seq, n)));
  return seq;
}

}  // namespace client::sidecar::pages
