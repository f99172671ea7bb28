#pragma once
// The board: everything the window draws, and the wood decoration of the Spruce theme over it.
#include <string>
#include <string_view>
#include <vector>

#include "client/src/frame/frame_step.hpp"

namespace platform::shell {
struct RawInput;
}

namespace client::app {

struct BoardState;

// Until the chrome shows toasts and a crash reporter sends reports, the board keeps them, and
// each is written to standard error.
void show_toast(BoardState& board, std::string text);
void report_crash(BoardState& board, std::string text);

extern template struct StateFree<BoardState>;

namespace board {
// The board's state, made and freed in the board's files.
OwnedState<BoardState> make_state();
// The board's layout as the settings left it: the user's own page view and the cover page.
void seed(PdfViewerApp& app);
// With a window, the pages' images go to its GPU.
void use_gpu_textures(PdfViewerApp& app);
// Before the frame: this frame's keys are gathered for the commands and the pedal, and its wheel
// for the zoom; a wheel turned with Command held zooms and is taken out of the input, so that it
// does not also scroll the board.
void gather_zoom_input(PdfViewerApp& app, platform::shell::RawInput& input);
// The zoom becomes `zoom` (clamped); a change starts the timers of the re-render and of the
// viewer's zoom span.
void zoom_to(PdfViewerApp& app, platform::shell::Frame& f, float zoom);

// Frame steps: the document's crop and quarter turns, the prologue that gives the frame its
// context, the page images the loader sent, the zoom and its re-render once it rests, the
// central canvas with the pages and their marks, the epilogue, the end of the
// frame that drops the context and puts the quarter turns back, then the wood and the glyph set.
void crop_and_turn(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void pedal(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
// The pedal's page badge over the board while it lasts.
void render_pedal_flash(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void prologue(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void epilogue(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void end_of_frame(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void drain_pages(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void zoom(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void draw_canvas(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void paint_woodwork(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void take_full_fonts(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
}  // namespace board

// The names of the frame's steps, in the order they run (app/steps.cpp).
std::vector<std::string> frame_step_names();

}  // namespace client::app
