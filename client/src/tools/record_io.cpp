// The reads and writes of one record, for each of the 26 kinds: the client's own drawn and placed
// marks, its stamps and chord diagrams, the violin and piano tools' records and the notation
// tools' records.
#include "client/src/tools/record_io.hpp"

#include <type_traits>
#include <utility>

namespace client::tools {

// Reads from the document only, not from the sidecar tables. A missing map, a missing key, a value
// that is not bytes and a failed decode all give the same empty result, so a caller cannot tell an
// erased mark from an unreadable one.
template <class R>
std::optional<R> read_record(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn,
                             std::string_view map_name, std::string_view id) {
  const auto map = doc.get_map(map_name);
  if (!map) return std::nullopt;
  const platform::crdt::Value* v = map->get(txn, id);
  if (!v || !v->is_bytes()) return std::nullopt;
  auto r = canvas::view_frame::decode<R>(v->as_bytes());
  if (!r) return std::nullopt;
  // Moving out of the decode result spares a copy of large records, such as an audio pin's sound
  // bytes.
  return std::move(*r);
}

// The document entry is written in either case; outside a room the sidecar table also takes the
// record under the same id, in its stored form. Both writes replace an existing entry, so placing
// and editing can share this path.
template <class Kind>
void write_placed_record(platform::crdt::TransactionMut& txn, sidecar::SidecarState& state, const Kind& kind,
                         const std::string& id, const typename Kind::Record& r, bool in_room) {
  // Unlike the read, the write creates the map when it is absent, so the first mark of a kind
  // needs no preparation.
  auto map = txn.get_or_insert_map(kind.map);
  map.insert(txn, id, platform::crdt::Value::bytes(canvas::view_frame::encode(r)));
  if (!in_room) kind.table(state).insert_or_assign(id, canvas::view_frame::store(r));
}

// Passes false for the room flag, so the sidecar table is updated too. Code that must leave the
// table alone in a room has to call write_placed_record with its own flag.
template <class Kind>
void write_record(platform::crdt::TransactionMut& txn, sidecar::SidecarState& state, const Kind& kind,
                  const std::string& id, const typename Kind::Record& r) {
  write_placed_record(txn, state, kind, id, r, false);
}

// Strips const and the reference from a kind constant's type, so the macro below can reach the
// type and its Record from the constant's name alone.
template <const auto& kind>
using KindOf = std::remove_cvref_t<decltype(kind)>;

}  // namespace client::tools

// The read and the write of one kind's record.
#define TESSALINE_RECORD_IO(kind)                                                                          \
  template std::optional<KindOf<kinds::kind>::Record> read_record<KindOf<kinds::kind>::Record>(            \
      const platform::crdt::Doc&, const platform::crdt::ReadTxn&, std::string_view, std::string_view);     \
  template void write_record<KindOf<kinds::kind>>(platform::crdt::TransactionMut&, sidecar::SidecarState&, \
                                                  const KindOf<kinds::kind>&, const std::string&,          \
                                                  const KindOf<kinds::kind>::Record&);                \
  template void write_placed_record<KindOf<kinds::kind>>(                                                  \
      platform::crdt::TransactionMut&, sidecar::SidecarState&, const KindOf<kinds::kind>&, const std::string&, \
      const KindOf<kinds::kind>::Record&, bool);

namespace client::tools {

// The template bodies live in this file, so other files can link only to the kinds listed here; a
// new kind needs its own line. The read is instantiated by record type, so two kinds must not
// share one Record, as that would instantiate it twice.
TESSALINE_RECORD_IO(stroke)
TESSALINE_RECORD_IO(text)
TESSALINE_RECORD_IO(barre)
TESSALINE_RECORD_IO(ligado)
TESSALINE_RECORD_IO(comment)
TESSALINE_RECORD_IO(audio)
TESSALINE_RECORD_IO(voice)

TESSALINE_RECORD_IO(zorv)
TESSALINE_RECORD_IO(lh)
TESSALINE_RECORD_IO(string_stamp)
TESSALINE_RECORD_IO(accidental)
TESSALINE_RECORD_IO(fretboard)

TESSALINE_RECORD_IO(piano_guide)
TESSALINE_RECORD_IO(piano_stamp)
TESSALINE_RECORD_IO(violin_guide)
TESSALINE_RECORD_IO(violin_stamp)
TESSALINE_RECORD_IO(keyboard)
TESSALINE_RECORD_IO(harmonic)
TESSALINE_RECORD_IO(piano_mark)
TESSALINE_RECORD_IO(fingerboard)

TESSALINE_RECORD_IO(chord)
TESSALINE_RECORD_IO(tape)
TESSALINE_RECORD_IO(ruler)
TESSALINE_RECORD_IO(hairpin)
TESSALINE_RECORD_IO(notation)
TESSALINE_RECORD_IO(staff)

}  // namespace client::tools
