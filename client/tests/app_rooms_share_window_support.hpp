#pragma once
// What the room-share window's tests read from and hand to the application's board (its toasts,
// the calls deferred to the next frame, its page textures).
#include <memory>
#include <string>
#include <vector>

namespace client::app {
class PdfViewerApp;
}
namespace client::canvas {
class PageTextureStore;
}

namespace client::app::share_window_support {

// The board's toasts, oldest first.
const std::vector<std::string>& toasts(const PdfViewerApp& app);
// A board call for the next frame, as a shortcut or a menu asks for it.
void defer(PdfViewerApp& app, const std::string& call);
// Whether that call still waits for a frame.
bool deferred(const PdfViewerApp& app, const std::string& call);
// The store the board uploads its page textures to from now on.
void use_textures(PdfViewerApp& app, std::unique_ptr<canvas::PageTextureStore> store);

}  // namespace client::app::share_window_support
