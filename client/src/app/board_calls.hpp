#pragma once
// What the board is handed from the application when it is installed (board::Deps), and the few
// calls the application's other files make of the board, each with what the board reads of them.
#include "client/src/canvas/page_view_roles.hpp"
#include "client/src/canvas/pedal_step.hpp"
#include "client/src/frame/frame_step.hpp"
#include "platform/src/shell/app.hpp"

namespace client::board {
struct Deps;
}

namespace client::app::board_calls {

// The board's layout as the settings left it.
void seed(PdfViewerApp& app);

// Space starts and stops the metronome (its bar is out on the board, the window not full screen).
bool metronome_takes_space(const PdfViewerApp& app, bool fullscreen);
// Who else wants the keyboard, Space and Backspace this frame, as the pedal sees it.
canvas::pedal::KeyGate pedal_gate(const PdfViewerApp& app, platform::shell::Frame& f);

// What the board's steps are bound to when the board is installed (board_step.hpp).
board::Deps deps(PdfViewerApp& app);

}  // namespace client::app::board_calls
