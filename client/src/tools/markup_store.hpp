#pragma once
// Reading one mark's author from the room document and removing a mark with the records that
// belong to it, in the document and in the sidecar state that mirrors it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/selected_item.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::tools {

namespace crdt = platform::crdt;

// The `author` field of the record a selection names, read from its kind's map without any turn;
// nothing when the map, the entry or a decodable byte buffer is missing.
// A write transaction is passed as it is: the same reading.
std::optional<std::string> markup_author(const crdt::ReadTxn& txn, const SelectedItem& item);

// Removes the mark a selection names from its kind's map(s) and the state's table(s), with its
// companions: a ruler's rhythm and beams, a tape's shared state, a comment's private flag and sign,
// an audio pin's takes and their notes. Missing maps or ids count as removed already. True when
// the item is a comment (callers refresh the room's comment list), false otherwise.
bool remove_markup(crdt::Doc& doc, crdt::TransactionMut& txn, sidecar::SidecarState& state, const SelectedItem& item);

}  // namespace client::tools
