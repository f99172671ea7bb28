#pragma once
// What the magic pen's tests read and set of the running application besides its overlays and
// its stored records: the recorder, the board's view, the document's turn and the user's name.
// Defined in app_magic_pen_support.cpp, which alone reads the board's and the audio takes'
// states.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/theme/shapes.hpp"

namespace client::app {
class PdfViewerApp;
}

namespace client::app::documents_test {

// Whether the audio takes' recorder is running.
bool recording(const PdfViewerApp& app);
// The board's part of the window that shows the pages, as the last frame drew it.
theme::Rect board_viewport(const PdfViewerApp& app);
// The document's pages turned by `degrees` (no crop), as stored in the document.
void turn_pages(PdfViewerApp& app, std::uint16_t degrees);
// The turn the board shows the pages at (degrees).
std::uint16_t pages_turn(const PdfViewerApp& app);
// The settings' user name.
void set_username(PdfViewerApp& app, const std::string& name);
// The id of the mark the instrument tools hold as placed last, if any.
std::optional<std::string> instruments_last_placed(const PdfViewerApp& app);

}  // namespace client::app::documents_test
