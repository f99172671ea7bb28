#pragma once
// What the tests of the chrome's part view in the whole application read of it: the parts the
// score map shows, whether the map was read, whether the board lays out a part's bands, and the
// part lines' switch. Defined in chrome_app_part_view_support.cpp, which alone reads the ticks',
// the board's and the overlays' states.
#include <cstdint>
#include <string>
#include <vector>

namespace client::app {
class PdfViewerApp;
}

namespace client::ui::chrome::app_testing {

// The parts the score map shows (none: the full score).
std::vector<std::uint16_t> shown_parts(const app::PdfViewerApp& app);
// The parts the score map is to show (none: the full score).
void set_shown_parts(app::PdfViewerApp& app, std::vector<std::uint16_t> parts);
// Whether a score map was read from the document.
bool score_map_read(const app::PdfViewerApp& app);
// Whether the board lays out the chosen parts' bands.
bool part_plan_laid(const app::PdfViewerApp& app);
// Stores a score map (its JSON text) in the open score's document, as an analysis or the room
// would; false when the document refuses the write.
bool store_score_map(app::PdfViewerApp& app, const std::string& json);
// The View menu's "Show Part Lines" as the overlays keep it.
bool part_lines_on(const app::PdfViewerApp& app);

}  // namespace client::ui::chrome::app_testing
