#include "client/src/tools/piano_stamp.hpp"

#include <string>

#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/paged_move.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/tools/view_frame.hpp"

namespace client::tools::piano_stamp {

namespace crdt = platform::crdt;
namespace ps = ::shared::piano_stamp;

std::vector<ps::PianoStampData> piano_stamps_at(const crdt::ReadTxn& txn, uint16_t page, PianoKindFilter filter,
                                                Vec2 pos, float w, float h, float scale) {
  std::vector<ps::PianoStampData> out;
  const auto map = txn.get_map(kinds::piano_stamp.map);
  if (!map) return out;
  const Vec2 pointer{pos[0] * w, pos[1] * h};
  // Sorted keys: the same click finds the same mark first every time.
  for (const auto& key : map->keys(txn)) {
    const crdt::Value* value = map->get(txn, key);
    if (!value || !value->is_bytes()) continue;
    auto r = view_frame::decode<ps::PianoStampData>(value->as_bytes());
    if (!r || r->page_index != page) continue;
    const bool finger = ps::is_finger(r->symbol);
    if ((filter == PianoKindFilter::Fingers && !finger) || (filter == PianoKindFilter::Pedals && finger)) continue;
    if (!r->hit({r->pos[0] * w, r->pos[1] * h}, r->size * scale, pointer)) continue;
    out.push_back(std::move(*r));
  }
  return out;
}

std::optional<ps::PianoStampData> piano_stamp_at(const crdt::ReadTxn& txn, uint16_t page, PianoKindFilter filter,
                                                 Vec2 pos, float w, float h, float scale) {
  auto all = piano_stamps_at(txn, page, filter, pos, w, h, scale);
  if (all.empty()) return std::nullopt;
  return std::move(all.front());
}

void move_in(crdt::TransactionMut& txn, sidecar::ById<ps::PianoStampData>& stamps, std::string_view id, float dx,
             float dy, uint16_t page_count) {
  move_paged_record_in(txn, kinds::piano_stamp.map, stamps, id, dx, dy, page_count);
}

}  // namespace client::tools::piano_stamp
