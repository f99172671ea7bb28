// What the document commands read of the application, and their calls as the rest of the
// application makes them: over the application's own document, board and mode.
#include "client/src/app/documents_calls.hpp"

#include <imgui.h>

#include "client/src/app/autosave.hpp"
#include "client/src/library_window/library_window_state.hpp"

#include "client/src/app/account_calls.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/os_open/os_open_state.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/src/app/window.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/app/favorites.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/sync/room_people.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/notation_tools/ruler_playback.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/ui/export_dialog.hpp"
#include "client/src/theme/frames.hpp"

namespace client::app {

namespace documents {

namespace docs = ::client::documents;
namespace da = document_actions;

namespace {

// The application as the document commands see it.
class AppDocuments final : public docs::Host {
 public:
  // Keeps only a reference, so the application must outlive this host and each shared copy of it.
  explicit AppDocuments(PdfViewerApp& app) : app_(app) {}
  // `from` is a position in the command queue: what was queued before it is left alone. Without a
  // queue the call does nothing, as the commands step tests for one first.
  void carry_out_asked(std::size_t from) const override { command_step::carry_out_asked(app_, from); }
  // Outside a room there is nothing to forbid, so a null room reads as writable.
  bool room_read_only() const override { return app_.room && sync::read_only(*app_.room); }
  // 800 stands in for the width when the application has no window, so layout arithmetic still
  // gets a usable number.
  float window_width() const override { return app_.window ? app_.window->size.x : 800.0f; }
  history::HistoryManager* history() const override { return app_.history.get(); }
  platform::shell::RepaintHandle wake() const override { return app_.repaint; }
  void library_annotations_saved(const std::filesystem::path& sidecar) const override {
    library_calls::note_annotations_saved(app_, sidecar);
  }
  void library_note_opened(const std::filesystem::path& pdf) const override { app_.library_note_opened(pdf); }
  // Null when the library is not there; the commands receive a plain pointer and own nothing
  // through it.
  da::LibraryRuntime* library_runtime() const override { return app_.library ? &app_.library->runtime : nullptr; }
  std::optional<std::filesystem::path> pick_open_path() const override { return app_.pick_open_path(); }
  void stop_playback() const override { score_playback::stop_all_playback(app_); }
  void stop_ruler_audio() const override {
    // The board and its tools may be absent, and then there is no ruler sound to stop;
    // `instruments` is taken to exist wherever the tools do.
    if (app_.board && app_.board->tools) app_.board->tools->instruments->ruler_playback.stop();
  }
  void reset_audition_scoped_state() const override { app_.reset_audition_scoped_state(); }
  void cache_room_comments() const override { rooms::cache_current_room_comments(app_); }
  void drop_room_channels() const override {
    // Disconnects the room but leaves `app_.room` itself in place; leaving the room is the
    // separate call below.
    if (app_.room) sync::disconnect(*app_.room);
  }
  void clear_undo() const override { app_.clear_annotation_undo(); }
  void leave_room() const override { app_.leave_room(); }
  void autosave() const override { app_.autosave_annotations(); }
  da::autosave::MarksTests marks_tests() const override { return app::autosave::marks_tests(); }
  std::optional<std::string> session_token() const override { return account::session_token(app_); }
  std::vector<std::string> handed_over() const override {
    return os_open::drain();
  }
  void open_library() const override {
    // The returned manager is dropped: the call is made for its effect alone, as from_parts does
    // when the application is built.
    if (app_.library) library_calls::manager(app_);
  }
  void host_if_armed(const std::filesystem::path& path) const override { start::host_if_armed(app_, path); }
  void split_opened(da::DocumentSession& s) const override {
    if (app_.ticks) da::request_split_of_opened(app_.ticks->score_map, app_.ticks->score_map_engine, s);
  }
  void report_crash(const std::string& text) const override { app_.report_crash(text); }
  void take_dropped_files(platform::shell::Frame& f) const override { app_.take_dropped_files(f); }
  // Comes back into the commands: PdfViewerApp::load_pdf builds a fresh Deps and calls the
  // documents module again. The current ImGui context may be null here, and then no repaint is
  // asked for.
  void load_pdf(base::SharedBytes bytes) const override { app_.load_pdf(ImGui::GetCurrentContext(), std::move(bytes)); }
  void toast(std::string text) const override { app_.toast(std::move(text)); }
  void save_annotations_action(bool ask) const override { app_.save_annotations_action(ask); }
  void close_to_dashboard() const override { app_.close_to_dashboard(); }
  void write_audio_qr_export(const da::PendingAudioQrExport& pending, const da::MintResult& mint) const override {
    app_.write_audio_qr_export(ImGui::GetCurrentContext(), pending, mint);
  }

 private:
  PdfViewerApp& app_;
};

}  // namespace

::client::documents::Deps deps(PdfViewerApp& app) {
  // Built anew for each command and handed straight to it. It carries raw pointers into the
  // application, so a kept copy could dangle once the document or the board is replaced.
  // `annotations` must exist, since it is dereferenced here.
  docs::Deps d;
  d.document = app.document.get();
  // The addresses of the application's own slots, not of what they hold now, so a command can put
  // in another document or undo manager and the application sees it at once.
  d.doc = &app.annotations->doc;
  d.undo = &app.annotations->undo;
  d.make_undo = &PdfViewerApp::create_undo_mgr;
  d.board = app.board.get();
  // Passed by address because commands change the mode: close below reads `app.mode` afterwards to
  // learn whether the document really went.
  d.mode = &app.mode;
  d.queue = app.commands.get();
  d.host = std::make_shared<AppDocuments>(app);
  return d;
}

// A new DocumentsState also counts from 0, so 0 does not tell a missing state from one where
// nothing has been opened yet.
std::uint64_t generation(const PdfViewerApp& app) { return app.documents ? app.documents->generation : 0; }

void use_native_dialogs(PdfViewerApp& app) { docs::use_native_dialogs(*app.documents); }

base::Result<void> open(PdfViewerApp& app, const std::filesystem::path& path, bool remember) {
  return docs::open(*app.documents, deps(app), path, remember);
}

bool open_with_dialog(PdfViewerApp& app) {
  return docs::open_with_dialog(*app.documents, deps(app));
}

void close(PdfViewerApp& app, bool discard) {
  // This may refuse: when the marks cannot be saved and `discard` is false, the user is asked and
  // the score stays. The mode is the sign of it, so anything but Dashboard returns before the
  // timeline and the pickers of a score still shown are closed.
  docs::close(*app.documents, deps(app), discard);
  if (!std::holds_alternative<mode::Dashboard>(app.mode)) return;
  // The start page's frames end before the board's steps, so what those steps close once the
  // board is hidden closes here, as the board goes. The rehearsal timeline belongs to the
  // document that went; the favourites' and the notation toolbar's pickers and the rail's flyout
  // close with their owners.
  if (app.ticks->timeline.open) app.toggle_rehearsal_timeline();
  app.favorites->picker_open = false;
  app.chrome->notation.picker_open = false;
  // The open flyout is set through the ImGui context, so a run without one has nothing to reset;
  // nullopt means that none is open.
  if (ImGuiContext* gui = ImGui::GetCurrentContext()) ui::chrome::set_open_flyout(gui, std::nullopt);
}

void keep_unsaved_marks(PdfViewerApp& app) {
  // Tolerates an application whose document state is not there, unlike the calls around it, which
  // dereference it.
  if (app.documents) docs::keep_unsaved_marks(*app.documents, deps(app));
}

// More than a question: it can save the marks or open the unsaved-marks window, so call it only
// when the program is really about to end.
bool may_quit(PdfViewerApp& app) { return docs::may_quit(*app.documents, deps(app)); }

void with_session(PdfViewerApp& app, const docs::SessionCall& command) {
  docs::with_session(*app.documents, deps(app), command);
}

void with_session_no_records(PdfViewerApp& app, const docs::SessionCall& command) {
  docs::with_session_no_records(*app.documents, deps(app), command);
}

}  // namespace documents

// A room's score arriving is put on the board by the document's own module.
void rooms::adopt_room_score(PdfViewerApp& app, const std::vector<std::uint8_t>& pdf) {
  ::client::documents::adopt_room_score(documents::deps(app), pdf);
}

std::optional<std::filesystem::path> PdfViewerApp::pick_open_path() {
  // The library is optional here, but `documents` must exist.
  return ::client::documents::pick_open_path(*documents, library ? &library->runtime : nullptr);
}

void PdfViewerApp::load_pdf(ImGuiContext* gui, base::SharedBytes bytes) {
  ::client::documents::load_pdf(*documents, documents::deps(*this), std::move(bytes));
  // Both are tested because either can be missing: new_ gives the application its repaint handle
  // after from_parts, while with_session sets none.
  if (gui && repaint) repaint.request_repaint();
}

// Every opener (the command line, the history, drops, documents handed over, the start page's
// choices and the File menu) takes this one road.
base::Result<void> PdfViewerApp::open_file_path(const std::filesystem::path& path) {
  // `remember` keeps its default, true, so a score opened by this road moves up the history. The
  // error goes back to the caller, which decides whether to show it.
  return documents::open(*this, path);
}

void PdfViewerApp::close_to_dashboard() { documents::close(*this); }

void PdfViewerApp::save_annotations_action(bool ask) {
  (void)::client::documents::save(*documents, documents::deps(*this), ask);
}

void PdfViewerApp::request_export_pdf(ImGuiContext* gui) {
  // True means there is nothing to ask, so the export runs at once. False leads to the dialog
  // below, or to nothing at all when the command left no dialog behind.
  if (::client::documents::request_export_pdf(*documents, documents::deps(*this))) {
    export_pdf_action(gui);
    return;
  }
  // The command records what must be asked; the window that asks it is opened here from that
  // record.
  if (const auto& asked = documents->export_state.dialog)
    modals->export_dialog = ui::export_dialog::open_pdf_export(asked->audio_notes, asked->masking_tapes);
}

void PdfViewerApp::export_pdf_action(ImGuiContext* gui) {
  // The export must stay the first operand: with `gui` or `repaint` in front, a run without a
  // window would skip the export itself, not just the repaint.
  if (::client::documents::export_pdf_action(*documents, documents::deps(*this)) && gui && repaint)
    repaint.request_repaint();
}

void PdfViewerApp::export_pdf_with_audio_qr_action() {
  ::client::documents::export_pdf_with_audio_qr_action(*documents, documents::deps(*this));
}

void PdfViewerApp::write_audio_qr_export(ImGuiContext* gui, const document_actions::PendingAudioQrExport& pending,
                                         const document_actions::MintResult& mint) {
  // The same order matters here: the file is written whether or not there is a context to repaint.
  if (::client::documents::write_audio_qr_export(*documents, documents::deps(*this), pending, mint) && gui && repaint)
    repaint.request_repaint();
}

void PdfViewerApp::modal_rule(ImGuiWindow* layout) { theme::modal_rule(layout); }

void PdfViewerApp::take_dropped_files(platform::shell::Frame& f) {
  ::client::documents::take_dropped_files(*documents, *os_open, documents::deps(*this), f);
}

bool PdfViewerApp::may_close() { return documents::may_quit(*this); }

geometry::NormRect PdfViewerApp::detected_crop_rect() const {
  // Without a board there are no pages to examine, so the default rectangle is returned.
  if (!board) return geometry::NormRect{};
  return ::client::documents::detected_crop_rect(board->pages);
}

void PdfViewerApp::open_crop_modal() {
  // The detected rectangle is worked out before the command decides, so it is computed even when
  // no dialog comes back, as for a guest.
  const auto dialog = ::client::documents::open_crop(*documents, documents::deps(*this), detected_crop_rect());
  if (!dialog) return;
  const geometry::NormRect& r = dialog->rect;
  // The dialog keeps the rectangle and the rotation apart, while the window edits them as one
  // DocumentCrop. A rectangle of left 0.1, top 0.05, right 0.9, bottom 0.95 with rotation r
  // becomes {0.1, 0.05, 0.9, 0.95, r}; the order of the five values matters. The detected
  // rectangle travels beside it, unchanged.
  modals->crop_modal =
      ui::crop_modal::CropModalState{dialog->detected, static_cast<std::uint32_t>(dialog->page),
                                     geometry::DocumentCrop{r.left, r.top, r.right, r.bottom, dialog->rotation}};
}

bool PdfViewerApp::apply_document_crop(const geometry::DocumentCrop& crop) {
  // False when the crop did not change, so confirming the same crop again sends no update to the
  // room.
  if (!::client::documents::apply_crop(*documents, documents::deps(*this), crop)) return false;
  // The room has the new crop from this call, as one update of its own; a local document keeps
  // it for the autosave.
  broadcast_crdt_update();
  return true;
}

}  // namespace client::app
