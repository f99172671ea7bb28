#pragma once
// The read and write patterns of one record: read from its kind's map and turned into the view
// frame (nothing when the map, the entry or a decodable byte buffer is missing); written encoded
// into the map and, in the canonical frame, into the sidecar state's table of the kind.
#include <optional>
#include <string>
#include <string_view>

#include "client/src/tools/markup_codec.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::tools {

template <class R>
std::optional<R> read_record(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn,
                             std::string_view map_name, std::string_view id) {
  const auto map = doc.get_map(map_name);
  if (!map) return std::nullopt;
  const platform::crdt::Value* v = map->get(txn, id);
  if (!v || !v->is_bytes()) return std::nullopt;
  auto r = view_frame::decode<R>(v->as_bytes());
  if (!r) return std::nullopt;
  return std::move(*r);
}

template <class Kind>
void write_record(platform::crdt::TransactionMut& txn, sidecar::SidecarState& state, const Kind& kind,
                  const std::string& id, const typename Kind::Record& r) {
  auto map = txn.get_or_insert_map(kind.map);
  map.insert(txn, id, platform::crdt::Value::bytes(view_frame::encode(r)));
  kind.table(state).insert_or_assign(id, view_frame::store(r));
}

}  // namespace client::tools
