#pragma once
// The diagram editors' area over the page, and the chord-diagram editor's body: placed inside
// the visible board each frame, closed by Done, Escape or (once armed) a click outside it; the
// body turns clicks into dots and open or muted strings and a drag along a fret into a barre.
#include <functional>
#include <optional>

#include "client/src/canvas/overlays/editors.hpp"

namespace client::canvas::overlays {

using theme::Rect;
using theme::Vec2;

struct DiagramArea {
  const char* name = "fretboard_editor";
  Vec2 anchor;  // the record's point on screen
  Vec2 size;
  Rect visible;
};

// Shows the area in the current toolkit context with `body` inside it (given the area's
// rectangle, answering whether Done was clicked); true when the editor closes this frame (the
// caller commits it). Escape closes it whoever holds the keyboard: a dialog or a field that takes
// the same press does not keep the editor open, and the edits are stored, not dropped.
bool show_diagram_editor(const DiagramArea& area, bool& armed, const std::function<bool(const Rect&)>& body);

// Where a click of any button ended this frame in the current toolkit context: a button let go
// within the toolkit's drag threshold of where it went down, the pointer's position known. A
// press alone, or a drag, is none. The editors and pop-ups over the page close on it.
std::optional<Vec2> click_of_any_button();
// The same for one button (an `ImGuiMouseButton`).
std::optional<Vec2> click_of_button(int button);

// The chord grid's geometry and look, from the diagram module.
struct ChordGrid {
  Vec2 box;  // the grid's size at the scale
  // The cell nearest a point (the grid's origin and scale given).
  std::function<editors::Cell(Vec2 pointer, Vec2 origin, float scale)> nearest_cell;
  std::function<void(const model::FretboardDiagramData&, Vec2 origin, float scale)> paint;
};

// The chord-diagram editor's body in `rect`; true when Done was clicked.
bool chord_editor_body(model::FretboardEditor& e, const Rect& rect, float scale, const ChordGrid& grid);

}  // namespace client::canvas::overlays
