#pragma once
// What the Mover's record rewrites share: page following as a record is dragged past a page's
// edge, and one rewrite of a stored record. The rewrites of records placed at one point are in
// mover_point_records.cpp, the others in the canvas's page handler of the Mover.
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/tools/page_pitch.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/tools/selected_item.hpp"

namespace client::tools::mover_records {

// Page following for one reference y; with `both`, the shift is added to the record's other y.
inline void follow(uint16_t& page_index, uint16_t page_count, float& ref_y, float* other_y) {
  const float old = ref_y;
  const auto [page, y] = adjust_page_and_y(page_index, page_count, ref_y);
  page_index = page;
  ref_y = y;
  if (other_y) *other_y += y - old;
}

template <class R>
void follow_points(R& r, uint16_t page_count) {
  if (r.points.empty()) return;
  float sum = 0;
  for (const auto& p : r.points) sum += p[1];
  const float mean = sum / static_cast<float>(r.points.size());
  const auto [page, y] = adjust_page_and_y(r.page_index, page_count, mean);
  if (page == r.page_index) return;
  r.page_index = page;
  for (auto& p : r.points) p[1] += y - mean;
}

template <class Kind, class F>
bool rewrite(crdt::Doc& doc, crdt::TransactionMut& txn, sidecar::SidecarState& state, const Kind& kind,
             const std::string& id, F&& change) {
  auto r = read_record<typename Kind::Record>(doc, txn, kind.map, id);
  if (!r) return false;
  change(*r);
  write_record(txn, state, kind, id, *r);
  return true;
}

// Moves a record placed at one point (a text, a comment or audio pin, a stamp, a chord diagram) by
// (du, dv) in page fractions, following it onto the next or previous page; whether it was there
// to move, or none when `kind` is not such a record.
std::optional<bool> move_point_record(SelKind kind, crdt::Doc& doc, crdt::TransactionMut& txn,
                                      sidecar::SidecarState& state, const std::string& id, float du, float dv,
                                      uint16_t page_count);

}  // namespace client::tools::mover_records
