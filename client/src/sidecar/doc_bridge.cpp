/*
 * Carries the annotation state to and from a shared CRDT document, in which each table of records
 * is a root map of its own, with the record's id as key and its encoded bytes as value. One table
 * of map names, in the order of the state's fields, drives both directions: from_doc and
 * sync_to_doc walk the fields at compile time and hand each id-keyed one to read_map or write_map.
 * Private comment ids, the page crop and the score map do not fit that shape and are handled by
 * separate steps after the walk. Reading tolerates entries it cannot use and counts them, while
 * writing inserts or overwrites and removes nothing from the document.
 */
#include "client/src/sidecar/doc_bridge.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"

#include <array>
#include <string_view>
#include <tuple>

#include <fmt/format.h>

#include "base/src/codec.hpp"
#include "base/src/diag.hpp"

namespace client::sidecar {

namespace {

// Sizes the name table and both walks, so they follow the state's own field list. A field added to
// SidecarState needs its name at the same position below: a missing last entry would compile as an
// empty name, and one left out in the middle would shift the later fields onto each other's maps.
constexpr std::size_t kFieldCount = base::field_count<SidecarState>();

// The root map of each field of the state, in field order; empty for the fields the document
// does not hold (the path and the PDF) or keeps in maps of their own kind (crop, score map).
constexpr std::array<std::string_view, kFieldCount> kRootMaps = {"",
                                                                 "",
                                                                 "strokes_map",
                                                                 "texts_map",
                                                                 "barres_map",
                                                                 "comments_map",
                                                                 "audios_map",
                                                                 "zorv_stamps_map",
                                                                 "lh_stamps_map",
                                                                 "string_stamps_map",
                                                                 "ligados_map",
                                                                 "accidental_stamps_map",
                                                                 "voice_highlights_map",
                                                                 "fretboard_diagrams_map",
                                                                 "notation_stamps_map",
                                                                 "metric_rulers_map",
                                                                 "violin_stamps_map",
                                                                 "violin_guides_map",
                                                                 "violin_fingerboards_map",
                                                                 "violin_harmonics_map",
                                                                 "piano_stamps_map",
                                                                 "piano_guides_map",
                                                                 "piano_marks_map",
                                                                 "piano_keyboards_map",
                                                                 "",
                                                                 "masks_map",
                                                                 "metric_ruler_rhythms_map",
                                                                 "private_comments_map",
                                                                 "",
                                                                 "metric_ruler_beams_map",
                                                                 "comment_signs_map",
                                                                 "audio_takes_map",
                                                                 "audio_take_notes_map",
                                                                 "hairpin_guides_map",
                                                                 "score_patches_map",
                                                                 "chord_stamps_map",
                                                                 "staff_bars_map"};

// The crop and the score map each take a whole root map with a single fixed key, since there is
// one of each per document.
constexpr std::string_view kCropMap = "document_crop_map";
constexpr std::string_view kCropKey = "crop";
constexpr std::string_view kScoreMap = "score_map_map";
constexpr std::string_view kScoreKey = "map";

// Picks out the state's id-keyed tables at compile time. Every field it accepts needs a non-empty
// name in kRootMaps, because write_all dereferences that field's map unchecked.
template <class T>
struct is_by_id : std::false_type {};
template <class T>
struct is_by_id<ById<T>> : std::true_type {
  using record = T;
};

// One stored record; the two kinds whose last field came later accept items written before it.
template <class T>
base::Result<T> decode_item(std::span<const std::uint8_t> bytes) {
  if constexpr (std::is_same_v<T, shared::violin_fingerboard::ViolinFingerboardData>) {
    return shared::violin_fingerboard::decode_fingerboard(bytes);
  } else if constexpr (std::is_same_v<T, shared::staff_bar::StaffBarData>) {
    return shared::staff_bar::decode_staff_bar(bytes);
  } else {
    return base::decode_lenient<T>(bytes);
  }
}

// Fills `out` from the byte-buffer items of the named root map: records decoded, byte maps copied.
template <class V>
void read_map(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view name, ById<V>& out,
              BridgeReport* report) {
  auto map = doc.get_map(name);
  // A map the document never had leaves the output empty and counts nothing as skipped.
  if (!map) return;
  std::uint32_t values = 0;
  map->for_each(txn, [&](std::string_view key, const crdt::Value& value) {
    ++values;
    if (!value.is_bytes()) {
      if (report) ++report->skipped;
      return;
    }
    // Byte tables are stored raw, without a record encoding around them; write_map makes the same
    // distinction, and the two must stay in step.
    if constexpr (std::is_same_v<V, Bytes>) {
      const auto b = value.as_bytes();
      out.insert_or_assign(std::string(key), Bytes(b.begin(), b.end()));
    } else {
      auto r = decode_item<V>(value.as_bytes());
      if (!r) {
        // One undecodable record costs only itself: it is counted and the walk goes on to the next
        // key.
        if (report) ++report->skipped;
        return;
      }
      out.insert_or_assign(std::string(key), std::move(*r));
    }
  });
  // Nested shared types are no values at all; they are left out too.
  const std::uint32_t all = map->len(txn);
  // With 5 entries, of which 3 are plain values and 1 of those is not bytes, the loop adds 1 and
  // this line adds 5 - 3 = 2, so 3 are skipped. The comparison keeps the unsigned subtraction from
  // wrapping.
  if (report && all > values) report->skipped += all - values;
}

// Inserts into the caller's open transaction and leaves the commit to it. Keys the map holds but
// `entries` lacks stay as they are, so a record deleted from the state is not deleted from the
// document here.
template <class V>
void write_map(crdt::Map& map, crdt::TransactionMut& txn, const ById<V>& entries) {
  for (const auto& [key, value] : entries) {
    if constexpr (std::is_same_v<V, Bytes>) {
      map.insert(txn, key, crdt::Value::bytes(value));
    } else {
      const Bytes b = base::encode_record(value);
      map.insert(txn, key, crdt::Value::bytes(b));
    }
  }
}

template <class V>
ById<V> read_one(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view name, BridgeReport* report) {
  ById<V> out;
  read_map(doc, txn, name, out, report);
  return out;
}

template <std::size_t... I>
void read_all(const crdt::Doc& doc, const crdt::ReadTxn& txn, SidecarState& s, BridgeReport* report,
              std::index_sequence<I...>) {
  auto tie = base::field_tie(s);
  // The index travels as a type so that K is a constant inside the lambda, as tuple_element_t and
  // std::get require. The constexpr test then drops the read_map call for fields that are not
  // tables, where it would not compile.
  auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    using F = std::tuple_element_t<K, base::field_types<SidecarState>>;
    if constexpr (is_by_id<F>::value) read_map(doc, txn, kRootMaps[K], std::get<K>(tie), report);
  };
  (one(std::integral_constant<std::size_t, I>{}), ...);
}

template <std::size_t... I>
void write_all(const SidecarState& s, std::array<std::optional<crdt::Map>, kFieldCount>& maps,
               crdt::TransactionMut& txn, std::index_sequence<I...>) {
  auto tie = base::field_tie(s);
  auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    using F = std::tuple_element_t<K, base::field_types<SidecarState>>;
    if constexpr (is_by_id<F>::value) write_map(*maps[K], txn, std::get<K>(tie));
  };
  (one(std::integral_constant<std::size_t, I>{}), ...);
}

// Position of a map's name in the table, for example 27 for "private_comments_map". An unknown
// name gives kFieldCount, one past the last valid index, so callers must pass a name that is
// listed.
constexpr std::size_t index_of(std::string_view name) {
  for (std::size_t i = 0; i < kFieldCount; ++i)
    if (kRootMaps[i] == name) return i;
  return kFieldCount;
}

bool is_full_page(const canvas::DocumentCrop& c) { return c == canvas::DocumentCrop{}; }

}  // namespace

// Builds a fresh state from one read transaction, so all its parts come from the same view of the
// document. When that transaction cannot be opened, the result is a default state with a fresh
// report, and only the log tells it from an empty document.
SidecarState from_doc(const crdt::Doc& doc, BridgeReport* report) {
  SidecarState state;
  BridgeReport local;
  auto txn = doc.transact();
  if (!txn) {
    base::diag_err("sidecar", "The annotations could not be read: " + txn.error());
    if (report) *report = local;
    return state;
  }
  // Counts into the local report, so the log line below works even when the caller passed none.
  read_all(doc, *txn, state, &local, std::make_index_sequence<kFieldCount>{});
  // Privacy is the key alone, whatever the value.
  state.private_comments.clear();
  if (auto m = doc.get_map("private_comments_map"))
    for (auto& key : m->keys(*txn)) state.private_comments.insert(std::move(key));
  // A stored crop equal to the default one covers the full page and is read back as no crop at
  // all.
  if (auto crop = stored_document_crop(doc, *txn); crop && !is_full_page(*crop)) state.document_crop = crop;
  if (auto text = score_map::read_json(doc, *txn)) state.score_map = std::move(*text);
  if (local.skipped > 0)
    base::diag("sidecar",
               fmt::format("{} annotation item{} could not be read; the document keeps {} unchanged", local.skipped,
                           local.skipped == 1 ? "" : "s", local.skipped == 1 ? "it" : "them"));
  if (report) *report = local;
  return state;
}

// Writes in up to three transactions: tables with privacy marks, then the crop, then the score
// map. A later one that fails to open leaves the earlier ones committed. An absent crop or an
// empty score map is not written, so whatever the document already holds for it remains.
void sync_to_doc(const SidecarState& state, crdt::Doc& doc) {
  std::array<std::optional<crdt::Map>, kFieldCount> maps;
  // The root maps are obtained before the write transaction opens, and exist afterwards even for
  // tables with no entries.
  for (std::size_t i = 0; i < kFieldCount; ++i)
    if (!kRootMaps[i].empty()) maps[i] = doc.get_or_insert_map(kRootMaps[i]);
  {
    auto txn = doc.transact_mut();
    if (!txn) {
      base::diag_err("sidecar", "The annotations could not be written: " + txn.error());
      return;
    }
    write_all(state, maps, *txn, std::make_index_sequence<kFieldCount>{});
    auto& privacy = *maps[index_of("private_comments_map")];
    // The value is a mere placeholder, as from_doc reads only the keys.
    for (const auto& id : state.private_comments) privacy.insert(*txn, id, crdt::Value(true));
    txn->commit();
  }
  // The block above has ended its transaction by now, which matters because write_document_crop
  // opens its own.
  if (state.document_crop) write_document_crop(doc, *state.document_crop);
  if (!state.score_map.empty()) {
    auto map = score_map::root(doc);
    auto txn = doc.transact_mut();
    if (!txn) return;
    map.insert(*txn, kScoreKey, crdt::Value(std::string_view(state.score_map)));
    txn->commit();
  }
}

namespace hairpin {
// These readers fetch a single table within the caller's transaction, without building a whole
// state. Skipped items are added to the given report, so one report can total several calls,
// whereas from_doc overwrites its caller's. The map names repeat those in kRootMaps and must
// change together with them.
ById<shared::chord_symbol::ChordStampData> read_chords(const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                                       BridgeReport* report) {
  return read_one<shared::chord_symbol::ChordStampData>(doc, txn, "chord_stamps_map", report);
}
ById<shared::hairpin_guide::HairpinGuideData> read_guides(const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                                          BridgeReport* report) {
  return read_one<shared::hairpin_guide::HairpinGuideData>(doc, txn, "hairpin_guides_map", report);
}
ById<shared::staff_bar::StaffBarData> read_staves(const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                                  BridgeReport* report) {
  return read_one<shared::staff_bar::StaffBarData>(doc, txn, "staff_bars_map", report);
}
ById<shared::score_patch::ScorePatch> read_patches(const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                                   BridgeReport* report) {
  return read_one<shared::score_patch::ScorePatch>(doc, txn, "score_patches_map", report);
}
// Like the other writers here, fills a map the caller already obtained, in a transaction the
// caller commits.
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

// Gives nothing when the map, its key or a bytes value is missing. A full-page crop is returned as
// stored; only from_doc turns it into none.
std::optional<canvas::DocumentCrop> stored_document_crop(const crdt::Doc& doc, const crdt::ReadTxn& txn) {
  auto map = doc.get_map(kCropMap);
  if (!map) return std::nullopt;
  const crdt::Value* v = map->get(txn, kCropKey);
  if (!v || !v->is_bytes()) return std::nullopt;
  return canvas::DocumentCrop::decode(v->as_bytes());
}

void write_document_crop(crdt::Doc& doc, const canvas::DocumentCrop& crop) {
  auto map = doc.get_or_insert_map(kCropMap);
  auto txn = doc.transact_mut();
  if (!txn) return;
  const auto bytes = crop.encode();
  map.insert(*txn, kCropKey, crdt::Value::bytes(bytes));
  txn->commit();
}

namespace score_map {
std::optional<std::string> read_json(const crdt::Doc& doc, const crdt::ReadTxn& txn) {
  auto map = doc.get_map(kScoreMap);
  if (!map) return std::nullopt;
  const crdt::Value* v = map->get(txn, kScoreKey);
  // The score map is kept as a string value, unlike the crop's bytes; a value of another kind
  // counts as absent. The JSON text is handed on unparsed.
  if (!v || !v->is_string()) return std::nullopt;
  return std::string(v->as_string());
}
// Creates the map when the document lacks it, whereas read_json leaves the document untouched.
crdt::Map root(crdt::Doc& doc) { return doc.get_or_insert_map(kScoreMap); }
}  // namespace score_map

}  // namespace client::sidecar
