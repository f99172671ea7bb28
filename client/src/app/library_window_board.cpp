// The library window's side of the board: its toasts, the thumbnails' textures in the board's
// store, the menu choices the board hands on by name, and the page a score opens at.
#include "client/src/app/commands.hpp"
#include "client/src/app/library_window_parts.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/board.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/library_window.hpp"
#include "client/src/app/library_window_state.hpp"
#include "client/src/app/library_window_view.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/library/thumbnails.hpp"

namespace client::app::library_window {

namespace da = document_actions;
namespace act = document_actions::action;

namespace {

// The thumbnails' textures go into the board's texture store, smoothed both ways.
class BoardTextureSink : public library::TextureSink {
 public:
  explicit BoardTextureSink(PdfViewerApp& app) : app_(app) {}
  library::TextureId upload(const std::string& name, const pdf::RgbaImage& image) override {
    return app_.board->textures->upload(name, image, true);
  }
  void release(library::TextureId id) override { app_.board->textures->release(id); }

 private:
  PdfViewerApp& app_;
};

// The open score's pages are laid out for good: their sizes are known and its first load has
// ended (the pages far from the view are not drawn until the view comes near them).
bool all_pages_in(const PdfViewerApp& app) {
  return app.board->pages.page_count() > 0 && canvas::pages_settled(app.board->pages);
}

}  // namespace

void follow_thumbnails(PdfViewerApp& app) {
  LibraryWindowState& w = *app.library;
  const std::string& user = w.manager->manifest().user_key;
  if (w.thumbnails && w.thumbnails_user == user) return;
  if (!w.thumbnail_sink) w.thumbnail_sink = std::make_unique<BoardTextureSink>(app);
  w.thumbnails.reset();
  w.thumbnails = std::make_unique<library::ThumbnailCache>(
      w.manager->storage().thumbs_dir(user), library::sidecar_embedded_pdf, [repaint = app.repaint] {
        if (repaint) repaint.request_repaint();
      });
  w.thumbnails_user = user;
}

void toast(PdfViewerApp& app, std::string text) {
  if (app.board) show_toast(*app.board, std::move(text));
}

void carry_out_command(PdfViewerApp& app, commands::Command c) {
  if (!manager(app)) return;
  std::optional<da::LibraryAction> action;
  switch (c) {
    case commands::Command::ImportForscore: da::set_action(action, act::ImportForscore{}); break;
    case commands::Command::ExportLibrary: da::set_action(action, act::ExportLibrary{}); break;
    case commands::Command::ImportLibrary: da::set_action(action, act::ImportLibrary{}); break;
    case commands::Command::ShowLibrary: show(app); break;
    default: break;
  }
  if (action) carry_out(app, *action);
}

void follow_pending_page(PdfViewerApp& app, platform::shell::Frame& f) {
  LibraryWindowState& w = *app.library;
  if (w.runtime.pending_page && std::holds_alternative<mode::LocalDocument>(app.mode) && all_pages_in(app)) {
    const std::size_t pages = app.board->pages.page_count();
    app.board->canvas.scroll_request = std::min<std::size_t>(*w.runtime.pending_page, pages - 1);
    w.runtime.pending_page.reset();
    f.request_repaint();
  } else if (w.runtime.pending_page && std::holds_alternative<mode::Dashboard>(app.mode) &&
             !app.documents->picture.converting) {
    w.runtime.pending_page.reset();  // the score did not open
  }
}

}  // namespace client::app::library_window
