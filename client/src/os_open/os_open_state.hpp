#pragma once
// Documents from outside as the application object keeps them: one handed over during a room
// waits for the user's confirmation.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/src/frame/frame_step.hpp"

namespace client::os_open {

struct OpenJobs;

struct OsOpenState {
  std::optional<std::string> pending_os_open;
  // Large files being read on workers (opened by a later frame).
  std::shared_ptr<OpenJobs> jobs;
  // The library import, once it exists: takes a file it imports (library archives and forScore
  // files) and says so. Empty: every file is opened as a document.
  std::function<bool(const std::string& path)> library_import;
};

// Frame steps: the documents other starts and the link handler queued, then what was dropped on
// the window.
void take_handed_over(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices& services);
void take_dropped(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices& services);

// Whether the file is for the library import (library archives and forScore files), which takes
// it instead of opening it. Files handed over by other starts and dropped on the window pass here.
bool route_library_file(const OsOpenState& state, const std::string& path);

}  // namespace client::os_open
