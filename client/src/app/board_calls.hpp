#pragma once
// What the board is handed from the application when it is installed (board::Deps), and the few
// calls the application's other files make of the board, each with what the board reads of them:
// among them those over the board's tools (board/board_tools.hpp), gathering what the tools read of
// the rest of the application (who the user is to the marks, and the deletes and erases that other
// modules remember marks for).
#include <memory>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/src/tools/mark_edits.hpp"
#include "client/src/board/board_tools.hpp"
#include "client/src/canvas/page_view_roles.hpp"
#include "client/src/canvas/pedal_step.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/pins.hpp"
#include "platform/src/shell/app.hpp"

namespace client::board {
struct Deps;
struct BoardInputs;
}

namespace client::app::board_calls {

// The board's layout as the settings left it.
void seed(PdfViewerApp& app);

// Space starts and stops the metronome (its bar is out on the board, the window not full screen).
bool metronome_takes_space(const PdfViewerApp& app, bool fullscreen);
// Who else wants the keyboard, Space and Backspace this frame, as the pedal sees it.
canvas::pedal::KeyGate pedal_gate(const PdfViewerApp& app, bool fullscreen);

// A picture a screen draws (RGBA rows, not premultiplied) uploaded under `name` to the board's
// texture store; none without a store.
std::optional<std::uint64_t> upload_picture(PdfViewerApp& app, const std::string& name, std::uint32_t width,
                                            std::uint32_t height, std::vector<std::uint8_t> rgba, bool linear);

// What the board's steps are bound to when the board is installed (board_step.hpp).
board::Deps deps(PdfViewerApp& app);

// The board's inputs as the application gives them now, with the board's calls behind them, lent
// to `use`.
void with_inputs(PdfViewerApp& app, const std::function<void(board::BoardInputs&)>& use);

}  // namespace client::app::board_calls

namespace client::app {

class PdfViewerApp;

// Who the user is to the marks right now: their name, their role in the room, the authors they
// blocked. What the board shows, moves and deletes is decided by it.
tools::AccessContext access_of(const PdfViewerApp& app);
// The page tools' road to the application's edits of whole marks (its members of those names).
std::shared_ptr<const tools::MarkEdits> mark_edits(PdfViewerApp& app);


// The Delete key on the board: the note picked with the staff tool goes, else the selected mark
// (when the user may move it). True when something went.
bool delete_picked_or_selected(PdfViewerApp& app);

// Marks were erased: in a room with its connection up the whole document goes out now, not only
// the removals; otherwise (or when it could not be sent) the frame's epilogue sends the changes.
void erasure_to_room(PdfViewerApp& app);

}  // namespace client::app
