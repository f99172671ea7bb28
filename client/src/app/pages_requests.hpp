#pragma once
// The start page's "New Blank Score", for the files that only ask for it, apart from the Add Pages
// and blank-page dialogs' states (pages.hpp).

namespace client::app {

class PdfViewerApp;

namespace pages {
// The blank-page dialog for a new score, opened by the frame's commands step.
void request_new_blank_score(PdfViewerApp& app);
// The File menu's dialogs, opened now: Add Pages asks for its source first; the blank-page dialog
// for the open score, or for a new score.
void open_add_pages_dialog(PdfViewerApp& app);
void open_blank_page(PdfViewerApp& app);
void open_new_blank_score(PdfViewerApp& app);
}  // namespace pages

}  // namespace client::app
