#pragma once
// The Mover's step for a mark that stands at one point of one page (the piano and violin stamps,
// the piano's touch and harmony marks): its position moves by page fractions and is carried to
// the next or previous page past an edge.
#include <cstdint>
#include <string>
#include <string_view>

#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/page_pitch.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::tools {

// Nothing without the map, the entry or a decodable byte buffer. Otherwise the record (view
// frame) gets (dx, dy) added to its position, carried across pages (x never clamped), and is
// written back under its id inside `txn`, the table receiving it in the canonical frame.
template <class R>
void move_paged_record_in(platform::crdt::TransactionMut& txn, std::string_view map_name, sidecar::ById<R>& table,
                          std::string_view id, float dx, float dy, uint16_t page_count) {
  const auto map = txn.get_map(map_name);
  const platform::crdt::Value* v = map ? map->get(txn, id) : nullptr;
  if (!v || !v->is_bytes()) return;
  auto r = canvas::view_frame::decode<R>(v->as_bytes());
  if (!r) return;
  r->pos[0] += dx;
  const auto [page, y] = adjust_page_and_y(r->page_index, page_count, r->pos[1] + dy);
  r->page_index = page;
  r->pos[1] = y;
  auto entries = txn.get_or_insert_map(map_name);
  entries.insert(txn, std::string(id), platform::crdt::Value::bytes(canvas::view_frame::encode(*r)));
  table.insert_or_assign(std::string(id), canvas::view_frame::store(*r));
}

}  // namespace client::tools
