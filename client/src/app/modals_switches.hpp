#pragma once
// What the menus and chords read and switch in the dialogs, for files that do not reach the
// dialogs' state (modals/modals_state.hpp): the comments panel and the bar fixer's undo walk.
namespace client::app {

class PdfViewerApp;

}  // namespace client::app
namespace client::modals {

using app::PdfViewerApp;

// Whether the comments panel is shown (false before the dialogs' state exists; switching it and
// opening the About window are the dialogs' own commands, modals::install).
bool comments_panel_shown(const PdfViewerApp& app);
// Undo or redo in the bar fixer's session: the bar walked to is played again while the fixer
// plays (bar_fixer/modals_bar_fixer.cpp).
void walk_bar_fixer_history(PdfViewerApp& app, bool undo);

}  // namespace client::modals
