#pragma once
// One page's frame of the staff tool: a drag draws a new bar or drags a grip of a bar the user
// may move (previewed every frame, written when it ends); a click places a bar, or on a bar
// plays it, picks a note or writes the armed note.
#include "client/src/notation_tools/staff_tool.hpp"
#include "client/src/tools/page_input.hpp"

namespace client::notation_tools {

// Returns whether the document changed.
bool staff_frame(StaffContext& c, const tools::PageToolInput& in);

}  // namespace client::notation_tools
