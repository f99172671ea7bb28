/*
 * Carries page-adding work both ways between PdfViewerApp and the adding_pages feature. A
 * PdfViewerApp member gathers a fresh Deps with deps() and hands it to the feature; the feature
 * reaches back through AppPages, whose calls mostly land on those same PdfViewerApp members. The
 * dialogs' lasting state is in the application's adding_pages pointer, and the members that call
 * the feature do nothing while it is null. The two page-shift members work on the annotation
 * document directly instead.
 */
#include "client/src/app/pages_calls.hpp"
#include "client/src/library_window/library_window_state.hpp"

#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/sync/room_people.hpp"
#include "client/src/sidecar/pages_shift.hpp"

namespace client::app::pages_calls {

namespace da = document_actions;

namespace {

// The application as the page dialogs see it.
class AppPages final : public adding_pages::Host {
 public:
  // Keeps a reference, not ownership: the application must outlive each shared copy of this host.
  explicit AppPages(PdfViewerApp& app) : app_(app) {}
  history::HistoryManager* history() const override { return app_.history.get(); }
  void with_session(const std::function<void(da::DocumentSession&, da::DocumentWorld&)>& call) const override {
    documents::with_session(app_, call);
  }
  base::Result<void> open_file(const std::filesystem::path& path) const override { return app_.open_file_path(path); }
  void save_annotations_action(bool ask) const override { app_.save_annotations_action(ask); }
  // Both conditions count: outside room mode this is false even if a room session object exists,
  // and in room mode without a session it is false too.
  bool edits_blocked() const override {
    return std::holds_alternative<mode::Room>(app_.mode) && app_.room && sync::read_only(*app_.room);
  }
  bool timeline_open() const override { return app_.chrome && app_.chrome->timeline_open; }
  void open_insert_blank_modal() const override { app_.open_insert_blank_modal(); }
  void apply_insert_blank(std::uint64_t count, pdf::PageColor color, bool at_bottom) const override {
    app_.apply_insert_blank(count, color, at_bottom);
  }
  void handle_add_pages_action() const override { app_.handle_add_pages_action(); }
  void open_merge_source(const std::filesystem::path& path) const override { app_.open_merge_source(path); }
  void apply_merge() const override { app_.apply_merge(); }
  void close_merge_modal() const override { app_.close_merge_modal(); }
  void finish_splice(std::vector<std::uint8_t> bytes, std::uint64_t added, bool at_bottom) const override {
    app_.finish_splice(std::move(bytes), added, at_bottom);
  }
  void record_page_shift(std::uint64_t n) const override { app_.record_page_shift(n); }
  std::optional<std::pair<std::uint64_t, std::uint64_t>> read_page_shift() const override {
    return app_.read_page_shift();
  }

 private:
  PdfViewerApp& app_;
};

}  // namespace

// Most of these pointers are borrowed from the application's owners as they stand now, so a
// document, room or board replaced later would not show in a Deps built earlier. That is why the
// members below build one for each call. The annotations must exist here, because the address of
// their doc member is taken.
adding_pages::Deps deps(PdfViewerApp& app) {
  adding_pages::Deps d;
  d.document = app.document.get();
  d.mode = &app.mode;
  d.room = app.room.get();
  d.board = app.board.get();
  d.queue = app.commands.get();
  // This is the address of the owning pointer, not of the document, so a document swapped inside
  // the same annotations object is still seen through it.
  d.annotations = &app.annotations->doc;
  d.documents = app.documents.get();
  d.library_runtime = app.library ? &app.library->runtime : nullptr;
  // Captures the application by reference, so the rule must not be called after the application is
  // gone.
  d.modal_rule = [&app](ImGuiWindow* layout) { app.modal_rule(layout); };
  d.host = std::make_shared<AppPages>(app);
  return d;
}

}  // namespace client::app::pages_calls

namespace client::app {

void PdfViewerApp::open_insert_blank_modal() {
  if (adding_pages) adding_pages::open_insert_blank_modal(*adding_pages, pages_calls::deps(*this));
}

void PdfViewerApp::render_blank_modal() {
  if (adding_pages) adding_pages::render_blank_modal(*adding_pages, pages_calls::deps(*this));
}

// BlankInsert takes the color first and the count second, the reverse of the parameters here; keep
// the braces in its order.
void PdfViewerApp::apply_insert_blank(std::uint64_t count, shared::blank_pdf::PageColor color, bool at_bottom) {
  if (adding_pages)
    adding_pages::insert_blank_pages(*adding_pages, pages_calls::deps(*this),
                                     ui::chrome::BlankInsert{color, count, at_bottom});
}

void PdfViewerApp::handle_add_pages_action() {
  if (adding_pages) adding_pages::handle_add_pages_action(pages_calls::deps(*this));
}

void PdfViewerApp::open_merge_source(const std::filesystem::path& path) {
  if (!adding_pages) return;
  // The callback holds its own copy of the repaint handle, so it can ask for a frame without going
  // through the application object.
  adding_pages::open_merge_source(*adding_pages, pages_calls::deps(*this), path,
                                  [wake = repaint] { wake.request_repaint(); });
}

void PdfViewerApp::apply_merge() {
  if (adding_pages) adding_pages::apply_merge(*adding_pages, pages_calls::deps(*this));
}

void PdfViewerApp::close_merge_modal() {
  if (adding_pages) adding_pages::close_merge_modal(*adding_pages, pages_calls::deps(*this));
}

// The bytes are moved on, which spares a copy of a whole file; the vector is not to be read here
// afterwards.
void PdfViewerApp::finish_splice(std::vector<std::uint8_t> bytes, std::uint64_t added, bool at_bottom) {
  if (adding_pages)
    adding_pages::finish_splice(pages_calls::deps(*this), std::move(bytes), added, at_bottom);
}

void PdfViewerApp::record_page_shift(std::uint64_t n) {
  platform::crdt::Doc* doc = annotations ? annotations->doc.get() : nullptr;
  if (!doc) return;
  // A sequence number of 0 stands for nothing recorded and leaves last_seen_shift as it was. Any
  // other is remembered as seen, so that this client's own shift does not later pass for a newer
  // one from the room.
  const std::uint64_t seq = sidecar::pages::record_page_shift(*doc, n);
  if (seq != 0 && adding_pages) adding_pages->last_seen_shift = seq;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> PdfViewerApp::read_page_shift() const {
  const platform::crdt::Doc* doc = annotations ? annotations->doc.get() : nullptr;
  if (!doc) return std::nullopt;
  return sidecar::pages::read_page_shift(*doc);
}

}  // namespace client::app
