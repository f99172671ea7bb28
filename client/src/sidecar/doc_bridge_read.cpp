// The bridge's reading half: the document's items decoded into a state, table by table, and the
// tables the hairpin tool reads on its own.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/diag.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/doc_bridge_maps.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sidecar/state_tables.hpp"
#include "client/src/sidecar/stored_item.hpp"

// Each record's binary reader is the module's, defined in sidecar_read.cpp.
CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)
// And its writer (sidecar_write.cpp), for the records a page shift writes back.
CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_BINARY_WRITER_ELSEWHERE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_BINARY_WRITER_ELSEWHERE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_BINARY_WRITER_ELSEWHERE)

namespace client::sidecar {

namespace bridge_read {

using namespace bridge_maps;

// One stored record read into `out`; false when the bytes do not hold one. Bytes after the
// record are ignored. The two kinds whose last field came later accept items written before it.
template <class T>
bool decode_item(std::span<const std::uint8_t> bytes, T& out) {
  auto take = [&](auto r) {
    if (r) out = std::move(*r);
    return bool(r);
  };
  if constexpr (std::is_same_v<T, shared::violin_fingerboard::ViolinFingerboardData> ||
                std::is_same_v<T, shared::staff_bar::StaffBarData>) {
    return take(decode_stored_item<T>(bytes));
  } else {
    base::codec_detail::Reader reader{bytes.data(), bytes.data() + bytes.size()};
    return base::codec_detail::get(reader, out);
  }
}

// Adds one item's bytes to a table (a ById<V>) under its key; false when they hold no record.
using AddItem = bool (*)(void* table, std::string_view key, std::span<const std::uint8_t> bytes);

template <class V>
bool add_item(void* table, std::string_view key, std::span<const std::uint8_t> bytes) {
  auto& out = *static_cast<ById<V>*>(table);
  if constexpr (std::is_same_v<V, Bytes>) {
    out.insert_or_assign(std::string(key), Bytes(bytes.begin(), bytes.end()));
    return true;
  } else {
    // Decoded in place: the keys of a root map are distinct and the table starts empty.
    const auto [at, added] = out.try_emplace(std::string(key));
    if (decode_item(bytes, at->second)) return true;
    out.erase(at);
    return false;
  }
}

// Fills a table from the byte-buffer items of the named root map: records decoded, byte maps
// copied. One loop serves every table; only adding an item depends on the record. Other values,
// and nested shared types (which the loop never visits), are left out.
void read_items(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view name, void* table, AddItem add) {
  auto map = doc.get_map(name);
  if (!map) return;
  map->for_each(txn, [&](std::string_view key, const crdt::Value& value) {
    if (value.is_bytes()) add(table, key, value.as_bytes());
  });
}

template <class V>
void read_map(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view name, ById<V>& out) {
  read_items(doc, txn, name, &out, &add_item<V>);
}

template <class V>
ById<V> read_one(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view name) {
  ById<V> out;
  read_map(doc, txn, name, out);
  return out;
}

// Reads every table among the state's fields.
template <std::size_t... I>
void read_fields(const crdt::Doc& doc, const crdt::ReadTxn& txn, SidecarState& s, std::index_sequence<I...>) {
  auto tie = base::field_tie(s);
  auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    using F = std::tuple_element_t<K, base::field_types<SidecarState>>;
    if constexpr (is_by_id<F>::value && !has_own_codec(K)) read_map(doc, txn, kRootMaps[K], std::get<K>(tie));
  };
  (one(std::integral_constant<std::size_t, I>{}), ...);
}

}  // namespace bridge_read

namespace {

using namespace bridge_maps;

bool is_full_page(const geometry::DocumentCrop& c) { return c == geometry::DocumentCrop{}; }

}  // namespace

SidecarState from_doc(const crdt::Doc& doc) {
  SidecarState state;
  auto txn = doc.transact();
  if (!txn) {
    base::diag_err("sidecar", "The annotations could not be read: " + txn.error());
    return state;
  }
  bridge_read::read_fields(doc, *txn, state, std::make_index_sequence<bridge_maps::kFieldCount>{});
  state.hairpin_guides = hairpin::read_guides(doc, *txn);
  state.score_patches = hairpin::read_patches(doc, *txn);
  state.chord_stamps = hairpin::read_chords(doc, *txn);
  state.staff_bars = hairpin::read_staves(doc, *txn);
  // Privacy is the key alone, whatever the value.
  state.private_comments.clear();
  if (auto m = doc.get_map("private_comments_map"))
    for (auto& key : m->keys(*txn)) state.private_comments.insert(std::move(key));
  if (auto crop = stored_document_crop(doc, *txn); crop && !is_full_page(*crop)) state.document_crop = crop;
  if (auto text = score_map::read_json(doc, *txn)) state.score_map = std::move(*text);
  // Items left out are left out silently: the document keeps them unchanged.
  return state;
}

namespace {

// Whether field K of the state is a table of records that sit on a page (every record map but
// the ruler rhythms and beams, which are keyed by their ruler).
template <std::size_t K>
constexpr bool on_pages() {
  using F = std::tuple_element_t<K, base::field_types<SidecarState>>;
  if constexpr (is_by_id<F>::value) {
    using V = typename is_by_id<F>::record;
    return requires(const V& v) { v.page_index; };
  } else {
    return false;
  }
}

// One map's records moved down by n pages: read first, then written back.
template <class V>
void shift_items(crdt::Map& map, crdt::TransactionMut& txn, std::uint64_t n) {
  std::vector<std::pair<std::string, Bytes>> moved;
  map.for_each(txn, [&](std::string_view key, const crdt::Value& value) {
    if (!value.is_bytes()) return;
    V record;
    if (!bridge_read::decode_item(value.as_bytes(), record)) return;
    using Index = decltype(record.page_index);
    record.page_index = static_cast<Index>(std::min<std::uint64_t>(std::uint64_t{record.page_index} + n, 65535));
    moved.emplace_back(std::string(key), base::encode_record(record));
  });
  for (auto& [key, bytes] : moved) map.insert(txn, key, crdt::Value::bytes(bytes));
}

template <std::size_t... I>
constexpr std::size_t page_fields(std::index_sequence<I...>) {
  return (std::size_t{on_pages<I>()} + ...);
}
static_assert(page_fields(std::make_index_sequence<kFieldCount>{}) == 27, "27 maps of marks sit on a page");

// The maps a page shift moves, in the order it looks them up and rewrites them: the marks of
// the hand tools, then the instrument marks, then tapes, hairpins, chords, staves and patches.
inline constexpr std::array<std::string_view, 27> kShiftOrder = {
    "strokes_map",           "texts_map",          "barres_map",          "comments_map",
    "audios_map",            "zorv_stamps_map",    "lh_stamps_map",       "string_stamps_map",
    "ligados_map",           "accidental_stamps_map", "voice_highlights_map", "fretboard_diagrams_map",
    "notation_stamps_map",   "metric_rulers_map",  "violin_stamps_map",   "violin_guides_map",
    "violin_fingerboards_map", "violin_harmonics_map", "piano_stamps_map", "piano_guides_map",
    "piano_marks_map",       "piano_keyboards_map", "masks_map",          "hairpin_guides_map",
    "chord_stamps_map",      "staff_bars_map",     "score_patches_map"};

// The field of the state kept in the given root map.
constexpr std::size_t field_of(std::string_view map) {
  for (std::size_t k = 0; k < kFieldCount; ++k)
    if (kRootMaps[k] == map) return k;
  return kFieldCount;
}

template <std::size_t... P>
constexpr bool shift_order_is_the_page_maps(std::index_sequence<P...>) {
  auto one = []<std::size_t Q>(std::integral_constant<std::size_t, Q>) {
    constexpr std::size_t k = field_of(kShiftOrder[Q]);
    if constexpr (k == kFieldCount) return false;
    else return on_pages<k>();
  };
  return (one(std::integral_constant<std::size_t, P>{}) && ...);
}
constexpr bool shift_order_has_no_repeats() {
  for (std::size_t a = 0; a < kShiftOrder.size(); ++a)
    for (std::size_t b = a + 1; b < kShiftOrder.size(); ++b)
      if (kShiftOrder[a] == kShiftOrder[b]) return false;
  return true;
}
static_assert(shift_order_has_no_repeats() &&
                  shift_order_is_the_page_maps(std::make_index_sequence<kShiftOrder.size()>{}),
              "the shift's order names each map of marks on a page once");

template <std::size_t... P>
void page_maps(crdt::Doc& doc, std::array<std::optional<crdt::Map>, kShiftOrder.size()>& maps,
               std::index_sequence<P...>) {
  ((maps[P] = doc.get_or_insert_map(kShiftOrder[P])), ...);
}

template <std::size_t... P>
void shift_fields(std::array<std::optional<crdt::Map>, kShiftOrder.size()>& maps, crdt::TransactionMut& txn,
                  std::uint64_t n, std::index_sequence<P...>) {
  auto one = [&]<std::size_t Q>(std::integral_constant<std::size_t, Q>) {
    using F = std::tuple_element_t<field_of(kShiftOrder[Q]), base::field_types<SidecarState>>;
    shift_items<typename is_by_id<F>::record>(*maps[Q], txn, n);
  };
  (one(std::integral_constant<std::size_t, P>{}), ...);
}

}  // namespace

void shift_page_indices(crdt::Doc& doc, std::uint64_t n) {
  if (n == 0) return;
  std::array<std::optional<crdt::Map>, kShiftOrder.size()> maps;
  page_maps(doc, maps, std::make_index_sequence<kShiftOrder.size()>{});
  auto txn = doc.transact_mut();
  if (!txn) {
    base::diag_err("sidecar", "The marks could not be moved with their pages: " + txn.error());
    return;
  }
  shift_fields(maps, *txn, n, std::make_index_sequence<kShiftOrder.size()>{});
  txn->commit();
}

std::optional<geometry::DocumentCrop> stored_document_crop(const crdt::Doc& doc, const crdt::ReadTxn& txn) {
  auto map = doc.get_map(kCropMap);
  if (!map) return std::nullopt;
  const crdt::Value* v = map->get(txn, kCropKey);
  if (!v || !v->is_bytes()) return std::nullopt;
  return geometry::DocumentCrop::decode(v->as_bytes());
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

using bridge_read::read_one;

namespace hairpin {
ById<shared::chord_symbol::ChordStampData> read_chords(const crdt::Doc& doc, const crdt::ReadTxn& txn) {
  return read_one<shared::chord_symbol::ChordStampData>(doc, txn, "chord_stamps_map");
}
ById<shared::hairpin_guide::HairpinGuideData> read_guides(const crdt::Doc& doc, const crdt::ReadTxn& txn) {
  return read_one<shared::hairpin_guide::HairpinGuideData>(doc, txn, "hairpin_guides_map");
}
ById<shared::staff_bar::StaffBarData> read_staves(const crdt::Doc& doc, const crdt::ReadTxn& txn) {
  return read_one<shared::staff_bar::StaffBarData>(doc, txn, "staff_bars_map");
}
ById<shared::score_patch::ScorePatch> read_patches(const crdt::Doc& doc, const crdt::ReadTxn& txn) {
  return read_one<shared::score_patch::ScorePatch>(doc, txn, "score_patches_map");
}
}  // namespace hairpin

}  // namespace client::sidecar
