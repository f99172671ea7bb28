// Reading one mark's author and removing a mark with the records that belong to it.
#include <initializer_list>

#include "client/src/canvas/hit_test/hit_test.hpp"

#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/echo_takes.hpp"
#include "client/src/tools/markup_codec.hpp"

namespace client::canvas::hit_test {

using tools::for_each_kind;
using tools::map_of;
using tools::SelKind;
using tools::whole_of;
namespace echo_takes = tools::echo_takes;

namespace {

// A map the document does not have is passed over, so callers need not check for it.
void remove_from(crdt::TransactionMut& txn, std::string_view map_name, std::string_view id) {
  if (auto map = txn.get_map(map_name)) map->remove(txn, id);
}

template <class Table>
void erase_key(Table& table, std::string_view id) {
  // The view is copied into a string to serve as the key. An absent id leaves the table as it was.
  auto it = table.find(std::string(id));
  if (it != table.end()) table.erase(it);
}

}  // namespace

// The map's name is known only at run time but the record type must be fixed at compile time, so
// every kind is offered and only one whose map has that name decodes the bytes.
std::optional<std::string> markup_author(const crdt::ReadTxn& txn, const SelectedItem& item) {
  const std::string_view name = map_of(item.kind());
  const auto map = txn.get_map(name);
  if (!map) return std::nullopt;
  const crdt::Value* v = map->get(txn, item.id());
  if (!v || !v->is_bytes()) return std::nullopt;
  std::optional<std::string> author;
  for_each_kind([&](const auto& kind) {
    using R = typename std::decay_t<decltype(kind)>::Record;
    // Once an author is found the remaining kinds do nothing; a failed decode leaves the field
    // empty, so another kind sharing the map may still try.
    if (author || kind.map != name) return;
    auto r = canvas::view_frame::decode_canonical<R>(v->as_bytes());
    if (r) author = std::move(r->author);
  });
  return author;
}

bool remove_markup(crdt::TransactionMut& txn, sidecar::SidecarState& state, const SelectedItem& item) {
  const std::string_view id = item.id();
  // A selection may name a handle, such as MetricRulerStart, while the switches below list whole
  // kinds only. Without this step, deleting by a handle would leave the companions behind.
  const SelKind whole = whole_of(item.kind());
  // The document's maps first (the kind's own and its companions), then the state's tables.
  for_each_kind([&](const auto& kind) {
    if (kind.map == map_of(whole)) remove_from(txn, kind.map, id);
  });
  switch (whole) {
    case SelKind::Comment:
      remove_from(txn, "private_comments_map", id);
      remove_from(txn, "comment_signs_map", id);
      break;
    case SelKind::MetricRuler:
      remove_from(txn, "metric_ruler_rhythms_map", id);
      remove_from(txn, "metric_ruler_beams_map", id);
      break;
    case SelKind::MaskingTape: remove_from(txn, "mask_states_map", id); break;
    default: break;
  }
  // The same kind match as for the document, now on the table that kind.table picks from the
  // state.
  for_each_kind([&](const auto& kind) {
    if (kind.map == map_of(whole)) erase_key(kind.table(state), id);
  });
  switch (whole) {
    case SelKind::Comment:
      erase_key(state.private_comments, id);
      erase_key(state.comment_signs, id);
      // The one path that returns true; the other kinds leave the switch and reach the false
      // below.
      return true;
    case SelKind::MetricRuler:
      erase_key(state.metric_ruler_rhythms, id);
      erase_key(state.metric_ruler_beams, id);
      break;
    case SelKind::Audio:
      // Whether or not the pin itself was there.
      echo_takes::remove_takes_of_pin(txn, state, id);
      break;
    default: break;
  }
  return false;
}

std::optional<std::string> Searcher::author(const crdt::ReadTxn& txn, const SelectedItem& item) const {
  return markup_author(txn, item);
}

bool Searcher::remove(crdt::TransactionMut& txn, sidecar::SidecarState& state, const SelectedItem& item) const {
  return remove_markup(txn, state, item);
}

}  // namespace client::canvas::hit_test
