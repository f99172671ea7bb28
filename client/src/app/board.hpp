#pragma once
// The board: everything the window draws, and the wood decoration of the Spruce theme over it.
#include "client/src/app/frame_step.hpp"

namespace client::app {

namespace board {
// Frame steps: the board's shortcuts, the page images the loader sent, the zoom and its re-render once it rests, the
// central canvas with the pages and their marks, then the wood and the glyph set.
void shortcuts(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void drain_pages(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void zoom(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void draw_canvas(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void paint_woodwork(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void take_full_fonts(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
}  // namespace board

}  // namespace client::app
