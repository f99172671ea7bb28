#pragma once
// What the room overlay tests (app_overlays_test.cpp) read from the overlays' state (the
// presenter flashes a window shows and the presenter's span it took over) and the name they give
// each participant, defined in app_overlays_room_support.cpp.
#include <optional>
#include <string>
#include <vector>

#include "client/src/canvas/overlays/flashes.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::app {
class PdfViewerApp;
}

namespace tests::app_overlays_room {

// The user name this window goes by (as the settings keep it).
void set_username(client::app::PdfViewerApp& app, const std::string& name);
// The presenter flashes live on this window's board, in arrival order.
const std::vector<client::canvas::overlays::FlashIndicator>& live_flashes(client::app::PdfViewerApp& app);
// The span of the presenter's view this window follows, once one came.
std::optional<client::theme::Vec2> presenter_span(client::app::PdfViewerApp& app);

}  // namespace tests::app_overlays_room
