#include "client/src/app/autosave.hpp"

#include <vector>

#include "base/src/hash.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace client::app::autosave {

std::uint64_t marks_digest(const platform::crdt::Doc& doc) {
  // Read inside a transaction of its own, so that the document is held still while it is encoded.
  // Every caller runs on the interface thread between edits, so no write can be open; were one
  // open, the store is encoded as it stands.
  const auto txn = doc.transact();
  const std::vector<std::uint8_t> update = txn ? txn->encode_state_as_update_v1() : doc.encode_state_as_update_v1();
  base::SipHasher13 h(0, 0);
  h.write_u64_le(update.size());
  h.write(update);
  return h.finish();
}

bool is_unmarked(const sidecar::SidecarState& state) {
  static const std::uint64_t empty = sidecar::sidecar_size(sidecar::SidecarState{});
  return sidecar::sidecar_size(state) == empty;
}

document_actions::autosave::MarksTests marks_tests() { return {&marks_digest, &is_unmarked}; }

}  // namespace client::app::autosave
