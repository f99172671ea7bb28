#pragma once
// One page's frame of the staff tool: a drag draws a new bar or drags a grip of a bar the user
// may move (previewed every frame, written when it ends); a click places a bar, or on a bar
// plays it, picks a note or writes the armed note.
#include "client/src/tools/staff.hpp"
#include "client/src/tools/page_input.hpp"

namespace client::tools::staff {

// Returns whether the document changed.
bool staff_frame(StaffContext& c, const tools::PageToolInput& in);

}  // namespace client::tools::staff
