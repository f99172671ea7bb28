// The bridge's reading of the second half of the state's tables, up to the last few (see
// doc_bridge_read_items.hpp).
#include "client/src/sidecar/doc_bridge_read_items.hpp"
#include "base/src/codec_templates.hpp"

#include "client/src/sidecar/state_tables.hpp"

// Each record's binary reader is made once for the module, in the sidecar_read_*.cpp files.
CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)

namespace client::sidecar {

namespace bridge_read {

void read_last_tables(const crdt::Doc& doc, const crdt::ReadTxn& txn, SidecarState& s, BridgeReport* report) {
  read_fields<kHalf>(doc, txn, s, report, std::make_index_sequence<kFinal - kHalf>{});
  read_final_tables(doc, txn, s, report);
}

}  // namespace bridge_read

}  // namespace client::sidecar
