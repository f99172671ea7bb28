#pragma once
// The board: everything the window draws, and the wood decoration of the Spruce theme over it.
#include "client/src/app/frame_step.hpp"

namespace client::app {

namespace board {
// Frame steps.
void draw(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void paint_woodwork(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void take_full_fonts(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
}  // namespace board

}  // namespace client::app
