#pragma once
// The top strip on the application object: what it reads of the application each frame, and
// what one frame's report does to it. The panel that hosts the strip (its height, margins and
// wood) calls `toolbox_content` with its inner rectangle and keeps the `ToolboxState`.
#include <optional>
#include <string>

#include "client/src/toolbox/toolbox_gui.hpp"
#include "platform/src/shell/app.hpp"

namespace client::app {
class PdfViewerApp;
}

namespace client::toolbox {

// What the strip keeps between frames: its share of the application's fields (the playback
// menu, the recap flags, the preferences flag), the camera's side of hands-free page turning and
// the listener.
struct ToolboxState {
  StripState strip;
  HandsFree hands_free;
  ListenerHub hub;
};

// The application's fields copied into the strip's state (mode, document, zoom, settings).
void read_app(const app::PdfViewerApp& app, StripState& s);
// The report carried out on the application: zoom changes go to the document's zoom (and its
// re-render timer), Close goes back to the dashboard or leaves the room. Returns a sentence for
// the status toast when a call failed.
std::optional<std::string> apply_to_app(app::PdfViewerApp& app, ToolboxState& state, const ToolboxFrame& frame,
                                        platform::shell::Instant now, double now_s);
// Both around the strip drawn in `area`, for the panel to call inside the frame.
ToolboxFrame toolbox_content(app::PdfViewerApp& app, ToolboxState& state, platform::shell::Frame& f,
                             chrome::Rect area);

}  // namespace client::toolbox
