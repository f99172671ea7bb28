#pragma once
// The File menu's page dialogs, for the files that only open them, apart from the Add Pages and
// blank-page dialogs' states (pages.hpp).

namespace client::app {

class PdfViewerApp;

namespace pages {
// The File menu's dialogs, opened now: Add Pages asks for its source first; the blank-page dialog
// for the open score, or for a new score.
void open_add_pages_dialog(PdfViewerApp& app);
void open_blank_page(PdfViewerApp& app);
void open_new_blank_score(PdfViewerApp& app);
}  // namespace pages

}  // namespace client::app
