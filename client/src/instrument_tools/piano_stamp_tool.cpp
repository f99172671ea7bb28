#include "client/src/instrument_tools/piano_stamp_tool.hpp"

#include <cstdio>
#include <cstdlib>

#include "base/src/uuid.hpp"
#include "client/src/instrument_tools/instrument_edits.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "shared/src/piano_stamp/piano_dial.hpp"

namespace client::instrument_tools {

namespace crdt = platform::crdt;

namespace {

// A stamp placed or written through the application's operations when the target carries them.
std::string place(StampTarget& t, const PianoRemembered& rem, uint16_t page, ps::PianoSymbol symbol, Vec2 pos) {
  return t.edits ? t.edits->place_piano_stamp(page, symbol, pos) : place_piano_stamp(t, rem, page, symbol, pos);
}
void write(StampTarget& t, const ps::PianoStampData& r) {
  if (t.edits)
    t.edits->write_piano_stamp(r);
  else
    write_piano_stamp(t, r);
}

}  // namespace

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
    // The document only here; the state takes the record once the write is closed.
    txn->get_or_insert_map(tools::kinds::piano_stamp.map)
        .insert(*txn, r.id, crdt::Value::bytes(canvas::view_frame::encode(r)));
  }
  t.undo_boundary();
  tools::kinds::piano_stamp.table(t.state).insert_or_assign(r.id, canvas::view_frame::store(r));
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
  write(t, r);
  const tools::SelectedItem item{tools::selected::PianoStamp{r.id}};
  if (t.selection) *t.selection = item;
  if (t.last_placed) *t.last_placed = item;
  return r.id;
}

ps::PianoSymbol pedal_from_dial(PianoRemembered& rem, Vec2 d) {
  if (auto slot = ps::pedal_dial_pick(d[0], d[1])) rem.last_pedal = ps::pedal_dial_symbol(*slot);
  return rem.last_pedal;
}

ps::PianoSymbol fingering_from_dial(PianoRemembered& rem, Vec2 d) {
  if (auto slot = ps::fingering_dial_pick(d[0], d[1])) {
    const auto [symbol, hand] = ps::fingering_dial_symbol(*slot);
    rem.last_finger = symbol;
    rem.hand = hand;
  }
  return rem.last_finger;
}

std::string place_pedal_from_dial(StampTarget& t, PianoRemembered& rem, uint16_t page, Vec2 pos, Vec2 d) {
  return place(t, rem, page, pedal_from_dial(rem, d), pos);
}

std::string place_fingering_from_dial(StampTarget& t, PianoRemembered& rem, uint16_t page, Vec2 pos, Vec2 d) {
  return place(t, rem, page, fingering_from_dial(rem, d), pos);
}

std::optional<std::string> piano_stamp_click(StampTarget& t, const PianoRemembered& rem, ToolType tool, uint16_t page,
                                             Vec2 pos, float w, float h, float scale) {
  using tools::piano_stamp::PianoKindFilter;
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
    hit = tools::piano_stamp::piano_stamp_at(*txn, page, filter, pos, w, h, scale);
  }
  if (!hit)
    return place(t, rem, page, filter == PianoKindFilter::Fingers ? rem.last_finger : rem.last_pedal, pos);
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
  if (flipped && !(*flipped == record)) write(t, *flipped);
  return record.id;
}

}  // namespace client::instrument_tools
