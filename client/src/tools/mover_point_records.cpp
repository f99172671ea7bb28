// The Mover's rewrites of records placed at one point: texts, comment and audio pins, the glyph
// stamps and chord diagrams.
#include "client/src/tools/mover_records.hpp"

namespace client::tools::mover_records {

// Turns the selection's kind into its constant, then leaves reading, changing and writing back to
// rewrite.
std::optional<bool> move_point_record(SelKind kind, crdt::Doc& d, crdt::TransactionMut& txn, sidecar::SidecarState& s,
                                      const std::string& id, float du, float dv, uint16_t pc) {
  // A generic lambda, because each case passes a different record type. The move comes before
  // follow, which picks the page from the y already shifted; nullptr is passed because these
  // records have no second y to carry along.
  auto at_pos = [&](auto& r) {
    r.pos[0] += du;
    r.pos[1] += dv;
    follow(r.page_index, pc, r.pos[1], nullptr);
  };
  switch (kind) {
    case SelKind::Text: return rewrite(d, txn, s, kinds::text, id, at_pos);
    case SelKind::Comment: return rewrite(d, txn, s, kinds::comment, id, at_pos);
    case SelKind::Audio: return rewrite(d, txn, s, kinds::audio, id, at_pos);
    case SelKind::ZorvStamp: return rewrite(d, txn, s, kinds::zorv, id, at_pos);
    case SelKind::LhStamp: return rewrite(d, txn, s, kinds::lh, id, at_pos);
    case SelKind::StringStamp: return rewrite(d, txn, s, kinds::string_stamp, id, at_pos);
    case SelKind::AccidentalStamp: return rewrite(d, txn, s, kinds::accidental, id, at_pos);
    case SelKind::FretboardDiagram: return rewrite(d, txn, s, kinds::fretboard, id, at_pos);
    case SelKind::NotationStamp: return rewrite(d, txn, s, kinds::notation, id, at_pos);
    // None means the kind is not handled here, while false means it is but its record could not be
    // read.
    default: return std::nullopt;
  }
}

}  // namespace client::tools::mover_records
