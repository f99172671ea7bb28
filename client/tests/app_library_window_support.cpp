// The board's state as the library window's tests read it.
#include "client/tests/app_library_window_support.hpp"

#include <algorithm>

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/page_load.hpp"

namespace client::app::library_window_testing {

const std::vector<std::string>& board_toasts(PdfViewerApp& app) {
  return app.board->toasts;
}

commands::Commands& queued_commands(PdfViewerApp& app) { return *app.commands; }

std::size_t board_page(PdfViewerApp& app) {
  return app.board->canvas.current_page;
}

bool textures_recorded(PdfViewerApp& app) {
  return dynamic_cast<canvas::RecordingTextureStore*>(app.board->textures.get()) != nullptr;
}

std::optional<TextureUpload> recorded_upload(PdfViewerApp& app, const std::string& name) {
  const auto* store = dynamic_cast<canvas::RecordingTextureStore*>(app.board->textures.get());
  if (!store) return std::nullopt;
  const auto upload =
      std::find_if(store->uploads.begin(), store->uploads.end(), [&](const auto& u) { return u.name == name; });
  if (upload == store->uploads.end()) return std::nullopt;
  return TextureUpload{upload->name, upload->width, upload->height, upload->linear, upload->handle};
}

}  // namespace client::app::library_window_testing
