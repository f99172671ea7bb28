#pragma once
// The bridge between the sidecar state and the collaborative document of an open score: one root
// map per kind of mark, each item keyed by the record's id and holding the record's binary
// encoding as a byte buffer. Both directions need the caller to hold no transaction on the
// document.
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/geometry/geometry.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/score_map/schema.hpp"

namespace shared::chord_symbol {
struct ChordStampData;
}
namespace shared::hairpin_guide {
struct HairpinGuideData;
}
namespace shared::staff_bar {
struct StaffBarData;
}
namespace shared::score_patch {
struct ScorePatch;
}

namespace client::sidecar {

namespace crdt = platform::crdt;

// The whole document as a state (no path, no PDF). Items whose value is not a byte buffer or does
// not decode as the record of its map are left out silently, and stay in the document untouched.
SidecarState from_doc(const crdt::Doc& doc);

// Writes every entry of the state into the document: the record, set and byte maps in one
// transaction, then the crop and the score map each in one of their own when the state has them.
// Nothing is removed from the document.
void sync_to_doc(const SidecarState& state, crdt::Doc& doc);

// Moves every record of the 27 maps of marks that sit on a page down by n pages (to page 65535 at
// most), in one write transaction: each item's record is decoded, its page index raised and the
// record written back under its key. Items that are no byte buffer or do not decode stay as they
// are, and no other map of the document is written. n = 0 writes nothing.
void shift_page_indices(crdt::Doc& doc, std::uint64_t n);

// The four kinds kept by their own readers and writers.
namespace hairpin {
ById<shared::chord_symbol::ChordStampData> read_chords(const crdt::Doc& doc, const crdt::ReadTxn& txn);
ById<shared::hairpin_guide::HairpinGuideData> read_guides(const crdt::Doc& doc, const crdt::ReadTxn& txn);
ById<shared::staff_bar::StaffBarData> read_staves(const crdt::Doc& doc, const crdt::ReadTxn& txn);
ById<shared::score_patch::ScorePatch> read_patches(const crdt::Doc& doc, const crdt::ReadTxn& txn);
void write_chords(crdt::Map& map, crdt::TransactionMut& txn, const ById<shared::chord_symbol::ChordStampData>& v);
void write_guides(crdt::Map& map, crdt::TransactionMut& txn, const ById<shared::hairpin_guide::HairpinGuideData>& v);
void write_staves(crdt::Map& map, crdt::TransactionMut& txn, const ById<shared::staff_bar::StaffBarData>& v);
void write_patches(crdt::Map& map, crdt::TransactionMut& txn, const ById<shared::score_patch::ScorePatch>& v);
}  // namespace hairpin

// The document's crop: "document_crop_map" / "crop", 18 bytes, sanitised; none when missing or of
// another kind.
std::optional<geometry::DocumentCrop> stored_document_crop(const crdt::Doc& doc, const crdt::ReadTxn& txn);
// Stores the crop in a transaction of its own.
void write_document_crop(crdt::Doc& doc, const geometry::DocumentCrop& crop);

namespace score_map {
// The score map's JSON text: "score_map_map" / "map" as a text value; none otherwise.
std::optional<std::string> read_json(const crdt::Doc& doc, const crdt::ReadTxn& txn);
// The root map "score_map_map", created when missing.
crdt::Map root(crdt::Doc& doc);
// Sets "map" to the map's JSON text, replacing what was there.
void write(crdt::Map& root, crdt::TransactionMut& txn, const shared::score_map::ScoreMap& map);
// Removes "map" (nothing to remove is no error).
void clear(crdt::Map& root, crdt::TransactionMut& txn);
}  // namespace score_map

}  // namespace client::sidecar
