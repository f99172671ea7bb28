#pragma once
// What a subsystem's state header needs to declare its steps of the frame and of the start
// without the application object's header: the names only. It names nothing of any subsystem,
// so every floor of the client may include it.
namespace platform::shell {
class Frame;
}

namespace client::app {

class PdfViewerApp;
struct AppServices;

// One step of the frame update, or of the seeding at start (which ignores the frame).
using FrameStep = void (*)(PdfViewerApp& app, platform::shell::Frame& frame, AppServices& services);

}  // namespace client::app
