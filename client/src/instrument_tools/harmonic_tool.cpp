/*
 * Reads, writes, hit-tests and moves harmonic markings, held as encoded byte records in one
 * document map. A click first searches that map for a marking under the point; on free paper it
 * builds a new one, writes it as an undo step and selects it. Reading, searching and moving share
 * one decoder, so an entry that does not decode is passed over.
 */
#include "client/src/instrument_tools/harmonic_tool.hpp"

#include <algorithm>

#include "base/src/uuid.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"

namespace client::instrument_tools {

namespace crdt = platform::crdt;

// The boundaries on both sides keep this write from merging with the edits before and after it.
// The inner block ends the transaction before the second boundary is set.
void write_violin_harmonic(StampTarget& t, const vh::ViolinHarmonicData& d) {
  t.undo_boundary();
  {
    auto txn = open_write(t, "a harmonic");
    tools::write_record(txn, t.state, tools::kinds::harmonic, d.id, d);
  }
  t.undo_boundary();
}

std::optional<vh::ViolinHarmonicData> violin_harmonic::decode(const crdt::Value& value) {
  if (!value.is_bytes()) return std::nullopt;
  auto d = canvas::view_frame::decode<vh::ViolinHarmonicData>(value.as_bytes());
  return d ? std::optional(std::move(*d)) : std::nullopt;
}

std::optional<vh::ViolinHarmonicData> stored_violin_harmonic(const StampTarget& t, std::string_view id) {
  auto txn = t.doc.transact();
  const auto map = t.doc.get_map(tools::kinds::harmonic.map);
  const crdt::Value* v = map ? map->get(*txn, id) : nullptr;
  return v ? violin_harmonic::decode(*v) : std::nullopt;
}

std::optional<std::string> violin_harmonic_click(StampTarget& t, HarmonicTool& tool, uint16_t page, Vec2 pos, float w,
                                                 float h, float zoom) {
  {
    // This read transaction ends with its block, before the write below opens one of its own.
    auto txn = t.doc.transact();
    if (violin_harmonic_at(*txn, page, pos, w, h, zoom)) return std::nullopt;
  }
  const std::string id = "harmonic-" + (t.new_id ? t.new_id() : base::uuid_v7());
  write_violin_harmonic(t, vh::ViolinHarmonicData::from_style(id, t.local_user, page, tool.style, tool.color, pos));
  if (t.selection) *t.selection = tools::SelectedItem{tools::selected::ViolinHarmonic{id}};
  tool.last_placed = id;
  return id;
}

std::optional<tools::SelectedItem> violin_harmonic_at(const crdt::ReadTxn& txn, uint16_t page, Vec2 pos, float w,
                                                      float h, float zoom) {
  const auto map = txn.get_map(tools::kinds::harmonic.map);
  if (!map) return std::nullopt;
  // A zoom of zero or less counts as 1. At zoom 2 a page shown 1200 wide is tested as 600 wide,
  // and the tolerance of 0.5 there equals one screen point.
  const float z = zoom > 0 ? zoom : 1.0f;
  const float W = w / z, H = h / z;
  for (const auto& key : map->keys(txn)) {
    const crdt::Value* v = map->get(txn, key);
    const auto d = v ? violin_harmonic::decode(*v) : std::nullopt;
    if (!d || d->page_index != page) continue;
    if (vh::hit(*d, W, H, pos[0] * W, pos[1] * H, 1.0f / z))
      return tools::SelectedItem{tools::selected::ViolinHarmonic{d->id}};
  }
  return std::nullopt;
}

void violin_harmonic::move_in(crdt::TransactionMut& txn, sidecar::ById<vh::ViolinHarmonicData>& markings,
                              std::string_view id, float dx, float dy) {
  const auto map = txn.get_map(tools::kinds::harmonic.map);
  const crdt::Value* v = map ? map->get(txn, id) : nullptr;
  auto d = v ? decode(*v) : std::nullopt;
  // A missing or undecodable entry leaves both the document and the sidecar map untouched.
  if (!d) return;
  d->pos = {std::clamp(d->pos[0] + dx, 0.0f, 1.0f), std::clamp(d->pos[1] + dy, 0.0f, 1.0f)};
  txn.get_or_insert_map(tools::kinds::harmonic.map)
      .insert(txn, std::string(id), crdt::Value::bytes(canvas::view_frame::encode(*d)));
  markings.insert_or_assign(std::string(id), canvas::view_frame::store(*d));
}

}  // namespace client::instrument_tools
