/*
 * Runs the chord-diagram editor from opening to storing. The open editor lives in the frame state:
 * opening fills it, the page step draws it and feeds it input, and committing takes it out and
 * writes the diagram to the document. The id left in last_chord_diagram then tells the page step
 * what to hand to the magic pen as placed.
 */
#include "client/src/overlays/overlays_pen.hpp"

#include <imgui.h>

#include <algorithm>

#include "base/src/uuid.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/board/board_tools.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/canvas/overlays/diagram_editor.hpp"
#include "client/src/canvas/overlays/editors.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/theme/draw.hpp"
#include "shared/src/fretboard/fretboard_geometry.hpp"

namespace client::overlays::pen {

namespace ov = canvas::overlays;
namespace mp = tools::magic_pen;
using theme::Rect;
using theme::Vec2;

// Any editor already open is replaced without being committed. The position is in fractions of the
// page, not pixels, as the page step scales it by the page's size.
void open_chord_editor(OverlaysFrameState& o, const OverlaysPenInputs& in, std::uint16_t page,
                       std::array<float, 2> at) {
  const tools::ToolStyles& s = *in.styles;
  ov::editors::ChordTool tool;
  tool.color = s.fretboard_color;
  tool.size = s.fretboard_size;
  tool.frets = s.fretboard_frets;
  tool.starting_fret = s.fretboard_starting_fret;
  tool.tuning = s.fretboard_tuning;
  o.chord_editor = ov::editors::new_chord_editor(base::uuid_v7(), in.me, page, {at[0], at[1]}, tool);
  o.chord_editor_unseen = true;
}

// Returns true only when the commit succeeded and the change was announced. An open editor is
// closed on every path, even when there is no document or no tools to store it with.
bool commit_chord_editor(OverlaysFrameState& o, const OverlaysPenInputs& in, app::BoardTools* tools,
                         const mp::PenHost& host) {
  if (!o.chord_editor) return false;
  model::FretboardEditor e = std::move(*o.chord_editor);
  o.chord_editor.reset();
  if (!in.doc || !tools) return false;
  app::BoardTools& t = *tools;
  // Copied before e is moved into the commit, because the selection check afterwards still needs
  // the old id.
  const std::optional<std::string> replaced = e.editing_id;
  const ov::editors::Target target{in.doc, t.written.get(), in.in_room, nullptr, &canvas::hit_test::searcher()};
  if (!ov::editors::commit_chord_diagram(target, std::move(e), o.last_chord_diagram)) return false;
  // An emptied diagram went from the document: nothing may stay selected of it.
  if (replaced && o.last_chord_diagram != replaced && t.selection && t.selection->id() == *replaced) t.selection.reset();
  host.mark_changed();
  return true;
}

// The chord-diagram editor over its page: a click on a cell sets a dot, a finger or an open or
// muted string, a drag along a fret a barre; Done, Escape or a click outside stores it.
void chord_editor_page(OverlaysFrameState& o, mp::PenCalls& host,
                       const std::function<bool()>& commit, const canvas::paint::PagePlacement& placement) {
  namespace fb = shared::fretboard;
  // The step may run for several pages; the editor is worked only on the page it was opened for.
  if (!o.chord_editor || o.chord_editor->page != placement.page_index) return;
  const Rect& full = placement.page_rect;
  model::FretboardEditor& e = *o.chord_editor;
  const float scale = ov::editors::chord_editor_scale(e.diagram.size);
  const auto box = fb::diagram_box(e.diagram.num_frets, e.diagram.starting_fret, e.diagram.tuning, scale);
  ov::DiagramArea area;
  // With a page starting at x = 100 and 800 wide, a stored x of 0.25 puts the anchor at 300.
  area.anchor = {full.min.x + e.diagram.pos[0] * full.width(), full.min.y + e.diagram.pos[1] * full.height()};
  area.size = ov::editors::chord_editor_size({box[0], box[1]}, scale);
  const std::optional<Rect> shown_in = canvas::paint::overlay_area(placement, {e.diagram.pos[0], e.diagram.pos[1]});
  // With no area to show it in, the editor stays open and uncommitted.
  if (!shown_in) return;
  area.visible = *shown_in;
  ov::ChordGrid grid;
  grid.box = {box[0], box[1]};
  // Holds the editor by reference, so the grid must not be used once the editor has been reset.
  grid.nearest_cell = [&e](Vec2 p, Vec2 origin, float s) {
    using Cell = ov::editors::Cell;
    const auto c = fb::nearest_cell(e.diagram.num_frets, e.diagram.starting_fret, e.diagram.tuning, p.x, p.y, origin.x,
                                    origin.y, s);
    if (!c) return Cell{};
    // The open/mute row has no fret, so its cell carries the string and a zero.
    if (c->second == model::kOpenMuteRow) return Cell{Cell::Kind::OpenMute, c->first, 0};
    return Cell{Cell::Kind::Fret, c->first, c->second};
  };
  grid.paint = [](const model::FretboardDiagramData& d, Vec2 origin, float s) {
    theme::Shapes shapes;
    canvas::paint::paint_fretboard_diagram(shapes, d, origin, s);
    theme::paint(ImGui::GetWindowDrawList(), shapes);
  };
  const bool closes =
      ov::show_diagram_editor(area, e.shown, [&](const Rect& r) { return ov::chord_editor_body(e, r, scale, grid); });
  o.pen_repaint = true;
  if (!closes) return;
  // The press that closed the editor opens no other one when it is released over the page.
  o.chord_close_press = o.pointer.any_down || o.pointer.any_released;
  // Comes after the last use of e, since committing empties the optional it refers to.
  commit();
  std::optional<tools::SelectedItem> placed;
  // Read after the commit, which updates this id; when it is empty, the pen finishes with nothing
  // placed.
  if (o.last_chord_diagram) placed = tools::SelectedItem{tools::selected::FretboardDiagram{*o.last_chord_diagram}};
  host.finish_magic_pen(tools::ToolType::FretboardDiagram, placed);
}

}  // namespace client::overlays::pen
