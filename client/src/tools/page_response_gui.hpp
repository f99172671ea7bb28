#pragma once
// The one adapter from the GUI toolkit to the page tools' plain input: each visible page is an
// interactive item over its rectangle, and what the toolkit saw of it this frame becomes a
// PageResponse. A press keeps belonging to the page it began on until it is released, wherever
// the pointer goes meanwhile.
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/tools/page_input.hpp"

namespace client::tools {

// What the adapter keeps between frames.
struct PageGestureMemory {
  std::optional<uint16_t> pressed;  // the page the primary button was pressed on
  bool dragging = false;            // that press has moved past the drag threshold
  bool double_press = false;        // that press is the second of a double click
  // The page the pointer lay on when a page last looked, and the toolkit's frame it looked in.
  std::optional<uint16_t> under_pointer;
  int under_pointer_frame = -2;
};

// Call inside the window the page is drawn in, once a frame for each page shown. The cursor is
// left where it was.
// `id` names the page's input item, unique under the board's window. While `covered` (the pointer
// lies under a floating island of the chrome) the page is not hovered and a press there is not
// the page's; a press the page already holds goes on wherever the pointer goes.
PageResponse page_response(uint16_t page, const std::string& id, const ScreenRect& rect, PageGestureMemory& memory,
                           bool covered = false);

// The toolkit's key state and clock for this frame.
PageGui page_gui();

}  // namespace client::tools
