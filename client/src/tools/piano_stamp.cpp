/*
 * Finds the piano stamps under a pointer, narrowed by kind, and moves a stamp across pages. The
 * single lookup is built on the list search, so both apply the same filter and hit test.
 */
#include "client/src/tools/piano_stamp.hpp"

#include <string>

#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/paged_move.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/tools/stamp_hits.hpp"

namespace client::tools::piano_stamp {

namespace crdt = platform::crdt;
namespace ps = ::shared::piano_stamp;

std::vector<ps::PianoStampData> piano_stamps_at(const crdt::ReadTxn& txn, uint16_t page, PianoKindFilter filter,
                                                Vec2 pos, float w, float h, float scale) {
  const Vec2 pointer{pos[0] * w, pos[1] * h};
  return records_hit<ps::PianoStampData>(txn, kinds::piano_stamp.map, page, [&](const ps::PianoStampData& r) {
    const bool finger = ps::is_finger(r.symbol);
    // A filter that is neither Fingers nor Pedals lets both kinds through.
    if ((filter == PianoKindFilter::Fingers && !finger) || (filter == PianoKindFilter::Pedals && finger)) return false;
    return r.hit({r.pos[0] * w, r.pos[1] * h}, r.size * scale, pointer);
  });
}

std::optional<ps::PianoStampData> piano_stamp_at(const crdt::ReadTxn& txn, uint16_t page, PianoKindFilter filter,
                                                 Vec2 pos, float w, float h, float scale) {
  return first_hit(piano_stamps_at(txn, page, filter, pos, w, h, scale));
}

void move_in(crdt::TransactionMut& txn, sidecar::ById<ps::PianoStampData>& stamps, std::string_view id, float dx,
             float dy, uint16_t page_count) {
  // Only y changes the page: 0.9 moved by 0.3 gives 1.2, which becomes 0.15 on the next page if
  // there is one; x would stay at 1.2.
  move_paged_record_in(txn, kinds::piano_stamp.map, stamps, id, dx, dy, page_count);
}

}  // namespace client::tools::piano_stamp
