/*
 * Reaches through the application object into its history and overlay state, so the room tests
 * needn't include those headers themselves.
 */
#include "tests/collab_sync/app_overlays_room_support.hpp"

#include "client/src/app/app.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/history/history.hpp"

namespace tests::app_overlays_room {

void set_username(client::app::PdfViewerApp& app, const std::string& name) { app.history->config.username = name; }

// Refers to the window's own list, not a copy: later frames may change what it holds.
const std::vector<client::canvas::overlays::FlashIndicator>& live_flashes(client::app::PdfViewerApp& app) {
  return client::overlays::state(app).flashes.live;
}

// Returned by value, so a span read earlier stays as it was.
std::optional<client::theme::Vec2> presenter_span(client::app::PdfViewerApp& app) {
  return client::overlays::state(app).room_view.presenter_span;
}

}  // namespace tests::app_overlays_room
