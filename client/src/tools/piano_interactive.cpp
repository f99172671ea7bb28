#include "client/src/tools/piano_interactive.hpp"

#include <string>

#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/page_pitch.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/piano_interactive/piano_interactive.hpp"

namespace client::tools::piano_interactive {

namespace crdt = platform::crdt;
namespace pk = ::shared::piano_keyboard;

std::optional<pk::PianoMarkData> decode(const crdt::Value& value) {
  if (!value.is_bytes()) return std::nullopt;
  auto r = view_frame::decode<pk::PianoMarkData>(value.as_bytes());
  if (!r) return std::nullopt;
  return std::move(*r);
}

std::vector<pk::PianoMarkData> piano_marks_at(const crdt::Doc& doc, const crdt::ReadTxn& txn, uint16_t page, Vec2 pos,
                                              float w, float h, float scale) {
  std::vector<pk::PianoMarkData> out;
  const auto map = doc.get_map(kinds::piano_mark.map);
  if (!map) return out;
  // Sorted keys: the same click finds the same mark first every time.
  for (const auto& key : map->keys(txn)) {
    const crdt::Value* value = map->get(txn, key);
    if (!value) continue;
    auto r = decode(*value);
    if (!r || r->page_index != page) continue;
    if (!::shared::piano_interactive::hit(r->mark, {r->pos[0] * w, r->pos[1] * h}, r->size * scale, {pos[0] * w, pos[1] * h}))
      continue;
    out.push_back(std::move(*r));
  }
  return out;
}

void move_in(crdt::Doc& doc, crdt::TransactionMut& txn, sidecar::SidecarState& state, std::string_view id, float dx,
             float dy, uint16_t page_count) {
  auto r = read_record<pk::PianoMarkData>(doc, txn, kinds::piano_mark.map, id);
  if (!r) return;
  r->pos[0] += dx;
  const auto [page, y] = adjust_page_and_y(r->page_index, page_count, r->pos[1] + dy);
  r->page_index = page;
  r->pos[1] = y;
  write_record(txn, state, kinds::piano_mark, std::string(id), *r);
}

}  // namespace client::tools::piano_interactive
