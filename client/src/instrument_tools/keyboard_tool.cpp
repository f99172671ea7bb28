/*
 * Places, edits, restyles, moves and removes keyboard diagrams, each stored as an encoded record
 * in one document map. Placing writes at once from the armed values, while editing works on a copy
 * that reaches the document only when the editor is committed. Armed values flow both ways: they
 * shape the next diagram, and opening the editor overwrites them with the look of the diagram
 * being edited. Placing, committing and restyling share one sanitising writer; a move writes in
 * its caller's transaction instead.
 */
#include "client/src/instrument_tools/keyboard_tool.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/src/uuid.hpp"
#include "client/src/instrument_tools/diagram_under.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::instrument_tools {

namespace crdt = platform::crdt;

std::optional<pk::PianoKeyboardData> piano_keyboard::decode(const crdt::Value& value) {
  if (!value.is_bytes()) return std::nullopt;
  auto d = canvas::view_frame::decode<pk::PianoKeyboardData>(value.as_bytes());
  if (!d) return std::nullopt;
  return std::move(*d);
}

std::optional<pk::PianoKeyboardData> stored_piano_keyboard(const StampTarget& t, std::string_view id) {
  auto txn = t.doc.transact();
  // An empty result tells callers that no readable diagram is stored, so a refused transaction
  // aborts rather than pass for that. Do not call this while a write transaction is open.
  if (!txn) {
    std::fprintf(stderr, "a keyboard diagram was read while the annotation document was borrowed\n");
    std::abort();
  }
  const auto map = t.doc.get_map(tools::kinds::keyboard.map);
  if (!map) return std::nullopt;
  const crdt::Value* v = map->get(*txn, id);
  return v ? piano_keyboard::decode(*v) : std::nullopt;
}

void write_piano_keyboard(StampTarget& t, pk::PianoKeyboardData d) {
  // The map key below is taken from the sanitised copy, so the key and the record's own id agree.
  const auto clean = std::move(d).sanitized();
  t.undo_boundary();
  {
    auto txn = open_write(t, "a keyboard diagram");
    tools::write_record(txn, t.state, tools::kinds::keyboard, clean.id, clean);
  }
  t.undo_boundary();
}

std::string place_keyboard_from_dial(StampTarget& t, KeyboardTool& tool, uint16_t page, Vec2 pos, Vec2 d, float w,
                                     float h) {
  auto& a = tool.armed;
  // Only slots 0 to 4 change the preset. A release on no slot, or on a higher one, still places a
  // diagram, with the preset armed before and nothing saved.
  if (auto slot = pk::keyboard_dial_pick(d[0], d[1]); slot && *slot < 5) {
    a.preset = static_cast<pk::KeyboardPreset>(*slot);
    a.scale = pk::clamp_scale(a.scale);
    a.octaves = pk::clamp_octaves(a.octaves);
    if (tool.save_settings) tool.save_settings(a);
  }
  // Clamped here as well, because without a pick the armed scale has not passed through the clamp
  // above.
  const float scale = pk::clamp_scale(a.scale);
  const std::string id = "keyboard-" + (t.new_id ? t.new_id() : base::uuid_v7());
  const auto at = pk::placement_pos(a.octaves, pos, scale, {w, h});
  const auto diagram = pk::PianoKeyboardData::from_preset(id, t.local_user, page, at, a.preset, a.octaves, a.labels,
                                                          a.hand, scale, a.color);
  write_piano_keyboard(t, diagram);
  tool.last_placed = id;
  const tools::SelectedItem item{tools::selected::PianoKeyboard{id}};
  if (t.selection) *t.selection = item;
  if (t.last_placed) *t.last_placed = item;
  return id;
}

void edit_piano_keyboard(StampTarget& t, KeyboardTool& tool, std::string_view id) {
  const auto d = stored_piano_keyboard(t, id);
  if (!d) return;
  tool.armed.octaves = d->octaves;
  tool.armed.labels = d->labels;
  tool.armed.hand = d->hand;
  tool.armed.scale = d->scale;
  tool.armed.color = d->color;
  // An editor that is already open is replaced here and its working copy is not written, so commit
  // it first if its changes matter.
  tool.editor = PianoKeyboardEditor{std::string(id), *d, false};
}

bool commit_piano_keyboard_editor(StampTarget& t, KeyboardTool& tool) {
  if (!tool.editor) return false;
  // The editor is taken out and closed before anything is written, so it ends up closed on each
  // path below, even when the result is false.
  const auto editor = std::move(*tool.editor);
  tool.editor.reset();
  if (!editor.working.keys.empty()) {
    const auto clean = editor.working.sanitized();
    tool.last_placed = clean.id;
    // The sanitised copy is compared, so an edit that sanitising cancels adds no undo step. The
    // diagram still counts as the one placed last.
    if (const auto stored = stored_piano_keyboard(t, clean.id); stored && *stored == clean) return false;
    write_piano_keyboard(t, clean);
    return true;
  }
  const tools::SelectedItem item{tools::selected::PianoKeyboard{editor.id}};
  t.undo_boundary();
  {
    auto txn = open_write(t, "a keyboard diagram", "removed");
    if (t.hits) t.hits->remove(txn, t.state, item);
  }
  t.undo_boundary();
  // Both references to the removed diagram are dropped, so a later restyle does not look for an id
  // that is gone. A selection of another diagram stays.
  if (tool.last_placed == editor.id) tool.last_placed.reset();
  if (t.selection && *t.selection && (*t.selection)->kind() == tools::SelKind::PianoKeyboard &&
      (*t.selection)->id() == editor.id)
    t.selection->reset();
  return true;
}

void arm_editor_look(KeyboardTool& tool) {
  if (!tool.editor) return;
  const auto& w = tool.editor->working;
  tool.armed.octaves = pk::clamp_octaves(w.octaves);
  tool.armed.labels = w.labels;
  tool.armed.hand = w.hand;
  tool.armed.scale = w.scale;
  tool.armed.color = w.color;
}

bool apply_piano_keyboard_style(StampTarget& t, KeyboardTool& tool) {
  auto& a = tool.armed;
  a.scale = pk::clamp_scale(a.scale);
  a.octaves = pk::clamp_octaves(a.octaves);
  if (tool.save_settings) tool.save_settings(a);
  // Octaves, labels and hand stay as the diagram has them; the armed octaves are clamped and saved
  // above but not carried over.
  auto styled = [&a](pk::PianoKeyboardData d) {
    d.scale = a.scale;
    d.color = a.color;
    return d.sanitized();
  };
  if (tool.editor) {
    const auto before = tool.editor->working;
    tool.editor->working = styled(before);
    // Compared after sanitising: if the working copy already has the clamped scale and the same
    // colour, and sanitising alters nothing, the result is false.
    return !(tool.editor->working == before);
  }
  // A selected keyboard diagram takes precedence over the one placed last; a selection of another
  // kind is ignored here.
  std::optional<std::string> id = tool.last_placed;
  if (t.selection && *t.selection && (*t.selection)->kind() == tools::SelKind::PianoKeyboard) id = (*t.selection)->id();
  if (!id) return false;
  const auto stored = stored_piano_keyboard(t, *id);
  if (!stored) return false;
  const auto changed = styled(*stored);
  if (changed == *stored) return false;
  write_piano_keyboard(t, changed);
  return true;
}

void adopt_armed_look(const KeyboardTool& tool, tools::ToolStyles& s) {
  s.piano_keyboard_octaves = tool.armed.octaves;
  s.piano_keyboard_labels = tool.armed.labels;
  s.piano_keyboard_hand = tool.armed.hand;
  s.piano_keyboard_scale = tool.armed.scale;
  s.piano_keyboard_color = tool.armed.color;
}

namespace {

std::optional<tools::SelectedItem> keyboard_under(const crdt::ReadTxn& txn, uint16_t page, Vec2 pos, float w, float h,
                                                  float zoom) {
  const auto id = diagram_under(txn, tools::kinds::keyboard.map, page, pos, w, h, zoom, piano_keyboard::decode,
                                [](const pk::PianoKeyboardData& d, float W, float H, float x, float y, float tol) {
                                  return pk::hit(d, {W, H}, {x, y}, tol);
                                });
  if (!id) return std::nullopt;
  return tools::SelectedItem{tools::selected::PianoKeyboard{*id}};
}

}  // namespace

std::optional<tools::SelectedItem> piano_keyboard_at(const crdt::TransactionMut& txn, uint16_t page, Vec2 pos,
                                                     float w, float h, float zoom) {
  return keyboard_under(txn, page, pos, w, h, zoom);
}

std::optional<tools::SelectedItem> piano_keyboard_at(const crdt::ReadTxn& txn, uint16_t page, Vec2 pos, float w,
                                                     float h, float zoom) {
  return keyboard_under(txn, page, pos, w, h, zoom);
}

// Opens no transaction and sets no undo boundary, so the caller decides which undo step the move
// belongs to. Position is clamped per axis: 0.9 moved by 0.3 stops at 1.0.
void piano_keyboard::move_in(crdt::TransactionMut& txn, sidecar::ById<pk::PianoKeyboardData>& keyboards,
                             std::string_view id, float dx, float dy) {
  const auto map = txn.get_map(tools::kinds::keyboard.map);
  const crdt::Value* v = map ? map->get(txn, id) : nullptr;
  auto d = v ? decode(*v) : std::nullopt;
  if (!d) return;
  d->pos = {std::clamp(d->pos[0] + dx, 0.0f, 1.0f), std::clamp(d->pos[1] + dy, 0.0f, 1.0f)};
  auto entries = txn.get_or_insert_map(tools::kinds::keyboard.map);
  entries.insert(txn, std::string(id), crdt::Value::bytes(canvas::view_frame::encode(*d)));
  keyboards.insert_or_assign(std::string(id), canvas::view_frame::store(*d));
}

}  // namespace client::instrument_tools
