// The board's state as the library window's tests read it.
#include "client/tests/app_library_window_support.hpp"

#include <algorithm>

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/page_load.hpp"

namespace client::app::library_window_testing {

// Lets tests reach the board, the command queue and the frame schedule through the application
// object. The first two functions return references into live state, so a held reference sees
// later changes, while the texture readers copy out what they find. run_frame_probing splices
// extra steps into the schedule, runs one frame and removes them by their name prefix.
const std::vector<std::string>& board_toasts(PdfViewerApp& app) {
  return app.board->toasts;
}

commands::Commands& queued_commands(PdfViewerApp& app) { return *app.commands; }

void run_frame_probing(platform::shell::Harness& h, PdfViewerApp& app, const Probes& probes) {
  client::frame::Schedule& schedule = app.frame_schedule;
  // The four lists are parallel, one index per step, so each insertion must touch all of them.
  const auto insert_at = [&](std::size_t at, std::string name, client::frame::Step step) {
    const auto i = static_cast<std::ptrdiff_t>(at);
    schedule.names.insert(schedule.names.begin() + i, std::move(name));
    schedule.steps.insert(schedule.steps.begin() + i, std::move(step));
    schedule.ends.insert(schedule.ends.begin() + i, nullptr);
    schedule.kept.insert(schedule.kept.begin() + i, false);
  };
  for (const auto& [after, probe] : probes) {
    const auto at = std::find(schedule.names.begin(), schedule.names.end(), after);
    ASSERT_NE(at, schedule.names.end()) << after;
    // With the named step at index 2 the probe lands at 3; a second probe for that step also lands
    // at 3 and runs before the first.
    insert_at(static_cast<std::size_t>(at - schedule.names.begin()) + 1, "probe after " + after,
              [probe = probe](platform::shell::Frame&) { probe(); });
  }
  h.run_frame(app);
  // Walks backwards because an erase shifts only later entries, which were already checked.
  for (std::size_t i = schedule.names.size(); i-- > 0;) {
    if (!schedule.names[i].starts_with("probe after ")) continue;
    const auto at = static_cast<std::ptrdiff_t>(i);
    schedule.names.erase(schedule.names.begin() + at);
    schedule.steps.erase(schedule.steps.begin() + at);
    schedule.ends.erase(schedule.ends.begin() + at);
    schedule.kept.erase(schedule.kept.begin() + at);
  }
}

std::size_t board_page(PdfViewerApp& app) {
  return app.board->canvas.current_page;
}

bool textures_recorded(PdfViewerApp& app) {
  return dynamic_cast<canvas::RecordingTextureStore*>(app.board->textures.get()) != nullptr;
}

std::optional<TextureUpload> recorded_upload(PdfViewerApp& app, const std::string& name) {
  const auto* store = dynamic_cast<canvas::RecordingTextureStore*>(app.board->textures.get());
  if (!store) return std::nullopt;
  // A name uploaded twice yields the earlier upload.
  const auto upload =
      std::find_if(store->uploads.begin(), store->uploads.end(), [&](const auto& u) { return u.name == name; });
  if (upload == store->uploads.end()) return std::nullopt;
  return TextureUpload{upload->name, upload->width, upload->height, upload->linear, upload->handle};
}

}  // namespace client::app::library_window_testing
