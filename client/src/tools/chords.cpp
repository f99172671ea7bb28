/*
 * Places, finds, edits, moves and plays chord symbols stamped on pages. A click goes through
 * chords_click, which either opens the stamp under it with edit_chord or writes a new one from the
 * armed values. ChordContext carries the state between calls: armed holds the values for the next
 * stamp, while selection and edited tell set_armed_chord which stored stamp to change. Playback
 * through sound_chord uses its own ChordSound and does not touch the document.
 */
#include "client/src/tools/chords.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/src/uuid.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/page_pitch.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::tools::chords {

namespace crdt = platform::crdt;
namespace vf = canvas::view_frame;

namespace {

tools::SelectedItem chord_item(std::string id) { return tools::selected::ChordStamp{std::move(id)}; }

}  // namespace

// A value that is not bytes or does not decode yields nothing, so callers pass over a bad record
// as if it were absent.
std::optional<cs::ChordStampData> decode(const crdt::Value& value) {
  if (!value.is_bytes()) return std::nullopt;
  auto r = vf::decode<cs::ChordStampData>(value.as_bytes());
  if (!r) return std::nullopt;
  return std::move(*r);
}

std::optional<tools::SelectedItem> chord_at(const crdt::ReadTxn& txn, std::uint16_t page, float nx, float ny,
                                            float view_w, float view_h, float zoom) {
  const auto map = txn.get_map(tools::kinds::chord.map);
  if (!map) return std::nullopt;
  // Dividing out the zoom tests hits in unzoomed page units: a view 1200 wide at zoom 1.5 gives
  // 800, so nx 0.5 becomes 400. A zoom of zero or less counts as 1.
  const float z = zoom > 0 ? zoom : 1.0f;
  const float W = view_w / z, H = view_h / z;
  std::optional<tools::SelectedItem> hit;
  map->for_each(txn, [&](std::string_view key, const crdt::Value& v) {
    // Returning from the callback does not end the iteration, so this check makes the first hit in
    // the map's order stand.
    if (hit) return;
    const auto r = decode(v);
    if (!r || r->page_index != page) return;
    if (cs::layout::hit(*r, {r->pos[0] * W, r->pos[1] * H}, {nx * W, ny * H})) hit = chord_item(std::string(key));
  });
  return hit;
}

std::optional<cs::ChordStampData> stored_chord(const ChordContext& c, std::string_view id) {
  auto txn = c.doc.transact();
  if (!txn) std::abort();
  const auto map = c.doc.get_map(tools::kinds::chord.map);
  if (!map) return std::nullopt;
  const auto value = map->get(*txn, id);
  if (!value) return std::nullopt;
  return decode(*value);
}

// The boundaries on both sides keep the write apart from neighbouring edits as its own undo step.
// The inner block ends the transaction before the second boundary is set.
void write_chord(ChordContext& c, const cs::ChordStampData& stamp) {
  c.undo_boundary();
  {
    auto txn = c.doc.transact_mut();
    if (!txn) std::abort();
    tools::write_record(*txn, c.state, tools::kinds::chord, stamp.id, stamp);
  }
  c.undo_boundary();
}

// Returns an id only when a new stamp was placed. A locked timeline and a click that opened an
// existing stamp both return nothing.
std::optional<std::string> chords_click(ChordContext& c, std::uint16_t page, float nx, float ny, float view_w,
                                        float view_h, float zoom) {
  if (c.timeline_locked) return std::nullopt;
  const float z = zoom > 0 ? zoom : 1.0f;
  std::optional<tools::SelectedItem> hit;
  {
    // The read transaction is confined to this block because edit_chord and write_chord open their
    // own.
    auto txn = c.doc.transact();
    hit = chord_at(*txn, page, nx, ny, view_w, view_h, z);
  }
  if (hit) {
    edit_chord(c, hit->id());
    return std::nullopt;
  }
  // At least 1, because the anchor is divided by these sizes below.
  const float W = std::max(view_w / z, 1.0f), H = std::max(view_h / z, 1.0f);
  std::vector<cs::layout::StaffBox> boxes;
  if (c.staff_boxes)
    for (auto b : c.staff_boxes(page)) boxes.push_back({b[0] * W, b[1] * H, b[2] * W, b[3] * H});
  const auto anchor = cs::layout::anchor_above_staff(boxes, {nx * W, ny * H}, c.armed.size);
  cs::ChordStampData s;
  s.id = "chord-" + (c.new_id ? c.new_id() : base::uuid_v7());
  s.author = c.local_user;
  s.page_index = page;
  // The anchor lies above the staff and may fall off the page's top: a y of -12 on a height of
  // 1000 is stored as 0.
  s.pos = {anchor[0] / W, std::clamp(anchor[1] / H, 0.0f, 1.0f)};
  s.chord = c.armed.chord;
  s.style = c.armed.style;
  s.color = c.armed.color;
  s.size = c.armed.size;
  write_chord(c, s);
  c.selection = chord_item(s.id);
  c.last_placed = s.id;
  // Forgets the stamp opened earlier, so that set_armed_chord cannot fall back to it once the new
  // stamp is deselected.
  c.edited.reset();
  return s.id;
}

bool edit_chord(ChordContext& c, std::string_view id) {
  // Opening another's symbol only arms its values: what would change it checks the right to.
  const auto s = stored_chord(c, id);
  if (!s) return false;
  c.armed.chord = s->chord;
  c.armed.style = s->style;
  c.armed.color = s->color;
  c.armed.size = s->size;
  if (c.arm) c.arm(c.armed);
  if (c.editor_text) *c.editor_text = s->label();
  c.edited = s->id;
  if (c.editor_open) *c.editor_open = true;
  c.selection = chord_item(s->id);
  return true;
}

// The armed chord is updated and saved whatever the result. True means the target stamp now holds
// the chord; false means there was no target, it could not be read, or changing it is not allowed.
bool set_armed_chord(ChordContext& c, const cs::Chord& chord) {
  const auto clean = chord.cleaned();
  if (c.editor_text) *c.editor_text = cs::format(clean, c.armed.style);
  c.armed.chord = clean;
  if (c.save_settings) c.save_settings(c.armed);
  std::optional<std::string> target = c.edited;
  // A selected chord stamp takes precedence over the one last opened in the editor.
  if (c.selection && c.selection->kind() == tools::SelKind::ChordStamp) target = c.selection->id();
  if (!target) return false;
  auto s = stored_chord(c, *target);
  if (!s) return false;
  if (!c.allowed(s->id, s->author)) return false;
  // An unchanged chord is not written, which avoids an undo step that does nothing.
  if (!(s->chord == clean)) {
    s->chord = clean;
    write_chord(c, *s);
  }
  return true;
}

// Works inside the caller's transaction and sets no undo boundary, so the caller decides what is
// grouped with the move. Only x is clamped here; the shifted y goes through adjust_page_and_y,
// which may also change the page. A missing record is left alone.
void move_in(crdt::Doc& doc, crdt::TransactionMut& txn, sidecar::SidecarState& state, std::string_view id,
                     std::uint16_t page_count, float dx, float dy) {
  auto r = tools::read_record<cs::ChordStampData>(doc, txn, tools::kinds::chord.map, id);
  if (!r) return;
  r->pos[0] = std::clamp(r->pos[0] + dx, 0.0f, 1.0f);
  const auto [page, y] = tools::adjust_page_and_y(r->page_index, page_count, r->pos[1] + dy);
  r->page_index = page;
  r->pos[1] = y;
  tools::write_record(txn, state, tools::kinds::chord, std::string(id), *r);
}

bool sound_chord(ChordSound& s, std::vector<shared::score_audio::ScoreNote> notes, std::uint8_t instrument,
                 bool muted) {
  // Other sound and the previous player stop before the new one is created, so a failed start
  // leaves silence, not the old chord.
  if (s.silence_others) s.silence_others();
  if (s.player) s.player->reset();
  auto p = audio::ScorePlayer::start_at(s.output_mode, std::move(notes), 60, instrument, 0.0f, 0.0f);
  if (!p) {
    if (s.toast) s.toast("⚠️ " + p.error());
    return false;
  }
  (*p)->set_muted(muted);
  if (s.player) *s.player = std::move(*p);
  return true;
}

// False means that nothing was started. The sender's own messages, and any message while this user
// hosts the room, are turned away before the content is examined.
bool ingest_chord_audition(ChordSound& s, const AuditionRoom& room, const shared::room_messages::ChordAudition& m,
                           std::optional<std::string>* sounding_stamp) {
  if (m.sender == room.local_user) return false;
  if (room.in_room && room.is_host) return false;
  const auto a = cs::room::received_audition(m, room.attested_sender);
  if (!a) return false;
  if (room.auditions_muted) return false;
  if (!sound_chord(s, cs::room::audition_notes(*a), static_cast<std::uint8_t>(a->instrument), false)) return false;
  // Reached only once the received chord is playing, so a message turned away above leaves the
  // caller's sounding stamp as it was.
  if (sounding_stamp) sounding_stamp->reset();
  return true;
}

}  // namespace client::tools::chords
