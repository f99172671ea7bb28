#pragma once
// The stamps of one kind on a page that a hit test finds, read from the kind's map in the map's
// sorted key order (the same click finds the same stamp first every time), and the first of them.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/canvas/view_frame/view_frame.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::tools {

// Every record (view frame) of the map on `page` for which `hit` holds.
template <class R, class Hit>
std::vector<R> records_hit(const platform::crdt::ReadTxn& txn, std::string_view map_name, uint16_t page, Hit&& hit) {
  std::vector<R> out;
  const auto map = txn.get_map(map_name);
  if (!map) return out;
  for (const auto& key : map->keys(txn)) {
    const platform::crdt::Value* value = map->get(txn, key);
    if (!value || !value->is_bytes()) continue;
    auto r = canvas::view_frame::decode<R>(value->as_bytes());
    if (!r || r->page_index != page || !hit(*r)) continue;
    out.push_back(std::move(*r));
  }
  return out;
}

template <class R>
std::optional<R> first_hit(std::vector<R> all) {
  if (all.empty()) return std::nullopt;
  return std::move(all.front());
}

}  // namespace client::tools
