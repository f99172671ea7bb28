/*
 * Places touch and harmony marks from their dials and stores them. A dial's pick first updates the
 * remembered mark, which is then placed, through the target's edits when it has them and directly
 * otherwise. A direct write puts the record in the document first and in the tools' table after,
 * while the options row's harmony is looked up in the document.
 */
#include "client/src/instrument_tools/piano_mark_tool.hpp"

#include "base/src/uuid.hpp"
#include "client/src/instrument_tools/instrument_edits.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"

namespace client::instrument_tools {

namespace crdt = platform::crdt;

void write_piano_mark(StampTarget& t, const pk::PianoMarkData& r) {
  t.undo_boundary();
  {
    auto txn = open_write(t, "a piano mark");
    // The document only here; the state takes the record once the write is closed.
    txn.get_or_insert_map(tools::kinds::piano_mark.map)
        .insert(txn, r.id, crdt::Value::bytes(canvas::view_frame::encode(r)));
  }
  t.undo_boundary();
  tools::kinds::piano_mark.table(t.state).insert_or_assign(r.id, canvas::view_frame::store(r));
}

namespace {
// Placed and written through the application's operations when the target carries them.
std::string place(StampTarget& t, uint16_t page, const pk::PianoMark& mark, Vec2 pos) {
  return t.edits ? t.edits->place_piano_mark(page, mark, pos) : place_piano_mark(t, page, mark, pos);
}
void write(StampTarget& t, const pk::PianoMarkData& r) {
  if (t.edits)
    t.edits->write_piano_mark(r);
  else
    write_piano_mark(t, r);
}
}  // namespace
// Author, colour and size are taken from the target at the moment of placing. The selection and
// last_placed pointers may each be null, and then that one is not updated.
std::string place_piano_mark(StampTarget& t, uint16_t page, const pk::PianoMark& mark, Vec2 pos) {
  pk::PianoMarkData r;
  r.id = "pianomark-" + (t.new_id ? t.new_id() : base::uuid_v7());
  r.author = t.local_user;
  r.page_index = page;
  r.pos = pos;
  r.mark = mark;
  r.color = t.color;
  r.size = t.size;
  write(t, r);
  const tools::SelectedItem item{tools::selected::PianoMark{r.id}};
  if (t.selection) *t.selection = item;
  if (t.last_placed) *t.last_placed = item;
  return r.id;
}

std::string place_touch_from_dial(StampTarget& t, PianoMarkRemembered& rem, uint16_t page, Vec2 pos, Vec2 d) {
  // The slot number is cast straight to TouchMark, so the dial's order has to be the enum's. A
  // slot of 4 or more is ignored and the remembered mark is placed.
  if (auto slot = pk::touch_dial_pick(d[0], d[1]); slot && *slot < 4) rem.touch = static_cast<pk::TouchMark>(*slot);
  return place(t, page, pk::Touch{rem.touch}, pos);
}

std::string place_harmony_from_dial(StampTarget& t, PianoMarkRemembered& rem, uint16_t page,
                                    const pk::HarmonyDialTrack& track, Vec2 pos) {
  // A figure counts only together with a numeral; a track with a figure alone places the
  // remembered harmony unchanged.
  if (track.numeral_slot && *track.numeral_slot < 8) {
    // Built afresh, so a numeral picked without a figure gets the default figure, not the one
    // remembered from the last mark. Only the voice is carried over.
    pk::HarmonyMark h;
    h.numeral = static_cast<pk::Numeral>(*track.numeral_slot);
    if (track.figure_slot && *track.figure_slot < 7) h.figure = static_cast<pk::Figure>(*track.figure_slot);
    h.voice = rem.harmony.voice;
    rem.harmony = h;
  }
  return place(t, page, pk::Harmony{rem.harmony}, pos);
}

pk::HarmonyMark shown_harmony(const StampTarget& t, const PianoMarkRemembered& rem,
                              const std::optional<tools::SelectedItem>& selection) {
  // Read from the document, not the tools' write cache: a mark loaded from the file or placed by
  // a room peer is in the document alone.
  if (selection && selection->kind() == tools::SelKind::PianoMark) {
    // A selected mark that is not a harmony, or whose record cannot be read, falls through to the
    // remembered harmony.
    auto txn = t.doc.transact();
    if (const auto d = tools::read_record<pk::PianoMarkData>(t.doc, *txn, tools::kinds::piano_mark.map, selection->id()))
      if (const auto* h = std::get_if<pk::Harmony>(&d->mark)) return h->mark;
  }
  return rem.harmony;
}

}  // namespace client::instrument_tools
