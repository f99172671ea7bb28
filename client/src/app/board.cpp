#include "client/src/app/board.hpp"

#include "client/src/app/app.hpp"

namespace client::app {

void PdfViewerApp::board_ui(platform::shell::Frame&) {
  // The board draws here: crop and rotation, join links, pedal, library, the frame prologue,
  // ticks, shortcuts, page textures, the modal router, the chrome and the central canvas, each
  // added by the feature that owns it.
}

void PdfViewerApp::ui(platform::shell::Frame& f) { board_ui(f); }

namespace board {

void draw(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) { app.board_ui(f); }

// The Spruce theme's wood surfaces come with the theme's wood painter.
void paint_woodwork(PdfViewerApp&, platform::shell::Frame&, AppServices&) {}

}  // namespace board
}  // namespace client::app
