#pragma once
// The board's timed features as the application composes them: what they and the transposition
// are handed of the application's states, and the calls the application's other files make of
// them.
#include "client/src/frame/frame_step.hpp"

namespace client::canvas::paint {
struct MarkupInput;
}
namespace client::transposition {
struct Deps;
}
namespace client::document_actions {
struct StoredCorrections;
}
namespace client::ticks {
struct Deps;
}  // namespace client::ticks

namespace client::app::ticks {

// What the timed features read of the application and ask of it.
::client::ticks::Deps deps(PdfViewerApp& app);
// What the transposition reads of the application and asks of it.
::client::transposition::Deps transposition_deps(PdfViewerApp& app);
// The corrections stored today: the document's bar-fix patches and the bar fixer's word.
::client::document_actions::StoredCorrections stored_corrections(PdfViewerApp& app);

// The page shown in another key, as the page painting's transposed-notation layer.
void install_transposition_layer(PdfViewerApp& app, canvas::paint::MarkupInput& in);
// The rehearsal timeline opened or closed (the timeline's bar closes it).
// The transposition view switched (the View menu): off when on; else refreshed, switched on with
// every page chosen.
void toggle_transposition(PdfViewerApp& app);
// Whether a reading of the score exists with notation read on at least one page.
bool notation_read(const PdfViewerApp& app);
// Whether the timeline holds the view at a past moment (the board's marks and undo wait).
bool timeline_locked(const PdfViewerApp& app);
// Whether the score map shows the full score (no part chosen).
bool full_score_shown(const PdfViewerApp& app);

}  // namespace client::app::ticks
