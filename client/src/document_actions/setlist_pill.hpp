#pragma once
// The setlist's controls drawn in one row where the caller's window stands: the glyph, the
// position, "Previous score", the next score's title with "Next score", and "End setlist".
#include "client/src/document_actions/setlist_controls.hpp"

struct ImDrawList;

namespace client::document_actions {

// Draws the row for this frame at the layout cursor, its frame painted into `area` (the drawing
// list of the window the cursor stands in), and returns the buttons pressed in it.
SetlistPresses setlist_controls_row(const SetlistControls& c, ImDrawList& area);

}  // namespace client::document_actions
