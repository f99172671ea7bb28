// The library window's side of the board: its toasts, the thumbnails' textures in the board's
// store, the menu choices the board hands on by name, and the page a score opens at.
#include "client/src/frame/commands.hpp"
#include "client/src/library_window/library_window_parts.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "client/src/library_window/library_window_inputs.hpp"
#include "client/src/library_window/library_window.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/library_window/library_window_view.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/library/thumbnails.hpp"

namespace client::library_window {

namespace da = document_actions;
namespace act = document_actions::action;

namespace {

// The thumbnails' textures go into the board's texture store, smoothed both ways. The store is
// the one the last call was given, so a store replaced meanwhile is the one written to.
class BoardTextureSink : public library::TextureSink {
 public:
  library::TextureId upload(const std::string& name, const pdf::RgbaImage& image) override {
    return store ? store->upload(name, image, true) : library::TextureId{};
  }
  void release(library::TextureId id) override {
    if (store) store->release(id);
  }
  canvas::PageTextureStore* store = nullptr;
};

}  // namespace

void make_thumbnails(LibraryWindowState& w) {
  if (!w.runtime.manager) return;
  const std::string& user = w.runtime.manager->manifest().user_key;
  if (w.runtime.thumbnails && w.thumbnails_user == user) return;
  w.runtime.thumbnails.reset();
  w.runtime.thumbnails = std::make_unique<library::ThumbnailCache>(
      w.runtime.manager->storage().thumbs_dir(user), library::sidecar_embedded_pdf, [hook = w.repaint_hook] {
        std::lock_guard<std::mutex> lock(hook->mutex);
        if (hook->handle) hook->handle.request_repaint();
      });
  w.thumbnails_user = user;
}

void follow_thumbnails(LibraryWindowState& w, const LibraryInputs& in) {
  if (!w.thumbnail_sink) w.thumbnail_sink = std::make_unique<BoardTextureSink>();
  static_cast<BoardTextureSink&>(*w.thumbnail_sink).store = in.textures;
  make_thumbnails(w);
}

void toast(Commands& out, std::string text) { out.push(commands::Command::ShowToast, commands::Text{std::move(text)}); }

void carry_out_command(LibraryWindowState& w, const LibraryInputs& in, Commands&, commands::Command c) {
  if (!manager(w, in)) return;
  switch (c) {
    case commands::Command::ImportForscore: in->pick_forscore_import(); break;
    case commands::Command::ExportLibrary: in->request_library_export(); break;
    case commands::Command::ImportLibrary: import_library_archive(w, in); break;
    case commands::Command::ShowLibrary: show(w); break;
    default: break;
  }
}

void follow_pending_page(LibraryWindowState& w, const LibraryInputs& in, Commands& out, platform::shell::Frame& f) {
  // A start page the open score has is turned to as soon as the page is there; one beyond its
  // pages stays waiting (the score is still coming in, or another one opens).
  if (w.runtime.pending_page && *w.runtime.pending_page < in.page_count) {
    // It is the current page at once, with a scroll to it, as a page turned to.
    out.push(commands::Command::ScrollToPage,
             commands::PageScroll{*w.runtime.pending_page, commands::PageMove::Turn});
    w.runtime.pending_page.reset();
    f.request_repaint();
  }
}

}  // namespace client::library_window
