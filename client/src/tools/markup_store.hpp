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
std::optional<std::string> markup_author(const crdt::Doc& doc, const crdt::ReadTxn& txn, const SelectedItem& item);

// Which recorded takes belong to an audio pin. The takes' own records belong to the audio pins'
// take feature; until it is here, no pin has takes.
class PinTakes {
 public:
  virtual ~PinTakes() = default;
  virtual std::vector<std::string> takes_of_pin(const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                                std::string_view pin_id) const = 0;
};
// Answers that a pin has no takes.
const PinTakes& no_pin_takes();

// Removes the mark a selection names from its kind's map(s) and the state's table(s), with its
// companions: a ruler's rhythm and beams, a tape's shared state, a comment's private flag and sign,
// an audio pin's takes and their notes. Missing maps or ids count as removed already. True when
// the item is a comment (callers refresh the room's comment list), false otherwise.
bool remove_markup(crdt::Doc& doc, crdt::TransactionMut& txn, sidecar::SidecarState& state, const SelectedItem& item,
                   const PinTakes& takes = no_pin_takes());

}  // namespace client::tools
