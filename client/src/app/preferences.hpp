#pragma once
// The preferences window, as far as this build has its pages: the "Auto Page Turn" page with the
// switch of hands-free page turning, the acoustic page turn's switches and its sound check. The
// window opens from the toolbox's gear, Cmd+, and the Edit menu's Preferences, and closes on its
// close button or Escape; closing it undoes nothing, since every change is saved as it is made.
#include "client/src/frame/frame_step.hpp"

namespace client::app {

namespace preferences {

// Whether the window is open (any of its openers asked and it was not closed since).
bool is_open(const PdfViewerApp& app);
// Sets what the board's ticks call of the hands-free switch (its pause key).
void seed(PdfViewerApp& app);
// Frame step: takes the openers' requests and draws the window while it is open.
void window_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

}  // namespace preferences
}  // namespace client::app
