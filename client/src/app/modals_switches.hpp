#pragma once
// What the menus and chords switch in the dialogs, for files that do not reach the dialogs' state
// (modals_state.hpp): the comments panel, the About window and the bar fixer's undo walk.
namespace client::app {

class PdfViewerApp;

}  // namespace client::app
namespace client::modals {

using app::PdfViewerApp;

// Whether the comments panel is shown (false before the dialogs' state exists), and switching it
// (app/modals_calls.cpp).
bool comments_panel_shown(const PdfViewerApp& app);
void toggle_comments_panel(PdfViewerApp& app);
// The About window opened (app/modals_calls.cpp).
void show_about_window(PdfViewerApp& app);
// Undo or redo in the bar fixer's session: the bar walked to is played again while the fixer
// plays (app/modals_bar_fixer.cpp).
void walk_bar_fixer_history(PdfViewerApp& app, bool undo);

}  // namespace client::modals
