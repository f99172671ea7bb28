#pragma once
// The cross-device test driver's step in the frame.
namespace platform::shell {
class Frame;
}
namespace client::app {
class PdfViewerApp;
struct AppServices;
}  // namespace client::app

namespace client::test_driver {

// Frame step: runs the driver's script; nothing until the driver exists.
void tick(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices& services);

}  // namespace client::test_driver
