#pragma once
// The definitions of the record reads and writes (record_io.hpp), for the four files that
// compile them for their groups of kinds: record_io_marks.cpp, record_io_stamps.cpp,
// record_io_instruments.cpp and record_io_notation.cpp.
#include <type_traits>
#include <utility>

#include "client/src/tools/record_io.hpp"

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

template <const auto& kind>
using KindOf = std::remove_cvref_t<decltype(kind)>;

}  // namespace client::tools

// The read and the write of one kind's record, made in the file that names it.
#define TESSALINE_RECORD_IO(kind)                                                                          \
  template std::optional<KindOf<kinds::kind>::Record> read_record<KindOf<kinds::kind>::Record>(            \
      const platform::crdt::Doc&, const platform::crdt::ReadTxn&, std::string_view, std::string_view);     \
  template void write_record<KindOf<kinds::kind>>(platform::crdt::TransactionMut&, sidecar::SidecarState&, \
                                                  const KindOf<kinds::kind>&, const std::string&,          \
                                                  const KindOf<kinds::kind>::Record&);
