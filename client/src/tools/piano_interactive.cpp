/*
 * Reads piano marks out of a transaction's map, tests them against a pointer, and passes moves to
 * the shared paged step. The search decodes each value with the same function callers can use, so
 * one unreadable value is skipped and the rest are still found.
 */
#include "client/src/tools/piano_interactive.hpp"

#include <string>

#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/paged_move.hpp"
#include "shared/src/piano_interactive/piano_interactive.hpp"

namespace client::tools::piano_interactive {

namespace crdt = platform::crdt;
namespace pk = ::shared::piano_keyboard;

std::optional<pk::PianoMarkData> decode(const crdt::Value& value) {
  if (!value.is_bytes()) return std::nullopt;
  auto r = canvas::view_frame::decode<pk::PianoMarkData>(value.as_bytes());
  if (!r) return std::nullopt;
  return std::move(*r);
}

std::vector<pk::PianoMarkData> piano_marks_at(const crdt::ReadTxn& txn, uint16_t page, Vec2 pos, float w, float h,
                                              float scale) {
  std::vector<pk::PianoMarkData> out;
  const auto map = txn.get_map(kinds::piano_mark.map);
  if (!map) return out;
  // Sorted keys: the same click finds the same mark first every time.
  for (const auto& key : map->keys(txn)) {
    const crdt::Value* value = map->get(txn, key);
    if (!value) continue;
    auto r = decode(*value);
    if (!r || r->page_index != page) continue;
    // Fractions are scaled to lengths first, so that x and y count alike on an oblong page: at 600
    // by 800, (0.5, 0.25) becomes (300, 200).
    if (!::shared::piano_interactive::hit(r->mark, {r->pos[0] * w, r->pos[1] * h}, r->size * scale, {pos[0] * w, pos[1] * h}))
      continue;
    out.push_back(std::move(*r));
  }
  return out;
}

void move_in(crdt::TransactionMut& txn, sidecar::ById<pk::PianoMarkData>& marks, std::string_view id, float dx,
             float dy, uint16_t page_count) {
  // An id that is absent or does not decode leaves both the map and `marks` untouched.
  move_paged_record_in(txn, kinds::piano_mark.map, marks, id, dx, dy, page_count);
}

}  // namespace client::tools::piano_interactive
