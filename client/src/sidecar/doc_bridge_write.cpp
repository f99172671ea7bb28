// The bridge's writing half: a state's entries stored as the document's items.
#include "client/src/sidecar/doc_bridge.hpp"
#include "base/src/codec_templates.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <tuple>

#include "base/src/codec.hpp"
#include "base/src/diag.hpp"
#include "client/src/sidecar/doc_bridge_maps.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sidecar/state_tables.hpp"

// Each record's binary writer is the module's, defined in sidecar_write.cpp.
CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_BINARY_WRITER_ELSEWHERE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_BINARY_WRITER_ELSEWHERE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_BINARY_WRITER_ELSEWHERE)

namespace client::sidecar {

namespace {

using namespace bridge_maps;

// Inserts one value per entry under the entry's own key and removes nothing, so a key that the
// document holds and the table lacks stays there. It neither opens nor commits a transaction: the
// caller does both.
template <class V>
void write_map(crdt::Map& map, crdt::TransactionMut& txn, const ById<V>& entries) {
  for (const auto& [key, value] : entries) {
    if constexpr (std::is_same_v<V, Bytes>) {
      // A table of plain Bytes is stored as it stands; other records go through encode_record
      // first.
      map.insert(txn, key, crdt::Value::bytes(value));
    } else {
      const Bytes b = base::encode_record(value);
      map.insert(txn, key, crdt::Value::bytes(b));
    }
  }
}

// Visits the fields at compile time, so each table reaches write_map with its own record type. A
// field is written only if it is a ById table without a codec of its own, and its slot in maps
// must be filled, since it is dereferenced unchecked.
template <std::size_t... I>
void write_all(const SidecarState& s, std::array<std::optional<crdt::Map>, kFieldCount>& maps,
               crdt::TransactionMut& txn, std::index_sequence<I...>) {
  auto tie = base::field_tie(s);
  auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    using F = std::tuple_element_t<K, base::field_types<SidecarState>>;
    if constexpr (is_by_id<F>::value && !has_own_codec(K)) write_map(*maps[K], txn, std::get<K>(tie));
  };
  (one(std::integral_constant<std::size_t, I>{}), ...);
}

// Gives kFieldCount for an unknown name, one past the last slot. The callers index maps with the
// result directly, so a name passed here must stand in kRootMaps.
constexpr std::size_t index_of(std::string_view name) {
  for (std::size_t i = 0; i < kFieldCount; ++i)
    if (kRootMaps[i] == name) return i;
  return kFieldCount;
}

}  // namespace

void sync_to_doc(const SidecarState& state, crdt::Doc& doc) {
  std::array<std::optional<crdt::Map>, kFieldCount> maps;
  // Root maps are taken before the transaction opens, as in the other writers here. A field with
  // an empty root name keeps an empty slot.
  for (std::size_t i = 0; i < kFieldCount; ++i)
    if (!kRootMaps[i].empty()) maps[i] = doc.get_or_insert_map(kRootMaps[i]);
  {
    auto txn = doc.transact_mut();
    if (!txn) {
      base::diag_err("sidecar", "The annotations could not be written: " + txn.error());
      // Leaves the crop and the score map unwritten too, as both come after this block.
      return;
    }
    write_all(state, maps, *txn, std::make_index_sequence<kFieldCount>{});
    hairpin::write_guides(*maps[index_of("hairpin_guides_map")], *txn, state.hairpin_guides);
    hairpin::write_patches(*maps[index_of("score_patches_map")], *txn, state.score_patches);
    hairpin::write_chords(*maps[index_of("chord_stamps_map")], *txn, state.chord_stamps);
    hairpin::write_staves(*maps[index_of("staff_bars_map")], *txn, state.staff_bars);
    auto& privacy = *maps[index_of("private_comments_map")];
    // A set is stored as a map: the id is the key and the value is just true.
    for (const auto& id : state.private_comments) privacy.insert(*txn, id, crdt::Value(true));
    txn->commit();
  }
  // The block above has ended its transaction, and the crop opens and commits another. Without a
  // crop, the document's stored one is left alone.
  if (state.document_crop) write_document_crop(doc, *state.document_crop);
  // An empty text does not erase the stored map; score_map::clear does that.
  if (!state.score_map.empty()) {
    auto map = score_map::root(doc);
    auto txn = doc.transact_mut();
    if (!txn) return;
    map.insert(*txn, kScoreKey, crdt::Value(std::string_view(state.score_map)));
    txn->commit();
  }
}

void SidecarState::sync_to_doc(crdt::Doc& doc) const { sidecar::sync_to_doc(*this, doc); }

namespace hairpin {
void write_chords(crdt::Map& map, crdt::TransactionMut& txn, const ById<shared::chord_symbol::ChordStampData>& v) {
  write_map(map, txn, v);
}
void write_guides(crdt::Map& map, crdt::TransactionMut& txn, const ById<shared::hairpin_guide::HairpinGuideData>& v) {
  write_map(map, txn, v);
}
void write_staves(crdt::Map& map, crdt::TransactionMut& txn, const ById<shared::staff_bar::StaffBarData>& v) {
  write_map(map, txn, v);
}
void write_patches(crdt::Map& map, crdt::TransactionMut& txn, const ById<shared::score_patch::ScorePatch>& v) {
  write_map(map, txn, v);
}
}  // namespace hairpin

void write_document_crop(crdt::Doc& doc, const geometry::DocumentCrop& crop) {
  auto map = doc.get_or_insert_map(kCropMap);
  auto txn = doc.transact_mut();
  // Gives up silently, unlike sync_to_doc's first transaction, which reports its error.
  if (!txn) return;
  const auto bytes = crop.encode();
  map.insert(*txn, kCropKey, crdt::Value::bytes(bytes));
  txn->commit();
}

namespace score_map {
crdt::Map root(crdt::Doc& doc) { return doc.get_or_insert_map(kScoreMap); }
void write(crdt::Map& root, crdt::TransactionMut& txn, const shared::score_map::ScoreMap& map) {
  // Kept in a local because the value below is built from a view of it.
  const std::string text = map.to_json();
  root.insert(txn, kScoreKey, crdt::Value(std::string_view(text)));
}
void clear(crdt::Map& root, crdt::TransactionMut& txn) { root.remove(txn, kScoreKey); }
}  // namespace score_map

}  // namespace client::sidecar
