#pragma once
// The window kept in step with the object: the theme, the title, full screen and being brought
// to the front.
#include <string>

namespace platform::shell {
class Frame;
}

namespace client::app {

class PdfViewerApp;
struct AppServices;

struct WindowState {
  std::string last_title;  // empty at first, so the first frame always sends the title
  bool fullscreen = false;
  bool bring_to_front = false;
};

namespace window {
// Frame steps.
void apply_theme(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void sync_title(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void bring_to_front(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
}  // namespace window

}  // namespace client::app
