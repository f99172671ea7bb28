// The bridge's reading of the state's last tables, and of the tables the hairpin tool reads on
// its own (see doc_bridge_read_items.hpp).
#include "client/src/sidecar/doc_bridge_read_items.hpp"
#include "base/src/codec_templates.hpp"

#include "client/src/sidecar/state_tables.hpp"

// Each record's binary reader is made once for the module, in the sidecar_read_*.cpp files.
CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)

namespace client::sidecar {

namespace bridge_read {

void read_final_tables(const crdt::Doc& doc, const crdt::ReadTxn& txn, SidecarState& s, BridgeReport* report) {
  read_fields<kFinal>(doc, txn, s, report, std::make_index_sequence<kFieldCount - kFinal>{});
}

}  // namespace bridge_read

using bridge_read::read_one;

namespace hairpin {
ById<shared::chord_symbol::ChordStampData> read_chords(const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                                       BridgeReport* report) {
  return read_one<shared::chord_symbol::ChordStampData>(doc, txn, "chord_stamps_map", report);
}
ById<shared::hairpin_guide::HairpinGuideData> read_guides(const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                                          BridgeReport* report) {
  return read_one<shared::hairpin_guide::HairpinGuideData>(doc, txn, "hairpin_guides_map", report);
}
ById<shared::staff_bar::StaffBarData> read_staves(const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                                  BridgeReport* report) {
  return read_one<shared::staff_bar::StaffBarData>(doc, txn, "staff_bars_map", report);
}
ById<shared::score_patch::ScorePatch> read_patches(const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                                   BridgeReport* report) {
  return read_one<shared::score_patch::ScorePatch>(doc, txn, "score_patches_map", report);
}
}  // namespace hairpin

}  // namespace client::sidecar
