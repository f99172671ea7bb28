#pragma once
// Picking a symbol in the notation palette the way a user does: its body scrolls, so a cell out
// of view is first scrolled into it, then pressed and released at its centre.
// Defined in app_palette_support.cpp, which alone reads the instrument tools' state it reads.
#include <string_view>

#include "client/src/app/app.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/tests/app_frame_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app::frame_testing {

// Finds the palette's cell of `name` (among the sections, not the recents), scrolls the body
// until the cell lies inside the part in view, and clicks it. False when no such cell is drawn or
// it never comes into view.
bool click_palette_cell(platform::shell::Harness& h, PdfViewerApp& app, std::string_view name);

}  // namespace client::app::frame_testing
