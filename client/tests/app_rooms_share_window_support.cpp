/*
 * Reaches into the application's board and command queue, so a test can queue a command, run
 * frames and read the outcome.
 */
#include "client/tests/app_rooms_share_window_support.hpp"

#include <algorithm>

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/page_load.hpp"

namespace client::app::share_window_support {

const std::vector<std::string>& toasts(const PdfViewerApp& app) { return app.board->toasts; }

void defer(PdfViewerApp& app, commands::Command command) { app.commands->push(command); }

bool deferred(const PdfViewerApp& app, commands::Command command) {
  // Matches on the command alone, whatever text was queued with it.
  return std::any_of(app.commands->queued.begin(), app.commands->queued.end(),
                     [command](const commands::Queued& q) { return q.command == command; });
}

void use_textures(PdfViewerApp& app, std::unique_ptr<canvas::PageTextureStore> store) {
  // Ownership moves on here; a test that reads the store later must take its reference first.
  app.board->textures = std::move(store);
}

}  // namespace client::app::share_window_support
