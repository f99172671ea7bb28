// Documents from outside reaching the application object: those handed over by other starts and
// the link handler, and those dropped on the window.
#include "base/src/diag.hpp"
#include "client/src/app/app.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/os_open/os_open_state.hpp"

namespace client::os_open {

void take_handed_over(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices& services) {
  // The title was settled before the document changed: ask for one more frame so that it
  // follows at once, even when nothing else would wake the window.
  const std::vector<std::string> handed_over = services.open_queue->drain();
  if (!handed_over.empty()) f.request_repaint();
  for (const auto& path : handed_over) {
    if (route_library_file(*app.os_open, path)) continue;
    if (std::holds_alternative<app::mode::Room>(app.mode)) {
      app.os_open->pending_os_open = path;  // waits for the user's confirmation
    } else {
      if (auto opened = app.open_file_path(path); !opened) base::diag_err("os_open", opened.error());
      if (std::holds_alternative<app::mode::LocalDocument>(app.mode)) app.clear_annotation_undo();
    }
  }
}

void take_dropped(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices&) { app.take_dropped_files(f); }

bool route_library_file(const OsOpenState& state, const std::string& path) {
  return state.library_import && state.library_import(path);
}

}  // namespace client::os_open

namespace client::app {

void PdfViewerApp::take_dropped_files(platform::shell::Frame& f) {
  for (const auto& dropped : f.dropped_files()) {
    if (!dropped.path) continue;
    if (!os_open::is_regular_file(dropped.path->string())) {
      base::diag_err("os_open", dropped.path->string() + " was dropped, but it is not a file that can be opened.");
      continue;
    }
    if (os_open::route_library_file(*os_open, dropped.path->string())) {
      f.request_repaint();
      continue;
    }
    if (auto opened = open_file_path(*dropped.path); !opened) base::diag_err("os_open", opened.error());
    f.request_repaint();  // the title was settled before the drop was taken
    if (std::holds_alternative<mode::LocalDocument>(mode)) {
      clear_annotation_undo();
      break;
    }  // the rest of this frame's drop is ignored
  }
}

}  // namespace client::app
