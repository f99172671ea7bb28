#include "client/src/tools/violin_stamp.hpp"

#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/paged_move.hpp"
#include "client/src/tools/view_frame.hpp"
#include "shared/src/violin_stamp/stamp_layout.hpp"

namespace client::tools::violin_stamp {

namespace crdt = platform::crdt;
namespace vs = ::shared::violin_stamp;

std::vector<vs::ViolinStampData> violin_stamps_at(const crdt::ReadTxn& txn, uint16_t page, uint8_t family, Vec2 pos,
                                                  float w, float h, float scale) {
  std::vector<vs::ViolinStampData> out;
  const auto map = txn.get_map(kinds::violin_stamp.map);
  if (!map) return out;
  // Sorted keys: the same click finds the same mark first every time.
  for (const auto& key : map->keys(txn)) {
    const crdt::Value* value = map->get(txn, key);
    if (!value || !value->is_bytes()) continue;
    auto r = view_frame::decode<vs::ViolinStampData>(value->as_bytes());
    if (!r || r->page_index != page) continue;
    if (family != kAnyFamily && static_cast<uint8_t>(vs::family(r->symbol)) != family) continue;
    if (!vs::hit(r->symbol, r->pos[0] * w, r->pos[1] * h, r->size * scale, pos[0] * w, pos[1] * h)) continue;
    out.push_back(std::move(*r));
  }
  return out;
}

std::optional<vs::ViolinStampData> violin_stamp_at(const crdt::ReadTxn& txn, uint16_t page, uint8_t family, Vec2 pos,
                                                   float w, float h, float scale) {
  auto all = violin_stamps_at(txn, page, family, pos, w, h, scale);
  if (all.empty()) return std::nullopt;
  return std::move(all.front());
}

void move_in(crdt::TransactionMut& txn, sidecar::ById<vs::ViolinStampData>& stamps, std::string_view id, float dx,
             float dy, uint16_t page_count) {
  move_paged_record_in(txn, kinds::violin_stamp.map, stamps, id, dx, dy, page_count);
}

}  // namespace client::tools::violin_stamp
