/*
 * Finds the bowed-string stamps under a pointer and moves one of them, by giving the shared record
 * helpers the violin stamp map and a hit test.
 */
#include "client/src/tools/violin_stamp.hpp"

#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/paged_move.hpp"
#include "client/src/tools/stamp_hits.hpp"
#include "shared/src/violin_stamp/stamp_layout.hpp"

namespace client::tools::violin_stamp {

namespace crdt = platform::crdt;
namespace vs = ::shared::violin_stamp;

std::vector<vs::ViolinStampData> violin_stamps_at(const crdt::ReadTxn& txn, uint16_t page, uint8_t family, Vec2 pos,
                                                  float w, float h, float scale) {
  return records_hit<vs::ViolinStampData>(txn, kinds::violin_stamp.map, page, [&](const vs::ViolinStampData& r) {
    // The sentinel is tested first, so with kAnyFamily no stamp is turned away for its family.
    // Positions are page fractions and are multiplied by w and h before the hit test: 0.5 on a
    // page 800 wide is 400.
    if (family != kAnyFamily && static_cast<uint8_t>(vs::family(r.symbol)) != family) return false;
    return vs::hit(r.symbol, r.pos[0] * w, r.pos[1] * h, r.size * scale, pos[0] * w, pos[1] * h);
  });
}

std::optional<vs::ViolinStampData> violin_stamp_at(const crdt::ReadTxn& txn, uint16_t page, uint8_t family, Vec2 pos,
                                                   float w, float h, float scale) {
  return first_hit(violin_stamps_at(txn, page, family, pos, w, h, scale));
}

void move_in(crdt::TransactionMut& txn, sidecar::ById<vs::ViolinStampData>& stamps, std::string_view id, float dx,
             float dy, uint16_t page_count) {
  // Writes through the caller's transaction, so the move belongs to whatever else that transaction
  // holds.
  move_paged_record_in(txn, kinds::violin_stamp.map, stamps, id, dx, dy, page_count);
}

}  // namespace client::tools::violin_stamp
