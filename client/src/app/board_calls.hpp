#pragma once
// The board's calls as the rest of the application makes them: each gathers what the board reads
// of the application, calls the board over its own state, and carries out at once what the board
// asked the other modules to do.
#include "client/src/canvas/page_view_roles.hpp"
#include "client/src/canvas/pedal_step.hpp"
#include "client/src/frame/frame_step.hpp"
#include "platform/src/shell/app.hpp"

namespace client::board {
struct BoardInputs;
struct Deps;
}
namespace client::app {
using ::client::board::BoardInputs;
}

namespace client::app::board_calls {

// What the board's steps read of the application now.
BoardInputs inputs(PdfViewerApp& app);

// The board's layout as the settings left it.
void seed(PdfViewerApp& app);
// With a window, the pages' images go to its GPU.
void use_gpu_textures(PdfViewerApp& app);
// Before the frame: this frame's keys and its wheel (board_step.hpp).
void gather_zoom_input(PdfViewerApp& app, platform::shell::RawInput& input);
// The zoom becomes `zoom` (clamped), as the zoom commands ask.
void zoom_to(PdfViewerApp& app, platform::shell::Frame& f, float zoom);

// The room as the page view sees it.
canvas::page_view::RoomView room_view(const PdfViewerApp& app);
// Space starts and stops the metronome (its bar is out on the board, the window not full screen).
bool metronome_takes_space(const PdfViewerApp& app, bool fullscreen);
// Who else wants the keyboard, Space and Backspace this frame, as the pedal sees it.
canvas::pedal::KeyGate pedal_gate(const PdfViewerApp& app, platform::shell::Frame& f);

// What the board's steps are bound to when the board is installed (board_step.hpp).
board::Deps deps(PdfViewerApp& app);

}  // namespace client::app::board_calls
