#pragma once
// The two pure functions the autosave is gated by: the digest of the annotation document, kept in
// memory so that the sidecar (which carries a whole copy of the PDF) is rewritten only when the
// document changed since it was last saved or loaded, and the test of a state without marks, so
// that a score never marked gets no sidecar. The document commands below the application are
// handed both (`marks_tests`).
#include <cstdint>

#include "client/src/document_actions/autosave.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::sidecar {
struct SidecarState;
}

namespace client::app::autosave {

// SipHash-1-3 with zero keys over the length of the document's whole state as a version-1
// update (eight little-endian bytes) followed by that update. Opens a read transaction: the
// caller holds no write transaction on the document.
std::uint64_t marks_digest(const platform::crdt::Doc& doc);

// A state (its PDF path and embedded PDF still empty) holds no marks when it encodes to the size
// of the empty state.
bool is_unmarked(const sidecar::SidecarState& state);

// The two as the autosave and the document commands take them.
document_actions::autosave::MarksTests marks_tests();

}  // namespace client::app::autosave
