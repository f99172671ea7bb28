#pragma once
// The start page's "New Blank Score", for the files that only ask for it, apart from the Add Pages
// and blank-page dialogs' states (pages.hpp).

namespace client::app {

class PdfViewerApp;

namespace pages {
// The blank-page dialog for a new score, opened in the next frame (callers hand on
// "new_blank_score" in the board's deferred calls, or call this).
void request_new_blank_score(PdfViewerApp& app);
}  // namespace pages

}  // namespace client::app
