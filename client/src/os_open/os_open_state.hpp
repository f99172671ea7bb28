#pragma once
// Documents from outside as the application object keeps them: one handed over during a room
// waits for the user's confirmation.
#include <optional>
#include <string>

#include "client/src/app/frame_step.hpp"

namespace client::os_open {

struct OsOpenState {
  std::optional<std::string> pending_os_open;
};

// Frame steps: the documents other starts and the link handler queued, then what was dropped on
// the window.
void take_handed_over(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices& services);
void take_dropped(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices& services);

// Whether the file is for the library import (library archives and forScore files), which takes
// it instead of opening it.
bool route_library_file(const std::string& path);

}  // namespace client::os_open
