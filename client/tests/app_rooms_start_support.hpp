#pragma once
// The application object in the headless window as the rooms' start-page tests drive it
// (app_rooms_start_test.cpp, app_rooms_teaching_test.cpp), and a blank score on disk. The window's
// steps are compiled once, in app_rooms_start_support.cpp.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "client/src/history/history_item.hpp"
#include "client/src/modal_router/update_about.hpp"
#include "client/src/theme/shapes.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
class PdfViewerApp;
}

namespace client::app::rooms_start_support {

// A one-page blank score, "Minuet in G.pdf", in a folder of its own that goes with it.
struct BlankScore {
  std::filesystem::path dir, pdf;
  explicit BlankScore(const std::string& name);
  ~BlankScore();
};

history::HistoryItem room_item(std::string code, std::optional<std::string> name, std::optional<float> zoom = {});

// A sandboxed application object whose room address is one where nothing listens.
struct Window {
  platform::shell::Harness h;
  std::unique_ptr<platform::shell::App> holder;
  PdfViewerApp* app;
  Window();
  void frames(int n = 2);
  void click(const theme::Rect& r);
  // The update check's state as the update window keeps it, and whether that window shows.
  void set_update_status(const modal_router::UpdateStatus& status);
  bool update_window_shown() const;
  // The comments panel opened or closed as its key does, and whether it is open.
  void show_comments_panel(bool open);
  bool comments_panel_shown() const;
};

}  // namespace client::app::rooms_start_support
