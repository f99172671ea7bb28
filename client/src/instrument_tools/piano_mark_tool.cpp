#include "client/src/instrument_tools/piano_mark_tool.hpp"

#include "base/src/uuid.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/mover.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/piano_interactive/piano_interactive.hpp"

namespace client::instrument_tools {

namespace crdt = platform::crdt;

void write_piano_mark(StampTarget& t, const pk::PianoMarkData& r) {
  t.undo_boundary();
  {
    auto txn = open_write(t, "a piano mark");
    tools::write_record(txn, t.state, tools::kinds::piano_mark, r.id, r);
  }
  t.undo_boundary();
}

std::string place_piano_mark(StampTarget& t, uint16_t page, const pk::PianoMark& mark, Vec2 pos) {
  pk::PianoMarkData r;
  r.id = "pianomark-" + (t.new_id ? t.new_id() : base::uuid_v7());
  r.author = t.local_user;
  r.page_index = page;
  r.pos = pos;
  r.mark = mark;
  r.color = t.color;
  r.size = t.size;
  write_piano_mark(t, r);
  const tools::SelectedItem item{tools::SelKind::PianoMark, r.id};
  if (t.selection) *t.selection = item;
  if (t.last_placed) *t.last_placed = item;
  return r.id;
}

std::string place_touch_from_dial(StampTarget& t, PianoMarkRemembered& rem, uint16_t page, Vec2 pos, Vec2 d) {
  if (auto slot = pk::touch_dial_pick(d[0], d[1]); slot && *slot < 4) rem.touch = static_cast<pk::TouchMark>(*slot);
  return place_piano_mark(t, page, pk::Touch{rem.touch}, pos);
}

std::string place_harmony_from_dial(StampTarget& t, PianoMarkRemembered& rem, uint16_t page,
                                    const pk::HarmonyDialTrack& track, Vec2 pos) {
  if (track.numeral_slot && *track.numeral_slot < 8) {
    pk::HarmonyMark h;
    h.numeral = static_cast<pk::Numeral>(*track.numeral_slot);
    if (track.figure_slot && *track.figure_slot < 7) h.figure = static_cast<pk::Figure>(*track.figure_slot);
    h.voice = rem.harmony.voice;
    rem.harmony = h;
  }
  return place_piano_mark(t, page, pk::Harmony{rem.harmony}, pos);
}

pk::HarmonyMark shown_harmony(const StampTarget& t, const PianoMarkRemembered& rem,
                              const std::optional<tools::SelectedItem>& selection) {
  // Read from the document, not the tools' write cache: a mark loaded from the file or placed by
  // a room peer is in the document alone.
  if (selection && selection->kind == tools::SelKind::PianoMark) {
    auto txn = t.doc.transact();
    if (const auto d = tools::read_record<pk::PianoMarkData>(t.doc, *txn, tools::kinds::piano_mark.map, selection->id))
      if (const auto* h = std::get_if<pk::Harmony>(&d->mark)) return h->mark;
  }
  return rem.harmony;
}

std::vector<pk::PianoMarkData> piano_marks_at(const crdt::Doc& doc, const crdt::ReadTxn& txn, uint16_t page, Vec2 pos,
                                              float w, float h, float scale) {
  std::vector<pk::PianoMarkData> out;
  const auto map = doc.get_map(tools::kinds::piano_mark.map);
  if (!map) return out;
  // Sorted keys: the same click finds the same mark first every time.
  for (const auto& key : map->keys(txn)) {
    const crdt::Value* value = map->get(txn, key);
    if (!value) continue;
    auto r = piano_interactive::decode(*value);
    if (!r || r->page_index != page) continue;
    if (!shared::piano_interactive::hit(*r, {r->pos[0] * w, r->pos[1] * h}, r->size * scale, {pos[0] * w, pos[1] * h}))
      continue;
    out.push_back(std::move(*r));
  }
  return out;
}

std::optional<pk::PianoMarkData> piano_interactive::decode(const crdt::Value& value) {
  if (!value.is_bytes()) return std::nullopt;
  auto r = tools::view_frame::decode<pk::PianoMarkData>(value.as_bytes());
  if (!r) return std::nullopt;
  return std::move(*r);
}

void piano_interactive::move_in(crdt::Doc& doc, crdt::TransactionMut& txn, sidecar::SidecarState& state,
                                std::string_view id, float dx, float dy, uint16_t page_count) {
  auto r = tools::read_record<pk::PianoMarkData>(doc, txn, tools::kinds::piano_mark.map, id);
  if (!r) return;
  r->pos[0] += dx;
  const auto [page, y] = tools::adjust_page_and_y(r->page_index, page_count, r->pos[1] + dy);
  r->page_index = page;
  r->pos[1] = y;
  tools::write_record(txn, state, tools::kinds::piano_mark, std::string(id), *r);
}

}  // namespace client::instrument_tools
