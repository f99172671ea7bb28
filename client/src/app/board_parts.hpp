#pragma once
// What the board's files (board.cpp, board_shortcuts.cpp) share about the application's mode.
#include "client/src/app/page_view_roles.hpp"
#include "client/src/app/pedal_step.hpp"
#include "platform/src/shell/app.hpp"

namespace client::app {
class PdfViewerApp;
}

namespace client::app::board {

bool in_local_document(const PdfViewerApp& app);
// The room as the page view sees it.
page_view::RoomView room_view(const PdfViewerApp& app);
// Space starts and stops the metronome (its bar is out on the board, the window not full screen).
bool metronome_takes_space(const PdfViewerApp& app, bool fullscreen);
// Who else wants the keyboard, Space and Backspace this frame, as the pedal sees it.
pedal::KeyGate pedal_gate(const PdfViewerApp& app, platform::shell::Frame& f);

}  // namespace client::app::board
