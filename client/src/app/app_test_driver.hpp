#pragma once
// The cross-device test driver's step in the frame.
#include "client/src/frame/frame_step.hpp"

namespace client::test_driver {

// Frame step: runs the driver's script; nothing until the driver exists.
void tick(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices& services);

}  // namespace client::test_driver
