// What the tests of the chrome's part view read of the application
// (chrome_app_part_view_support.hpp).
#include "client/tests/chrome_app_part_view_support.hpp"

#include <utility>

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/ticks/ticks_state.hpp"

namespace client::ui::chrome::app_testing {

std::vector<std::uint16_t> shown_parts(const app::PdfViewerApp& app) { return app.ticks->score_map.parts; }
void set_shown_parts(app::PdfViewerApp& app, std::vector<std::uint16_t> parts) {
  app.ticks->score_map.parts = std::move(parts);
}
bool score_map_read(const app::PdfViewerApp& app) { return app.ticks->score_map.map.has_value(); }
bool part_plan_laid(const app::PdfViewerApp& app) { return app.board->part_view && app.ticks->score_map.strips.has_value(); }
bool part_lines_on(const app::PdfViewerApp& app) { return app.overlays->show_part_lines; }

}  // namespace client::ui::chrome::app_testing
