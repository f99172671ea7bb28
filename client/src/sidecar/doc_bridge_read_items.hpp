#pragma once
// The bridge's reading of the state's tables, shared by its four files (doc_bridge_read.cpp,
// doc_bridge_read_second.cpp, doc_bridge_read_tables.cpp and doc_bridge_read_final.cpp), each of
// which reads a part of the tables so that none makes the readers of them all.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/doc_bridge_maps.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

namespace client::sidecar::bridge_read {

using namespace bridge_maps;

// One stored record read into `out`; false when the bytes do not hold one. Bytes after the
// record are ignored. The two kinds whose last field came later accept items written before it.
template <class T>
bool decode_item(std::span<const std::uint8_t> bytes, T& out) {
  auto take = [&](auto r) {
    if (r) out = std::move(*r);
    return bool(r);
  };
  if constexpr (std::is_same_v<T, shared::violin_fingerboard::ViolinFingerboardData>) {
    return take(shared::violin_fingerboard::decode_fingerboard(bytes));
  } else if constexpr (std::is_same_v<T, shared::staff_bar::StaffBarData>) {
    return take(shared::staff_bar::decode_staff_bar(bytes));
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
// copied. One loop serves every table; only adding an item depends on the record.
void read_items(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view name, void* table, AddItem add,
                BridgeReport* report);

template <class V>
void read_map(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view name, ById<V>& out,
              BridgeReport* report) {
  read_items(doc, txn, name, &out, &add_item<V>, report);
}

template <class V>
ById<V> read_one(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view name, BridgeReport* report) {
  ById<V> out;
  read_map(doc, txn, name, out, report);
  return out;
}

// Reads the tables among the state's fields [From, To).
template <std::size_t From, std::size_t... I>
void read_fields(const crdt::Doc& doc, const crdt::ReadTxn& txn, SidecarState& s, BridgeReport* report,
                 std::index_sequence<I...>) {
  auto tie = base::field_tie(s);
  auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    using F = std::tuple_element_t<K, base::field_types<SidecarState>>;
    if constexpr (is_by_id<F>::value) read_map(doc, txn, kRootMaps[K], std::get<K>(tie), report);
  };
  (one(std::integral_constant<std::size_t, From + I>{}), ...);
}

// The first half of the fields is read in doc_bridge_read.cpp, which leaves the fields from
// kSecond on to doc_bridge_read_second.cpp; the second half in doc_bridge_read_tables.cpp, which
// leaves the fields from kFinal on to doc_bridge_read_final.cpp.
inline constexpr std::size_t kHalf = kFieldCount / 2;
inline constexpr std::size_t kSecond = 9;
inline constexpr std::size_t kFinal = 30;
void read_first_tables(const crdt::Doc& doc, const crdt::ReadTxn& txn, SidecarState& s, BridgeReport* report);
void read_second_tables(const crdt::Doc& doc, const crdt::ReadTxn& txn, SidecarState& s, BridgeReport* report);
void read_last_tables(const crdt::Doc& doc, const crdt::ReadTxn& txn, SidecarState& s, BridgeReport* report);
void read_final_tables(const crdt::Doc& doc, const crdt::ReadTxn& txn, SidecarState& s, BridgeReport* report);

}  // namespace client::sidecar::bridge_read
