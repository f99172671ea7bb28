#pragma once
// The read and write patterns of one record: read from its kind's map and turned into the view
// frame (nothing when the map, the entry or a decodable byte buffer is missing); written encoded
// into the map and, in the canonical frame, into the sidecar state's table of the kind.
//
// Both are defined for each of the 26 kinds in record_io.cpp: the decoding, the encoding and the
// table's insertion are the same wherever a tool reads or writes a record.
#include <optional>
#include <string>
#include <string_view>

#include "client/src/tools/markup_codec.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::tools {

template <class R>
std::optional<R> read_record(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn,
                             std::string_view map_name, std::string_view id);

// The record of `kind` under `id` as the document holds it, read in a transaction of its own:
// the truth about a mark wherever a tool reads one back. The state the tools keep beside the
// document holds only what this session's tools wrote, never a mark the file or a room peer
// brought. None without such a record (or when no transaction opens).
template <class Kind>
std::optional<typename Kind::Record> stored_record(const platform::crdt::Doc& doc, const Kind& kind,
                                                   std::string_view id) {
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  return read_record<typename Kind::Record>(doc, *txn, kind.map, id);
}

template <class Kind>
void write_record(platform::crdt::TransactionMut& txn, sidecar::SidecarState& state, const Kind& kind,
                  const std::string& id, const typename Kind::Record& r);
// A newly placed mark: written into the document always, into the sidecar state only in a local
// document (in a room the state is read again from the document the room keeps).
template <class Kind>
void write_placed_record(platform::crdt::TransactionMut& txn, sidecar::SidecarState& state, const Kind& kind,
                         const std::string& id, const typename Kind::Record& r, bool in_room);

}  // namespace client::tools
