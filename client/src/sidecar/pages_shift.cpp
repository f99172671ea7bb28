#include "client/src/sidecar/pages_shift.hpp"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::sidecar::pages {

namespace {

// Every mark that sits on a page moves down by n pages.
template <class Map>
void shift_map(Map& records, std::uint64_t n) {
  for (auto& [id, record] : records) {
    if constexpr (requires { record.page_index; }) {
      using Index = decltype(record.page_index);
      record.page_index = static_cast<Index>(std::min<std::uint64_t>(record.page_index + n, 65535));
    }
  }
}

void shift_records(sidecar::SidecarState& s, std::uint64_t n) {
  shift_map(s.strokes, n);
  shift_map(s.texts, n);
  shift_map(s.barres, n);
  shift_map(s.comments, n);
  shift_map(s.audios, n);
  shift_map(s.zorv_stamps, n);
  shift_map(s.lh_stamps, n);
  shift_map(s.string_stamps, n);
  shift_map(s.ligados, n);
  shift_map(s.accidental_stamps, n);
  shift_map(s.voice_highlights, n);
  shift_map(s.fretboard_diagrams, n);
  shift_map(s.notation_stamps, n);
  shift_map(s.metric_rulers, n);
  shift_map(s.violin_stamps, n);
  shift_map(s.violin_guides, n);
  shift_map(s.violin_fingerboards, n);
  shift_map(s.violin_harmonics, n);
  shift_map(s.piano_stamps, n);
  shift_map(s.piano_guides, n);
  shift_map(s.piano_marks, n);
  shift_map(s.piano_keyboards, n);
  shift_map(s.masks, n);
  shift_map(s.hairpin_guides, n);
  shift_map(s.score_patches, n);
  shift_map(s.chord_stamps, n);
  shift_map(s.staff_bars, n);
}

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

void shift_marks(platform::crdt::Doc& doc, std::uint64_t n) {
  sidecar::SidecarState state = sidecar::from_doc(doc);
  shift_records(state, n);
  sidecar::sync_to_doc(state, doc);
}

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
  if (n == 0 || n > 65535) return a;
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
