#include "client/src/app/board.hpp"

#include "client/src/app/app.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/wood.hpp"

namespace client::app {

void PdfViewerApp::board_ui(platform::shell::Frame&) {
  // The board draws here: crop and rotation, join links, pedal, library, the frame prologue,
  // ticks, shortcuts, page textures, the modal router, the chrome and the central canvas, each
  // added by the feature that owns it.
}

void PdfViewerApp::ui(platform::shell::Frame& f) { board_ui(f); }

namespace board {

void draw(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) { app.board_ui(f); }

// After everything of the frame is drawn: the Spruce theme dresses the toolkit's buttons and
// window sheets in wood (nothing to do in the other themes).
void paint_woodwork(PdfViewerApp&, platform::shell::Frame& f, AppServices&) { theme::woodwork(f.imgui()); }

// Last of the frame, once nothing more is drawn with the glyphs of this frame's atlas: the whole
// glyph set built since the start is taken for the next frame, which the window is asked for.
void take_full_fonts(PdfViewerApp&, platform::shell::Frame& f, AppServices&) {
  if (theme::adopt_full_fonts(f.imgui())) f.request_repaint();
}

}  // namespace board
}  // namespace client::app
