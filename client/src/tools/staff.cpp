/*
 * Places, edits, plays and hit-tests staff bars that live as encoded records in a document map. An
 * edit reads the stored bar, applies the change to a copy and hands the result to write_staff,
 * which makes it an undo step of its own; move_in instead works inside its caller's transaction.
 * Focus and pick hold ids and indexes rather than references, so they are checked against the
 * stored bar again when used. The hit tests and drags take the pointer as page fractions and turn
 * it into page points at zoom 1.
 */
#include "client/src/tools/staff.hpp"

#include <algorithm>
#include <cstdlib>

#include "base/src/uuid.hpp"
#include "client/src/tools/staff_records.hpp"
#include "client/src/tools/page_pitch.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "shared/src/staff_bar/staff_pitch.hpp"

namespace client::tools::staff {

namespace crdt = platform::crdt;
namespace vf = canvas::view_frame;
namespace se = sb::staff_edit;

// The player, `playing` and its copy are left alone, so a bar goes on sounding after the tool is
// put down. The selection lives in the context, not here, and stays too.
void StaffState::put_down() {
  focused.reset();
  pick.reset();
  cancel_staff_drag();
  last_placed.reset();
  note_entry = false;
}

void StaffState::cancel_staff_drag() {
  drag.reset();
  preview.reset();
}

// Only the x of `drag_end` counts; without one, the placing code gets no end. The bar is written
// before it is focused, so focus and selection name a record that is already stored.
std::string place_staff(StaffContext& c, std::uint16_t page, std::optional<sb::Vec2> drag_end, float x, float y,
                        float page_w, float page_h) {
  const std::string id = "staff-" + (c.new_id ? c.new_id() : base::uuid_v7());
  std::optional<float> end;
  if (drag_end) end = (*drag_end)[0];
  const auto bar = sb::edit::placed(id, c.local_user, page, end, {x, y}, {page_w, page_h}, c.staff.armed);
  write_staff(c, bar);
  focus_staff(c, id);
  c.staff.last_placed = id;
  return id;
}

void focus_staff(StaffContext& c, std::string_view id) {
  // A pick belongs to the focused bar: it is dropped when the focus moves to another bar and kept
  // when the same bar is focused again.
  if (c.staff.focused != id) c.staff.pick.reset();
  c.staff.focused = std::string(id);
  c.selection = tools::SelectedItem{tools::selected::StaffBar{std::string(id)}};
}

// Undo steps are closed on both sides, so this write merges with neither the edit before nor the
// one after. The inner block ends the transaction before the second close. A transaction that
// doesn't open ends the process, so callers get no failure to test.
void write_staff(StaffContext& c, const sb::StaffBarData& bar) {
  if (c.close_undo_step) c.close_undo_step();
  {
    auto txn = c.doc.transact_mut();
    if (!txn) std::abort();
    write_staff_record(*txn, c.state, bar.id, bar);
  }
  if (c.close_undo_step) c.close_undo_step();
}

// An empty result means that no readable record has this id; a transaction that doesn't open
// aborts instead.
std::optional<sb::StaffBarData> stored_staff(const StaffContext& c, std::string_view id) {
  auto txn = c.doc.transact();
  if (!txn) std::abort();
  return stored_staff(c.doc, *txn, id);
}

std::optional<sb::StaffBarData> stored_staff(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view id) {
  return read_staff_record(doc, txn, id);
}

// The move rule is asked about the bar as stored. False means nothing was written: the bar is
// missing, the user may not change it, or the edit gave no result.
bool update_staff(StaffContext& c, std::string_view id, const sb::StaffEdit& edit) {
  const auto bar = stored_staff(c, id);
  if (!bar || !c.allowed(*bar)) return false;
  const auto next = sb::edit::apply(*bar, edit);
  if (!next) return false;
  write_staff(c, *next);
  return true;
}

bool set_staff_time(StaffContext& c, std::optional<sb::TimeSig> time) {
  if (time && !time->valid()) return false;
  // The armed time is set and saved before a target is sought, so a false result can still have
  // changed what the next placed bar gets. An empty `time` passes the check above and is applied
  // like any other.
  c.staff.armed.time = time;
  if (c.save_settings) c.save_settings(c.staff.armed);
  std::optional<std::string> target = c.staff.focused;
  // A selected staff bar wins over the focused one.
  if (c.selection && c.selection->kind() == tools::SelKind::StaffBar) target = c.selection->id();
  if (!target) return false;
  return update_staff(c, *target, se::SetTime{time});
}

std::optional<std::pair<StaffPick, sb::StaffBarData>> staff_note(const StaffContext& c) {
  if (!c.staff.pick) return std::nullopt;
  auto bar = stored_staff(c, c.staff.pick->bar);
  // The bar may have lost events since the pick was made, so the event index is checked here. The
  // head index is not.
  if (!bar || c.staff.pick->event >= bar->events.size()) return std::nullopt;
  return std::make_pair(*c.staff.pick, std::move(*bar));
}

bool shift_staff_note(StaffContext& c, int delta) {
  const auto note = staff_note(c);
  if (!note) return false;
  const auto& [pick, bar] = *note;
  // Signed arithmetic lets a step left of event 0 come out as -1 and be refused instead of
  // wrapping. With 4 events, moving event 3 by 1 gives 4 and is refused too.
  const long to = static_cast<long>(pick.event) + delta;
  if (to < 0 || to >= static_cast<long>(bar.events.size())) return false;
  if (!update_staff(c, bar.id, se::MoveEvent{pick.event, static_cast<std::size_t>(to)})) return false;
  // The pick follows the moved note, so repeated shifts carry the same one along.
  c.staff.pick->event = static_cast<std::size_t>(to);
  return true;
}

bool delete_staff_note(StaffContext& c) {
  const auto note = staff_note(c);
  if (!note) return false;
  const auto& [pick, bar] = *note;
  // The whole event goes unless one head of a chord is picked; removing the only head would
  // otherwise leave an event without heads.
  sb::StaffEdit edit = se::RemoveEvent{pick.event};
  if (pick.kind == PickKind::Head && bar.events[pick.event].heads.size() >= 2)
    edit = se::RemoveHead{pick.event, pick.head};
  if (!update_staff(c, bar.id, edit)) return false;
  // After the removal the old indexes may name another note or none.
  c.staff.pick.reset();
  return true;
}

void stop_staff(StaffState& s) {
  s.player.reset();
  s.playing.reset();
  s.playing_copy.reset();
}

// Asking for the bar that is already sounding stops it; if its player has finished, the call falls
// through and starts it again from the beginning.
void play_staff(StaffContext& c, std::string_view id) {
  auto& s = c.staff;
  if (s.playing == id && s.player) {
    s.player->advance_synthetic();
    if (!s.player->is_finished()) {
      stop_staff(s);
      return;
    }
  }
  const auto bar = stored_staff(c, id);
  // A missing bar returns before anything is silenced, so current playback goes on.
  if (!bar) return;
  if (c.silence_others) c.silence_others();
  stop_staff(s);
  // The clamped tempo is used for the player, the total length and `playing_tempo` alike, which
  // keeps them in step: a metronome at 300 plays at 240.
  const auto tempo = std::clamp<std::uint16_t>(c.tempo, 40, 240);
  const auto instrument = static_cast<shared::score_audio::PlaybackInstrument>(c.instrument);
  auto p = audio::ScorePlayer::start_at(c.output_mode, sb::play::staff_notes(*bar, instrument), tempo, c.instrument,
                                        sb::play::total_secs(*bar, tempo), 0.0f);
  // By now the earlier playback has been stopped, so a failed start leaves silence and no
  // `playing` id.
  if (!p) {
    if (c.toast) c.toast("⚠️ " + p.error());
    return;
  }
  s.player = std::move(*p);
  s.playing = std::string(id);
  // A snapshot: later edits of the stored bar don't change this copy.
  s.playing_copy = *bar;
  s.playing_tempo = tempo;
}

std::optional<sb::StaffBarData> decode(const crdt::Value& value) {
  if (!value.is_bytes()) return std::nullopt;
  auto bar = vf::decode<sb::StaffBarData>(value.as_bytes());
  if (!bar) return std::nullopt;
  return std::move(*bar);
}

std::optional<std::pair<std::string, sb::StaffPart>> staff_at(const crdt::ReadTxn& txn, std::uint16_t page,
                                                               const std::optional<std::string>& focused, float nx,
                                                               float ny, float view_w, float view_h, float zoom) {
  const auto map = txn.get_map(staff_map_name());
  if (!map) return std::nullopt;
  std::vector<sb::StaffBarData> bars;
  map->for_each(txn, [&](std::string_view, const crdt::Value& v) {
    auto r = decode(v);
    if (r && r->page_index == page) bars.push_back(std::move(*r));
  });
  // The focused bar moves to the front and the others keep the map's order, so where bars overlap
  // the focused one is hit first.
  std::stable_partition(bars.begin(), bars.end(), [&](const auto& b) { return focused == b.id; });
  const float z = std::max(zoom, 0.01f);
  // With a view 1200 wide at zoom 2, W is 600; a pointer at 0.5 and a bar at 0.4 give a local x of
  // 300 - 240 = 60. The floor on zoom prevents a division by zero.
  const float W = view_w / z, H = view_h / z;
  for (const auto& b : bars) {
    const sb::Vec2 local{nx * W - b.pos[0] * W, ny * H - b.pos[1] * H};
    // Dividing the tolerance by the zoom keeps it at 4 view units on screen, which is 2 page
    // points at zoom 2.
    if (auto part = sb::layout::hit(b, focused == b.id, local, 4.0f / z)) return std::make_pair(b.id, *part);
  }
  return std::nullopt;
}

namespace {

std::optional<tools::SelectedItem> bar_under(const crdt::ReadTxn& txn, std::uint16_t page, float nx, float ny,
                                             float view_w, float view_h, float zoom) {
  const auto map = txn.get_map(staff_map_name());
  if (!map) return std::nullopt;
  const float z = std::max(zoom, 0.01f);
  const float W = view_w / z, H = view_h / z;
  std::optional<tools::SelectedItem> hit;
  map->for_each(txn, [&](std::string_view key, const crdt::Value& v) {
    // Later entries are skipped once one has matched, so overlapping bars resolve to the first in
    // the map's order, with no preference for the focused one.
    if (hit) return;
    const auto b = decode(v);
    if (!b || b->page_index != page) return;
    const float x = nx * W - b->pos[0] * W, y = ny * H - b->pos[1] * H;
    const auto r = sb::layout::bounds(*b);
    if (x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]) hit = tools::SelectedItem{tools::selected::StaffBar{std::string(key)}};
  });
  return hit;
}

}  // namespace

std::optional<tools::SelectedItem> staff_item_at(const crdt::TransactionMut& txn, std::uint16_t page, float nx,
                                                 float ny, float view_w, float view_h, float zoom) {
  return bar_under(txn, page, nx, ny, view_w, view_h, zoom);
}

std::optional<tools::SelectedItem> staff_item_at(const crdt::ReadTxn& txn, std::uint16_t page, float nx, float ny,
                                                 float view_w, float view_h, float zoom) {
  return bar_under(txn, page, nx, ny, view_w, view_h, zoom);
}

// Computes the bar the drag would leave and writes nothing. The offset is measured from the grab
// point and applied to the bar as it was at the start, so repeated calls during a drag don't add
// up.
std::optional<sb::StaffBarData> staff_drag_result(const StaffContext& c, float nx, float ny, float view_w,
                                                  float view_h, float zoom) {
  const auto& drag = c.staff.drag;
  if (!drag) return std::nullopt;
  const float z = std::max(zoom, 0.01f);
  const float W = view_w / z, H = view_h / z;
  const sb::Vec2 p{nx * W, ny * H};
  const sb::Vec2 d{p[0] - drag->grab[0], p[1] - drag->grab[1]};
  // A drag without a bar draws a new one from the grab point to the pointer's x, through the same
  // call that place_staff uses; "preview" stands in for the id.
  if (!drag->bar) return sb::edit::placed("preview", c.local_user, drag->page, p[0], drag->grab, {W, H}, c.staff.armed);
  const auto& bar = *drag->bar;
  switch (drag->kind) {
    case StaffDragKind::Move: return sb::edit::apply(bar, se::MoveBy{d[0] / W, d[1] / H});
    case StaffDragKind::Length:
      return sb::edit::drag_handle(bar, sb::StaffPart{sb::StaffPartKind::Length}, {bar.length + d[0], 0.0f});
    case StaffDragKind::Size: {
      // Adding the offset to the grip's own position, rather than passing the pointer, keeps the
      // grip from jumping when it was grabbed off its centre.
      const auto grip = sb::layout::layout(bar).grips[2];
      return sb::edit::drag_handle(bar, sb::StaffPart{sb::StaffPartKind::Scale}, {grip[0] + d[0], grip[1] + d[1]});
    }
  }
  return std::nullopt;
}

// The result reports a write only: playing and picking return false although they change state.
// Just a click on a slot goes on to the writing below.
bool staff_part_click(StaffContext& c, const std::string& id, const sb::StaffPart& part, float local_x) {
  switch (part.kind) {
    case sb::StaffPartKind::Move:
    case sb::StaffPartKind::Length:
    case sb::StaffPartKind::Scale: return false;
    case sb::StaffPartKind::Play:
      if (c.play)
        c.play(id);
      else
        play_staff(c, id);
      return false;
    case sb::StaffPartKind::Head: c.staff.pick = StaffPick{PickKind::Head, part.head, id, part.event}; return false;
    case sb::StaffPartKind::Rest: c.staff.pick = StaffPick{PickKind::Event, 0, id, part.event}; return false;
    case sb::StaffPartKind::Slot: break;
  }
  const auto bar = stored_staff(c, id);
  if (!bar) return false;
  const auto& armed = c.staff.armed;
  if (armed.chord && !armed.rest) {
    // A click inside an existing event's column adds a head to it (a rest becomes a note).
    const auto laid = sb::layout::layout(*bar);
    for (std::size_t i = 0; i < laid.columns.size() && i < bar->events.size(); ++i) {
      const auto& col = laid.columns[i];
      if (local_x < col.start || local_x > col.end) continue;
      if (!update_staff(c, id, se::AddHead{i, sb::StaffHead{part.step, armed.accidental}})) return false;
      // The new head's place in the event is the edit's choice, so the written bar is read back
      // and searched by step. Head 0 is picked if none matches.
      std::size_t head = 0;
      if (const auto written = stored_staff(c, id))
        for (std::size_t h = 0; h < written->events[i].heads.size(); ++h)
          if (written->events[i].heads[h].step == part.step) head = h;
      c.staff.pick = StaffPick{PickKind::Head, head, id, i};
      return true;
    }
  }
  const auto event = armed.event(part.step);
  // A slot index past the end becomes an append: 9 on a bar of 4 events inserts at 4.
  const std::size_t index = std::min(part.index, bar->events.size());
  if (!update_staff(c, id, se::InsertEvent{event, index})) return false;
  // An event without heads is a rest and is picked as a whole; otherwise its first head is picked.
  c.staff.pick = StaffPick{event.heads.empty() ? PickKind::Event : PickKind::Head, 0, id, index};
  return true;
}

std::optional<std::string_view> staff_cursor_glyph(const sb::StaffArmed& armed, bool staff_tool, bool over_staff) {
  static constexpr std::string_view kNotes[] = {"\uE1D2", "\uE1D3", "\uE1D5", "\uE1D7",
                                                "\uE1D9", "\uE1DB", "\uE1DD"};
  static constexpr std::string_view kRests[] = {"\uE4E3", "\uE4E4", "\uE4E5", "\uE4E6",
                                                "\uE4E7", "\uE4E8", "\uE4E9"};
  if (!staff_tool || !over_staff) return std::nullopt;
  // Both tables are indexed by the armed value, so their order must follow its enum; a value
  // beyond the seven entries shows no glyph.
  const auto i = static_cast<std::size_t>(armed.value);
  if (i >= 7) return std::nullopt;
  return armed.rest ? kRests[i] : kNotes[i];
}

// Neither the move rule nor the undo steps are handled here; both are left to the caller, as is
// the transaction. A missing or unreadable bar changes nothing.
void move_in(crdt::TransactionMut& txn, sidecar::ById<sb::StaffBarData>& bars, std::string_view id,
             std::uint16_t page_count, float dx, float dy) {
  const auto map = txn.get_map(staff_map_name());
  const crdt::Value* v = map ? map->get(txn, id) : nullptr;
  auto r = v ? decode(*v) : std::nullopt;
  if (!r) return;
  // Sideways the bar stops at the page edge, so 0.9 moved by 0.3 ends at 1.0. Vertically it may
  // change page, which is why page and y are worked out together from the old page.
  r->pos[0] = std::clamp(r->pos[0] + dx, 0.0f, 1.0f);
  const auto [page, y] = tools::adjust_page_and_y(r->page_index, page_count, r->pos[1] + dy);
  r->page_index = page;
  r->pos[1] = y;
  auto entries = txn.get_or_insert_map(staff_map_name());
  entries.insert(txn, std::string(id), crdt::Value::bytes(vf::encode(*r)));
  // The caller's map is updated along with the document, so the two don't drift apart.
  bars.insert_or_assign(std::string(id), vf::store(*r));
}

}  // namespace client::tools::staff
