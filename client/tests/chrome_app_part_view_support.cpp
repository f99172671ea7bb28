// What the tests of the chrome's part view read of the application
// (chrome_app_part_view_support.hpp).
#include "client/tests/chrome_app_part_view_support.hpp"

#include <utility>

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace client::ui::chrome::app_testing {

// Reads and sets the part view directly in the states of the ticks, board, overlays and annotation
// document, running no frame itself.
std::vector<std::uint16_t> shown_parts(const app::PdfViewerApp& app) { return app.ticks->score_map.parts; }
void set_shown_parts(app::PdfViewerApp& app, std::vector<std::uint16_t> parts) {
  app.ticks->score_map.parts = std::move(parts);
}
bool score_map_read(const app::PdfViewerApp& app) { return app.ticks->score_map.map.has_value(); }
// Needs both states: with the board's part_view on but no strips held by the ticks, this is still
// false.
bool part_plan_laid(const app::PdfViewerApp& app) { return app.board->part_view && app.ticks->score_map.strips.has_value(); }
// Writes to the document alone and leaves the ticks' map as it was, so score_map_read does not
// change by this call itself. The JSON is not parsed here: true means only that a transaction was
// obtained and the text inserted.
bool store_score_map(app::PdfViewerApp& app, const std::string& json) {
  auto root = sidecar::score_map::root(*app.annotations->doc);
  auto txn = app.annotations->doc->transact_mut();
  if (!txn) return false;
  root.insert(*txn, "map", platform::crdt::Value(json));
  return true;
}
bool part_lines_on(const app::PdfViewerApp& app) { return app.overlays->show_part_lines; }

}  // namespace client::ui::chrome::app_testing
