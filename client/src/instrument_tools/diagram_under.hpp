#pragma once
// The diagram of one kind under a point of a page: the first in its map's own order (the order its
// keys were first made) that lies on the page and whose box, with its margin, holds the point.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/src/crdt/doc.hpp"

namespace client::instrument_tools {

// `pos` is page-normalised; `w` and `h` the page's size on screen at `zoom`. `decode` reads a
// map value into the kind's record (none when it cannot); `hit(record, W, H, x, y, tolerance)`
// tests a point in page points, with a tolerance of one screen point in page points.
template <class Pos, class Decode, class Hit>
std::optional<std::string> diagram_under(const platform::crdt::ReadTxn& txn, std::string_view map_name,
                                         uint16_t page, const Pos& pos, float w, float h, float zoom,
                                         Decode decode, Hit hit) {
  const auto map = txn.get_map(map_name);
  if (!map) return std::nullopt;
  const float z = zoom > 0 ? zoom : 1.0f;
  const float W = w / z, H = h / z;
  std::optional<std::string> found;
  map->for_each(txn, [&](std::string_view, const platform::crdt::Value& v) {
    if (found) return;
    const auto d = decode(v);
    if (!d || d->page_index != page) return;
    if (hit(*d, W, H, pos[0] * W, pos[1] * H, 1.0f / z)) found = d->id;
  });
  return found;
}

}  // namespace client::instrument_tools
