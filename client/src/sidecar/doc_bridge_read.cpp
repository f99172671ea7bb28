// The bridge's reading half: the document's items decoded into a state (the rest of the first
// half of its tables in doc_bridge_read_second.cpp, the second half in doc_bridge_read_tables.cpp
// and doc_bridge_read_final.cpp).
#include "client/src/sidecar/doc_bridge_read_items.hpp"
#include "base/src/codec_templates.hpp"

#include <string_view>
#include <tuple>

#include <fmt/format.h>

#include "base/src/codec.hpp"
#include "base/src/diag.hpp"
#include "client/src/sidecar/doc_bridge_maps.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sidecar/state_tables.hpp"

// Each record's binary reader is made once for the module, in the sidecar_read_*.cpp files.
CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)

namespace client::sidecar {

namespace bridge_read {

void read_items(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view name, void* table, AddItem add,
                BridgeReport* report) {
  auto map = doc.get_map(name);
  if (!map) return;
  std::uint32_t values = 0;
  map->for_each(txn, [&](std::string_view key, const crdt::Value& value) {
    ++values;
    if ((!value.is_bytes() || !add(table, key, value.as_bytes())) && report) ++report->skipped;
  });
  // Nested shared types are no values at all; they are left out too.
  const std::uint32_t all = map->len(txn);
  if (report && all > values) report->skipped += all - values;
}

void read_first_tables(const crdt::Doc& doc, const crdt::ReadTxn& txn, SidecarState& s, BridgeReport* report) {
  read_fields<0>(doc, txn, s, report, std::make_index_sequence<kSecond>{});
  read_second_tables(doc, txn, s, report);
}

}  // namespace bridge_read

namespace {

using namespace bridge_maps;

bool is_full_page(const canvas::DocumentCrop& c) { return c == canvas::DocumentCrop{}; }

}  // namespace

SidecarState from_doc(const crdt::Doc& doc, BridgeReport* report) {
  SidecarState state;
  BridgeReport local;
  auto txn = doc.transact();
  if (!txn) {
    base::diag_err("sidecar", "The annotations could not be read: " + txn.error());
    if (report) *report = local;
    return state;
  }
  bridge_read::read_first_tables(doc, *txn, state, &local);
  bridge_read::read_last_tables(doc, *txn, state, &local);
  // Privacy is the key alone, whatever the value.
  state.private_comments.clear();
  if (auto m = doc.get_map("private_comments_map"))
    for (auto& key : m->keys(*txn)) state.private_comments.insert(std::move(key));
  if (auto crop = stored_document_crop(doc, *txn); crop && !is_full_page(*crop)) state.document_crop = crop;
  if (auto text = score_map::read_json(doc, *txn)) state.score_map = std::move(*text);
  if (local.skipped > 0)
    base::diag("sidecar",
               fmt::format("{} annotation item{} could not be read; the document keeps {} unchanged", local.skipped,
                           local.skipped == 1 ? "" : "s", local.skipped == 1 ? "it" : "them"));
  if (report) *report = local;
  return state;
}

std::optional<canvas::DocumentCrop> stored_document_crop(const crdt::Doc& doc, const crdt::ReadTxn& txn) {
  auto map = doc.get_map(kCropMap);
  if (!map) return std::nullopt;
  const crdt::Value* v = map->get(txn, kCropKey);
  if (!v || !v->is_bytes()) return std::nullopt;
  return canvas::DocumentCrop::decode(v->as_bytes());
}

namespace score_map {
std::optional<std::string> read_json(const crdt::Doc& doc, const crdt::ReadTxn& txn) {
  auto map = doc.get_map(kScoreMap);
  if (!map) return std::nullopt;
  const crdt::Value* v = map->get(txn, kScoreKey);
  if (!v || !v->is_string()) return std::nullopt;
  return std::string(v->as_string());
}
}  // namespace score_map

}  // namespace client::sidecar
