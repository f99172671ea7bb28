#pragma once
// Which mark of the room document lies under the pointer on a page. Every kind is searched in a
// fixed order (tapes on top, strokes last), the caller's filter decides who may touch what, and
// the answer is a selection naming the kind, the record and the grabbed handle.
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/hit_hooks.hpp"
#include "client/src/tools/selected_item.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::canvas::hit_test {

namespace crdt = platform::crdt;
using tools::HitPoint;
using tools::MarkFilter;
using tools::SelectedItem;

// The first mark under the pointer that the filter accepts, or nothing: (x, y) in page fractions
// of the view frame, the page rectangle W × H screen points, `scale` screen points per page point.
// Only reads the document, afresh on every call: nothing is kept for the next one. Inside a write
// transaction it also sees what that transaction has changed so far.
std::optional<SelectedItem> hit_test_where(uint16_t page, const crdt::ReadTxn& txn, const MarkFilter& filter, float x,
                                           float y, float W, float H, float scale);
// The same inside a write transaction: the finders that take one are handed it.
std::optional<SelectedItem> hit_test_where(uint16_t page, const crdt::TransactionMut& txn, const MarkFilter& filter,
                                           float x, float y, float W, float H, float scale);

// The `author` field of the record a selection names, read from its kind's map without any turn;
// nothing when the map, the entry or a decodable byte buffer is missing. A write transaction is
// passed as it is: the same reading.
std::optional<std::string> markup_author(const crdt::ReadTxn& txn, const SelectedItem& item);

// Removes the mark a selection names from its kind's map(s) and the state's table(s), with its
// companions: a ruler's rhythm and beams, a tape's shared state, a comment's private flag and sign,
// an audio pin's takes and their notes. Missing maps or ids count as removed already. True when
// the item is a comment (callers refresh the room's comment list), false otherwise.
bool remove_markup(crdt::TransactionMut& txn, sidecar::SidecarState& state, const SelectedItem& item);

// The search handed to the tools below the instrument tools, which cannot call it themselves:
// `hit_test_where`, `markup_author` and `remove_markup` as they are. It holds nothing.
class Searcher final : public tools::HitSearch {
 public:
  std::optional<SelectedItem> where(uint16_t page, const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                    const MarkFilter& filter, const HitPoint& at) const override;
  std::optional<SelectedItem> where(uint16_t page, const crdt::Doc& doc, const crdt::TransactionMut& txn,
                                    const MarkFilter& filter, const HitPoint& at) const override;
  std::optional<std::string> author(const crdt::ReadTxn& txn, const SelectedItem& item) const override;
  bool remove(crdt::TransactionMut& txn, sidecar::SidecarState& state, const SelectedItem& item) const override;
};

// The one search the application hands down (it holds nothing, so one serves every caller).
const Searcher& searcher();

}  // namespace client::canvas::hit_test
