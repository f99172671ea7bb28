#pragma once
// What the room-share window's tests read from and hand to the application's board (its toasts,
// the commands queued for the frame, its page textures).
#include <memory>
#include <string>
#include <vector>
#include "client/src/frame/commands.hpp"

namespace client::app {
class PdfViewerApp;
}
namespace client::canvas {
class PageTextureStore;
}

namespace client::app::share_window_support {

// The board's toasts, oldest first.
const std::vector<std::string>& toasts(const PdfViewerApp& app);
// A command for the frame's commands step, as a shortcut or a menu queues it.
void defer(PdfViewerApp& app, commands::Command command);
// Whether that command still waits for the step.
bool deferred(const PdfViewerApp& app, commands::Command command);
// The store the board uploads its page textures to from now on.
void use_textures(PdfViewerApp& app, std::unique_ptr<canvas::PageTextureStore> store);

}  // namespace client::app::share_window_support
