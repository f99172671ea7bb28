/*
 * Opens, changes and stores chord diagrams, and stores the barre picked on the dial. A chord
 * editor begins as a model::FretboardEditor from new_chord_editor or reopen_chord_editor, takes
 * clicks and drags in memory, and reaches the document only through commit_chord_diagram. That
 * commit tells a new diagram from a stored one by editing_id, which reopening alone sets here. The
 * barre dial has no such working copy: the click that picks a fret writes at once through
 * store_barre_pick.
 */
#include "client/src/canvas/overlays/editors.hpp"

#include <algorithm>
#include <cmath>

#include "client/src/canvas/overlays/dials.hpp"
#include "client/src/barre_label/barre_label.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "shared/src/fretboard/fretboard_geometry.hpp"

namespace client::canvas::overlays::editors {


bool shown_during_drag(Overlay o) { return o == Overlay::PianoGuideDial; }

// Step i belongs to kPassOrder[i], so a caller must fill the array in that order. The emptiness
// test comes first because calling an empty std::function throws.
void run_pass(const OverlaySteps& steps, bool page_dragged) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (!steps[i] || (page_dragged && !shown_during_drag(kPassOrder[i]))) continue;
    steps[i]();
  }
}

// With a visible area 0 to 500 wide, an editor 200 wide anchored at 400 moves to 300. One 600 wide
// gets -100 from the upper bound, then 0 from the lower. std::clamp would not do here, since its
// bounds may not be reversed.
Vec2 place_editor(Vec2 anchor, Vec2 size, const Rect& visible) {
  Vec2 at = anchor;
  at.x = std::max(std::min(at.x, visible.max.x - size.x), visible.min.x);
  at.y = std::max(std::min(at.y, visible.max.y - size.y), visible.min.y);
  return at;
}

// The caller keeps `armed` from frame to frame and starts it false for each opening. Done and
// Escape are tested before it, so they close even on the first frame.
bool editor_closes(bool& armed, const EditorFrame& f, const Rect& editor) {
  if (f.done || f.escape) return true;
  if (!armed) {
    armed = true;
    return false;
  }
  return f.clicked && f.pointer && !editor.expand(2, 2).contains(*f.pointer);
}

// Size 60 gives 240; below 47.5 the floor of 190 takes over.
float chord_editor_scale(float size) { return std::max(4 * size, 190.0f); }

// At scale 240 the pad is 31.2, so the width grows by 62.4 and the height by 62.4 + 52.8 = 115.2.
Vec2 chord_editor_size(Vec2 box, float scale) {
  const float pad = 0.13f * scale;
  return {box.x + 2 * pad, box.y + 2 * pad + 0.22f * scale};
}

bool chord_click(model::FretboardDiagramData& d, const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::None: return false;
    case Cell::Kind::OpenMute: {
      // Strings count from 1 and the array from 0; the clamp keeps a string outside 1 to 6 from
      // indexing past either end.
      const std::size_t s = static_cast<std::size_t>(std::clamp(cell.string, 1, 6)) - 1;
      d.open_mute[s] = static_cast<std::uint8_t>((d.open_mute[s] + 1) % 3);
      return true;
    }
    case Cell::Kind::Fret: {
      const auto s = static_cast<std::uint8_t>(cell.string);
      // A dot is {string, fret, finger}, and is matched on the first two, so clicking adds no
      // second dot to a cell. The first click gives finger 0, the next five raise it to 5, and the
      // seventh erases the dot.
      const auto it = std::find_if(d.dots.begin(), d.dots.end(),
                                   [&](const model::Triple& t) { return t[0] == s && t[1] == cell.fret; });
      if (it == d.dots.end()) {
        d.dots.push_back({s, cell.fret, 0});
      } else if ((*it)[2] >= 5) {
        d.dots.erase(it);
      } else {
        ++(*it)[2];
      }
      return true;
    }
  }
  return false;
}

// The strings are passed on in drag order, so a drag from string 5 to 2 reaches drag_barre as 5,
// 2.
bool chord_drag_end(model::FretboardEditor& e, const Cell& start, const Cell& end) {
  if (start.kind != Cell::Kind::Fret || end.kind != Cell::Kind::Fret || start.fret != end.fret) return false;
  return e.drag_barre(start.fret, static_cast<std::uint8_t>(start.string), static_cast<std::uint8_t>(end.string));
}

model::FretboardEditor new_chord_editor(std::string id, std::string author, std::uint16_t page, Vec2 at,
                                        const ChordTool& tool) {
  namespace fb = shared::fretboard;
  model::FretboardEditor e;
  model::FretboardDiagramData& d = e.diagram;
  d.id = std::move(id);
  d.author = std::move(author);
  d.page_index = page;
  d.pos = {at.x, at.y};
  d.starting_fret = fb::clamp_starting_fret(tool.starting_fret);
  d.num_frets = fb::clamp_frets(tool.frets);
  d.tuning = tool.tuning;
  d.size = tool.size;
  d.color = tool.color;
  e.page = page;
  return e;
}

std::optional<model::FretboardEditor> reopen_chord_editor(const platform::crdt::Doc& doc, std::string_view id) {
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  const auto m = doc.get_map("fretboard_diagrams_map");
  if (!m) return std::nullopt;
  const platform::crdt::Value* v = m->get(*txn, id);
  if (!v || !v->is_bytes()) return std::nullopt;
  auto d = canvas::view_frame::decode<model::FretboardDiagramData>(v->as_bytes());
  if (!d) return std::nullopt;
  model::FretboardEditor e;
  e.page = d->page_index;
  // Copied before the diagram is moved out on the next line, after which d->id could no longer be
  // relied on.
  e.editing_id = d->id;
  e.diagram = std::move(*d);
  return e;
}

// Only marks count as content: a barre alone keeps a diagram, while its tuning, colour or starting
// fret do not.
bool chord_diagram_empty(const model::FretboardDiagramData& d) {
  return d.dots.empty() && !d.barre && std::all_of(d.open_mute.begin(), d.open_mute.end(), [](auto m) { return m == 0; });
}

bool commit_chord_diagram(const Target& t, model::FretboardEditor e, std::optional<std::string>& last_stored) {
  if (t.doc == nullptr) return false;
  model::FretboardDiagramData& d = e.diagram;
  if (chord_diagram_empty(d)) {
    if (!e.editing_id) return false;
    if (last_stored == *e.editing_id) last_stored.reset();
    // Removed as every placed mark is, from the document and the sidecar state together.
    sidecar::SidecarState none;
    // The removal takes a state by reference, so an empty local one stands in when the target has
    // none.
    sidecar::SidecarState& state = t.state != nullptr ? *t.state : none;
    if (auto txn = t.doc->transact_mut(); txn && t.hits)
      t.hits->remove(*txn, state, tools::SelectedItem{tools::selected::FretboardDiagram{*e.editing_id}});
    return true;
  }
  if (!t.in_room && t.state != nullptr) t.state->fretboard_diagrams[d.id] = canvas::view_frame::store(d);
  auto map = t.doc->get_or_insert_map("fretboard_diagrams_map");
  auto txn = t.doc->transact_mut();
  if (!txn) return false;
  map.insert(*txn, d.id, platform::crdt::Value::bytes(canvas::view_frame::encode(d)));
  last_stored = d.id;
  return true;
}

model::BarreData store_barre_pick(const Target& t, const std::optional<std::string>& relabel_id,
                                  model::BarreData fresh, std::string label) {
  std::optional<model::BarreData> barre;
  if (relabel_id && t.doc != nullptr) {
    // The read transaction ends with this block, before the write transaction below is opened. A
    // miss at any step inside leaves `barre` empty and leads to a new barre.
    if (auto txn = t.doc->transact()) {
      if (const auto m = t.doc->get_map("barres_map")) {
        if (const platform::crdt::Value* v = m->get(*txn, *relabel_id); v && v->is_bytes()) {
          if (auto r = canvas::view_frame::decode<model::BarreData>(v->as_bytes())) barre = std::move(*r);
        }
      }
    }
  }
  const bool fresh_barre = !barre;
  if (fresh_barre) {
    // Levels the new barre: start (100, 40) and end (180, 55) become an end of (180, 40). A
    // relabelled barre keeps its stored geometry and changes only its label.
    fresh.end[1] = fresh.start[1];
    barre = std::move(fresh);
  }
  barre->label = std::move(label);
  if (t.doc == nullptr) return *barre;
  if (!t.in_room && t.state != nullptr && fresh_barre)
    t.state->barres[barre->id] = canvas::view_frame::store(*barre);
  auto map = t.doc->get_or_insert_map("barres_map");
  if (auto txn = t.doc->transact_mut()) map.insert(*txn, barre->id, platform::crdt::Value::bytes(canvas::view_frame::encode(*barre)));
  return *barre;
}

BarreDialResult barre_dial_frame(const Target& t, const BarreDialFrame& f) {
  const dials::BarreDialAnswer a = dials::barre_dial_step(f.pointer_in_visible, f.clicked, f.escape, f.delta);
  switch (a.outcome) {
    case dials::BarreDialAnswer::Outcome::Stay: return {};
    case dials::BarreDialAnswer::Outcome::Cancel: return {BarreDialResult::Outcome::Cancelled, std::nullopt};
    case dials::BarreDialAnswer::Outcome::Pick: break;
  }
  const std::string label = client::barre_label::compose(f.fraction, f.prefix, a.fret);
  return {BarreDialResult::Outcome::Stored, store_barre_pick(t, f.relabel_id, f.fresh, label)};
}

}  // namespace client::canvas::overlays::editors
