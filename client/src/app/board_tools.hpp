#pragma once
// The application's calls over the board's tools (board/board_tools.hpp), gathering what the
// tools read of the rest of the application: who the user is to the marks, and the deletes and
// erases that other modules remember marks for. Made in board_calls.cpp.
#include <functional>

#include "client/src/board/board_tools.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/pins.hpp"

namespace client::app {

using ::client::board::BoardState;
class PdfViewerApp;
using ::client::board::BoardTools;
using ::client::board::delete_selected_markup;
using ::client::board::drop_selection_and_palette;
using ::client::board::forget_erased;
using ::client::board::PageToolsInputs;
using ::client::board::run_page_tools;

// Who the user is to the marks right now: their name, their role in the room, the authors they
// blocked. What the board shows, moves and deletes is decided by it.
tools::AccessContext access_of(const PdfViewerApp& app);


// Deletes the mark the Mover has selected when the user may move it; true when one went.
bool delete_selected_markup(PdfViewerApp& app);

// The Delete key on the board: the note picked with the staff tool goes, else the selected mark
// (when the user may move it). True when something went.
bool delete_picked_or_selected(PdfViewerApp& app);

// A mark was erased: every slot, edit and tape flash that remembers it lets it go.
void forget_erased(PdfViewerApp& app, const tools::SelectedItem& gone);

}  // namespace client::app
