#pragma once
// What the board's files (board.cpp, board_shortcuts.cpp) share about the application's mode.
#include "client/src/app/page_view_roles.hpp"

namespace client::app {
class PdfViewerApp;
}

namespace client::app::board {

bool in_local_document(const PdfViewerApp& app);
// The room as the page view sees it.
page_view::RoomView room_view(const PdfViewerApp& app);

}  // namespace client::app::board
