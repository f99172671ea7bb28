#include "client/src/instrument_tools/piano_stamp_tool.hpp"

#include <cstdio>
#include <cstdlib>

#include "base/src/uuid.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/mover.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/piano_stamp/piano_dial.hpp"

namespace client::instrument_tools {

namespace crdt = platform::crdt;

void write_piano_stamp(StampTarget& t, const ps::PianoStampData& r) {
  t.undo_boundary();
  {
    auto txn = t.doc.transact_mut();
    if (!txn) {
      // Only a write already open on the document refuses this one: a fault of the program, not
      // of the user, and a stamp reported placed must be stored.
      std::fprintf(stderr, "piano stamp %s not written: %s\n", r.id.c_str(), txn.error().c_str());
      std::abort();
    }
    tools::write_record(*txn, t.state, tools::kinds::piano_stamp, r.id, r);
  }
  t.undo_boundary();
}

std::string place_piano_stamp(StampTarget& t, const PianoRemembered& rem, uint16_t page, ps::PianoSymbol symbol,
                              Vec2 pos) {
  ps::PianoStampData r;
  r.id = "piano-" + (t.new_id ? t.new_id() : base::uuid_v7());
  r.author = t.local_user;
  r.page_index = page;
  r.pos = pos;
  r.symbol = symbol;
  r.color = t.color;
  r.size = t.size;
  if (ps::is_finger(symbol)) {
    r.hand = rem.hand;
    r.editorial = rem.editorial;
    if (r.hand == ps::HandPrefix::Right) r.color = kRightHandColour;
    if (r.hand == ps::HandPrefix::Left) r.color = kLeftHandColour;
  }
  write_piano_stamp(t, r);
  const tools::SelectedItem item{tools::selected::PianoStamp{r.id}};
  if (t.selection) *t.selection = item;
  if (t.last_placed) *t.last_placed = item;
  return r.id;
}

std::string place_pedal_from_dial(StampTarget& t, PianoRemembered& rem, uint16_t page, Vec2 pos, Vec2 d) {
  if (auto slot = ps::pedal_dial_pick(d[0], d[1])) rem.last_pedal = ps::pedal_dial_symbol(*slot);
  return place_piano_stamp(t, rem, page, rem.last_pedal, pos);
}

std::string place_fingering_from_dial(StampTarget& t, PianoRemembered& rem, uint16_t page, Vec2 pos, Vec2 d) {
  if (auto slot = ps::fingering_dial_pick(d[0], d[1])) {
    const auto [symbol, hand] = ps::fingering_dial_symbol(*slot);
    rem.last_finger = symbol;
    rem.hand = hand;
  }
  return place_piano_stamp(t, rem, page, rem.last_finger, pos);
}

std::vector<ps::PianoStampData> piano_stamps_at(const crdt::ReadTxn& txn, uint16_t page, PianoKindFilter filter,
                                                Vec2 pos, float w, float h, float scale) {
  std::vector<ps::PianoStampData> out;
  const auto map = txn.get_map(tools::kinds::piano_stamp.map);
  if (!map) return out;
  const Vec2 pointer{pos[0] * w, pos[1] * h};
  // Sorted keys: the same click finds the same mark first every time.
  for (const auto& key : map->keys(txn)) {
    const crdt::Value* value = map->get(txn, key);
    if (!value || !value->is_bytes()) continue;
    const crdt::Value& v = *value;
    auto r = tools::view_frame::decode<ps::PianoStampData>(v.as_bytes());
    if (!r || r->page_index != page) continue;
    const bool finger = ps::is_finger(r->symbol);
    if ((filter == PianoKindFilter::Fingers && !finger) || (filter == PianoKindFilter::Pedals && finger)) continue;
    if (!r->hit({r->pos[0] * w, r->pos[1] * h}, r->size * scale, pointer)) continue;
    out.push_back(std::move(*r));
  }
  return out;
}

std::optional<ps::PianoStampData> piano_stamp_at(const crdt::ReadTxn& txn, uint16_t page, PianoKindFilter filter,
                                                 Vec2 pos, float w, float h, float scale) {
  auto all = piano_stamps_at(txn, page, filter, pos, w, h, scale);
  if (all.empty()) return std::nullopt;
  return std::move(all.front());
}

std::optional<std::string> piano_stamp_click(StampTarget& t, const PianoRemembered& rem, ToolType tool, uint16_t page,
                                             Vec2 pos, float w, float h, float scale) {
  PianoKindFilter filter;
  if (tool == ToolType::PianoFingeringStamp)
    filter = PianoKindFilter::Fingers;
  else if (tool == ToolType::PianoPedalStamp)
    filter = PianoKindFilter::Pedals;
  else
    return std::nullopt;
  std::optional<ps::PianoStampData> hit;
  {
    auto txn = t.doc.transact();
    hit = piano_stamp_at(*txn, page, filter, pos, w, h, scale);
  }
  if (!hit)
    return place_piano_stamp(t, rem, page, filter == PianoKindFilter::Fingers ? rem.last_finger : rem.last_pedal, pos);
  const auto s = hit->symbol;
  if (s != ps::PianoSymbol::PedalDown && s != ps::PianoSymbol::PedalUp && s != ps::PianoSymbol::UnaCorda &&
      s != ps::PianoSymbol::TreCorde)
    return std::nullopt;
  // The mark as the document holds it: the tools' own state holds only what this session wrote,
  // and a pedal mark read from the file or placed by a room peer flips all the same.
  const ps::PianoStampData& record = *hit;
  // Rewriting someone else's mark needs the same right as moving it.
  if (!t.allowed(record.id, record.author)) return std::nullopt;
  const auto flipped = record.flipped();
  if (flipped && !(*flipped == record)) write_piano_stamp(t, *flipped);
  return record.id;
}

void piano_stamp::move_in(crdt::TransactionMut& txn, sidecar::ById<ps::PianoStampData>& stamps, std::string_view id,
                          float dx, float dy, uint16_t page_count) {
  const auto map = txn.get_map(tools::kinds::piano_stamp.map);
  const crdt::Value* v = map ? map->get(txn, id) : nullptr;
  if (!v || !v->is_bytes()) return;
  auto r = tools::view_frame::decode<ps::PianoStampData>(v->as_bytes());
  if (!r) return;
  r->pos[0] += dx;
  const auto [page, y] = tools::adjust_page_and_y(r->page_index, page_count, r->pos[1] + dy);
  r->page_index = page;
  r->pos[1] = y;
  auto entries = txn.get_or_insert_map(tools::kinds::piano_stamp.map);
  entries.insert(txn, std::string(id), crdt::Value::bytes(tools::view_frame::encode(*r)));
  stamps.insert_or_assign(std::string(id), tools::view_frame::store(*r));
}

}  // namespace client::instrument_tools
