#pragma once
// The keyboard's rows as the application collects them from its features when it is built: the
// one list the keys, the menus' labels and the tool tips read.
#include <span>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/frame/commands.hpp"

namespace client::key_rows_testing {

inline std::span<const frame::commands::Row> app_key_rows() {
  static const std::vector<frame::commands::Row> rows = [] {
    const auto app = app::PdfViewerApp::new_sandboxed();
    const std::span<const frame::commands::Row> collected = app->frame_slots.key_rows();
    return std::vector<frame::commands::Row>(collected.begin(), collected.end());
  }();
  return rows;
}

}  // namespace client::key_rows_testing
