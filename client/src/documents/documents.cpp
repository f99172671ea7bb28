#include "client/src/app/documents.hpp"

#include <cstdio>
#include <system_error>
#include <utility>

#include "base/src/utf8.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/document_actions/autosave.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/document_generation.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/chrome/launch.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/document_actions/dialogs.hpp"
#include "client/src/document_actions/open.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/modal_router/unsaved_marks.hpp"
#include "client/src/app/os_open_state.hpp"
#include "client/src/pdf/loader.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/app/annotation_document.hpp"
#include "client/src/sync/room_people.hpp"
#include "shared/src/audio_engine/clip_decode.hpp"

namespace client::app {

namespace fs = std::filesystem;
namespace da = document_actions;

DocumentsState::DocumentsState() {
  // The session's own empty document is not needed: the application lends it its own.
  session.undo.reset();
  session.doc.reset();
}

DocumentsState::~DocumentsState() {
  session.undo.reset();
  session.doc.reset();
}

namespace documents {

std::uint64_t generation(const PdfViewerApp& app) { return app.documents ? app.documents->generation : 0; }

namespace {

// A new document is on the board: what was loaded cannot be undone and is the autosave's
// starting point, and its pages start streaming in.
void begin_pages(PdfViewerApp& app) {
  score_playback::stop_all_playback(app);
  ++app.documents->generation;
  BoardState& b = *app.board;
  app.clear_annotation_undo();
  b.autosave = document_actions::autosave::AutosaveState{};
  document_actions::autosave::record_saved(b.autosave, *app.annotations->doc);
  canvas::reset_page_load(b.pages, *b.textures);
  b.canvas = canvas::BoardDrawState{};
  // The board window keeps its scroll from the score shown before; a new score starts at its top.
  scroll_to_page(b, 0);
  reset_tools(b);
  if (!app.document->pdf_bytes) return;
  platform::shell::RepaintHandle wake = app.repaint;
  canvas::start_page_load(
      b.pages, app.document->pdf_bytes,
      [wake] {
        if (wake) wake.request_repaint();
      },
      canvas::page_render_scale(app.document->zoom_factor, b.pages.pixels_per_point), pdf::LoadKind::Document,
      std::nullopt);
}

// The application's document, moved into the session for one command and moved back when it
// returns. The session's mode follows the application's.
class Lend {
 public:
  explicit Lend(PdfViewerApp& app, bool read_records = true) : app_(app), s_(app.documents->session) {
    // Which document is lent, to know on its return whether the command replaced it.
    lent_ = app.annotations->doc.get();
    lent_client_ = lent_ ? lent_->client_id() : 0;
    s_.doc = std::move(app.annotations->doc);
    s_.undo = std::move(app.annotations->undo);
    s_.pdf_bytes = std::move(app.document->pdf_bytes);
    app.document->pdf_bytes.reset();
    s_.current_pdf_path = app.document->path;
    s_.zoom = app.document->zoom_factor;
    s_.sandboxed = app.documents->dialogs == nullptr;
    s_.room_code.clear();
    s_.is_host = false;
    s_.read_only = false;
    if (const auto* room = std::get_if<mode::Room>(&app.mode)) {
      s_.mode = da::Mode::Room;
      s_.room_code = room->code;
      s_.is_host = room->hosted;
      s_.read_only = sync::read_only(*app.room);
    } else if (std::holds_alternative<mode::LocalDocument>(app.mode)) {
      s_.mode = da::Mode::LocalDocument;
    } else {
      s_.mode = da::Mode::Dashboard;
    }
    // The commands that read the marks as records read them from the document itself.
    std::optional<std::string> link = std::move(s_.sidecar->pdf_path);
    *s_.sidecar = s_.doc && read_records ? sidecar::from_doc(*s_.doc) : sidecar::SidecarState{};
    s_.sidecar->pdf_path = std::move(link);
    loads_before_ = s_.loads_started;
    world.dialogs = app.documents->dialogs.get();
    for (const history::HistoryItem& item : history::items(*app.history))
      world.history.push_back(
          {item.id, item.item_type == history::ItemType::RemoteRoom, item.zoom_factor, item.blank_color});
    // The zoom the board has stays unless the history remembers another for the file.
    world.screen_width = 612.0f * app.document->zoom_factor;
    world.out_line = [](const std::string& line) { std::fprintf(stdout, "%s\n", line.c_str()); };
    world.err_line = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    world.crash_report = [&app](const std::string& text) { report_crash(*app.board, text); };
    world.library_annotations_saved = [&app](const fs::path& sidecar) {
      library_calls::note_annotations_saved(app, sidecar);
    };
    world.history_track = [&app](const std::string& id, float zoom) {
      history::track_item_with_name(*app.history, id, history::ItemType::LocalPdf, zoom, std::nullopt, std::nullopt);
    };
  }
  Lend(const Lend&) = delete;
  Lend& operator=(const Lend&) = delete;

  ~Lend() {
    const bool loaded = s_.loads_started != loads_before_;
    // A command that leaves no document behind (closing) still leaves the application one to
    // draw on.
    if (!s_.doc) s_.fresh_document();
    // A command that replaced the document (opening, closing) freed the one lent: what the tools
    // kept of it goes without touching it. (A new document at the old address has its own id.)
    if (app_.board && (s_.doc.get() != lent_ || s_.doc->client_id() != lent_client_))
      release_document(*app_.board, true);
    app_.annotations->doc = std::move(s_.doc);
    app_.annotations->undo = std::move(s_.undo);
    app_.document->pdf_bytes = std::move(s_.pdf_bytes);
    s_.pdf_bytes.reset();
    app_.document->zoom_factor = s_.zoom;
    if (s_.mode == da::Mode::Dashboard) {
      app_.document->pdf_bytes.reset();
      app_.document->path.reset();
      if (!std::holds_alternative<mode::Room>(app_.mode)) app_.mode = mode::Dashboard{};
    } else if (s_.current_pdf_path && s_.mode == da::Mode::LocalDocument) {
      app_.document->path = s_.current_pdf_path;
      app_.mode = mode::LocalDocument{*s_.current_pdf_path};
    }
    // Between commands the marks and the PDF are the application's alone: the session keeps only
    // where the sidecar said the PDF was.
    std::optional<std::string> link = std::move(s_.sidecar->pdf_path);
    *s_.sidecar = sidecar::SidecarState{};
    s_.sidecar->pdf_path = std::move(link);
    if (s_.toast) {
      show_toast(*app_.board, s_.toast->text);
      s_.toast.reset();
    }
    if (loaded) begin_pages(app_);
  }

  da::DocumentSession& session() { return s_; }
  da::DocumentWorld world;

 private:
  PdfViewerApp& app_;
  da::DocumentSession& s_;
  std::uint64_t loads_before_ = 0;
  const platform::crdt::Doc* lent_ = nullptr;
  std::uint64_t lent_client_ = 0;
};

fs::path normalised(const fs::path& given) {
  std::error_code ec;
  fs::path path = fs::absolute(given, ec).lexically_normal();
  return ec ? given : path;
}

bool has_document(const PdfViewerApp& app) { return app.annotations->doc != nullptr; }

}  // namespace

void use_native_dialogs(PdfViewerApp& app) {
  app.documents->dialogs = std::make_unique<da::ZenityDialogs>(chrome::system_launcher());
}

namespace {

// The one road of every opener: the file dialog, a drop, a file handed over by the desktop or a
// second start, the library, the recent scores, the start-up reopening. `read` holds the PDF's
// bytes when a worker read them already (a large file), so that the frame does not read it again.
base::Result<void> open_on_the_road(PdfViewerApp& app, const fs::path& given, bool remember,
                                    std::optional<da::Bytes> read) {
  const fs::path path = normalised(given);
  const da::FileKind kind = da::file_kind(path);
  // A PDF is checked before anything is left behind: a file that is not one opens nothing.
  if (kind == da::FileKind::Pdf && !read)
    if (auto checked = canvas::check_pdf_file(path); !checked) return base::err(checked.error());
  if (std::holds_alternative<mode::Room>(app.mode)) app.leave_room();
  if (kind == da::FileKind::Picture) {
    da::start_picture_open(app.documents->picture, path);
    return base::ok();
  }
  // What the document being left holds is saved before it goes.
  app.autosave_annotations();
  da::OpenOutcome outcome;
  std::string refused;
  {
    Lend lend(app);
    if (!remember) lend.world.history_track = nullptr;
    outcome = da::open_file_path(lend.session(), lend.world, path, std::move(read));
    const bool failed = outcome == da::OpenOutcome::NotFound || outcome == da::OpenOutcome::Unreadable;
    if (failed && lend.session().toast) refused = lend.session().toast->text;
  }
  if (outcome == da::OpenOutcome::Unreadable) return base::err(refused);
  if (outcome == da::OpenOutcome::NotFound) return base::err(refused.empty() ? "The PDF was not found." : refused);
  return base::ok();
}

}  // namespace

base::Result<void> open(PdfViewerApp& app, const fs::path& given, bool remember) {
  return open_on_the_road(app, given, remember, std::nullopt);
}

base::Result<void> open_read(PdfViewerApp& app, canvas::OpenedFile file) {
  return open_on_the_road(app, file.path, true, std::move(file.bytes));
}

std::optional<fs::path> pick_file_to_open(PdfViewerApp& app, const std::string& title, const std::string& filter,
                                          const std::vector<std::string>& extensions) {
  DocumentsState& d = *app.documents;
  if (d.dialogs) return d.dialogs->open_file(title, filter, extensions);
  return std::exchange(d.session.queued_import_path, std::nullopt);
}

bool open_with_dialog(PdfViewerApp& app) {
  // The dialog runs beside the frames: the choice comes back here when the user has made it.
  da::ResumeWith resume(app.documents->dialogs.get(), [&app] { open_with_dialog(app); });
  const std::optional<fs::path> chosen = pick_file_to_open(app, "Open a score", "Scores, pictures and annotations",
                                                           {"pdf", "PDF", "zorv", "png", "jpg", "jpeg", "tif", "tiff"});
  if (!chosen) return false;
  // Over a room the user is asked first whether to leave it.
  if (std::holds_alternative<mode::Room>(app.mode)) {
    app.os_open->pending_os_open = chosen->string();
    return false;
  }
  if (auto opened = open(app, *chosen); !opened) {
    show_toast(*app.board, "Failed to open " + chosen->filename().string() + ": " + opened.error());
    return false;
  }
  return true;
}

bool save(PdfViewerApp& app, bool ask) {
  if (!has_document(app)) return false;
  da::ResumeWith resume(app.documents->dialogs.get(), [&app, ask] { save(app, ask); });
  bool written = false;
  {
    Lend lend(app);
    written = da::save_annotations_action(lend.session(), lend.world, ask);
  }
  // What was written is what the autosave compares against from now on.
  if (written && !ask) document_actions::autosave::record_saved(app.board->autosave, *app.annotations->doc);
  return written;
}

namespace {

// Saves the marks before the document goes; false (and the question asked) when they could not
// be written.
bool saved_before_leaving(PdfViewerApp& app, bool quitting) {
  app.autosave_annotations();
  const std::string& failure = app.board->autosave.failure;
  if (failure.empty()) return true;
  app.documents->unsaved = DocumentsState::UnsavedQuestion{quitting, failure, app.document->path};
  return false;
}

}  // namespace

bool may_quit(PdfViewerApp& app) {
  if (app.documents->quit_without_saving || !app.board) return true;
  return saved_before_leaving(app, true);
}

void answer_unsaved(PdfViewerApp& app, platform::shell::Frame& f, modal_router::UnsavedMarksAnswer answer) {
  using A = modal_router::UnsavedMarksAnswer;
  DocumentsState& d = *app.documents;
  if (!d.unsaved || answer == A::None) return;
  const DocumentsState::UnsavedQuestion q = *d.unsaved;
  const auto go_on = [&](bool discard) {
    d.unsaved.reset();
    if (q.quitting) {
      d.quit_without_saving = discard;
      f.close_window();
    } else {
      close(app, discard);
    }
  };
  switch (answer) {
    case A::SaveElsewhere:
      // A file chosen moves the score there; the question then tries the new place by itself.
      (void)save(app, true);
      break;
    case A::TryAgain:
      app.autosave_annotations();
      if (app.board->autosave.failure.empty())
        go_on(false);
      else
        d.unsaved->reason = app.board->autosave.failure;
      break;
    case A::Discard: go_on(true); break;
    case A::Stay: d.unsaved.reset(); break;
    case A::None: break;
  }
}

void unsaved_question(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  DocumentsState& d = *app.documents;
  if (!d.unsaved) return;
  if (app.document->path != d.unsaved->path) {
    // Saved As elsewhere: the autosave now writes beside the new name.
    d.unsaved->path = app.document->path;
    answer_unsaved(app, f, modal_router::UnsavedMarksAnswer::TryAgain);
    if (!d.unsaved) return;
  }
  answer_unsaved(app, f, modal_router::render_unsaved_marks(d.unsaved->reason, d.unsaved->quitting));
  f.request_repaint();
}

void close(PdfViewerApp& app, bool discard) {
  if (!discard && !saved_before_leaving(app, false)) return;
  score_playback::stop_all_playback(app);
  if (std::holds_alternative<mode::Room>(app.mode)) app.leave_room();
  {
    Lend lend(app);
    da::close_to_dashboard(lend.session(), lend.world);
  }
  BoardState& b = *app.board;
  b.autosave = document_actions::autosave::AutosaveState{};
  canvas::reset_page_load(b.pages, *b.textures);
  b.canvas = canvas::BoardDrawState{};
  reset_tools(b);
  app.documents->export_state.dialog.reset();
}

bool export_pdf(PdfViewerApp& app) {
  if (!has_document(app) || !app.document->pdf_bytes) return false;
  da::ResumeWith resume(app.documents->dialogs.get(), [&app] { export_pdf(app); });
  bool at_once = false, written = false;
  {
    Lend lend(app);
    at_once = da::request_export_pdf(lend.session(), app.documents->export_state);
    if (at_once) written = da::export_pdf_action(lend.session(), lend.world, app.documents->export_state);
  }
  return written;
}

void answer_export(PdfViewerApp& app, bool include_masking_tape, bool qr_codes) {
  DocumentsState& d = *app.documents;
  d.export_state.include_masking_tape = include_masking_tape;
  d.export_state.dialog.reset();
  if (!has_document(app)) return;
  da::ResumeWith resume(d.dialogs.get(),
                        [&app, include_masking_tape, qr_codes] { answer_export(app, include_masking_tape, qr_codes); });
  Lend lend(app);
  if (!qr_codes) {
    da::export_pdf_action(lend.session(), lend.world, d.export_state);
    return;
  }
  // The links are minted by the account service with the signed-in session; signed out, the
  // export is written without codes and says why.
  da::MintAccess access;
  access.token = account::session_token(app);
  access.base_url = api::auth_base_url();
  // Each code's caption carries its recording's length.
  const pdf_export::ClipDuration duration = [](std::span<const std::uint8_t> clip) {
    return shared::audio_engine::clip_duration_secs(clip);
  };
  da::export_pdf_with_audio_qr_action(lend.session(), lend.world, d.export_state, d.qr_export, access, duration);
}

void with_session(PdfViewerApp& app, const std::function<void(da::DocumentSession&, da::DocumentWorld&)>& command) {
  if (!has_document(app)) return;
  Lend lend(app);
  command(lend.session(), lend.world);
}

void with_session_no_records(PdfViewerApp& app,
                             const std::function<void(da::DocumentSession&, da::DocumentWorld&)>& command) {
  if (!has_document(app)) return;
  Lend lend(app, false);
  command(lend.session(), lend.world);
}

bool undo_step(PdfViewerApp& app, bool undo) {
  if (!has_document(app)) return false;
  Lend lend(app);
  return da::document_undo_step(lend.session(), lend.world, undo);
}

std::optional<da::CropDialog> open_crop(PdfViewerApp& app) {
  if (!has_document(app) || std::holds_alternative<mode::Dashboard>(app.mode)) return std::nullopt;
  const canvas::PageLoad& pages = app.board->pages;
  std::vector<std::optional<canvas::NormRect>> bounds = pages.content_bounds;
  bounds.resize(pages.sizes.size());
  std::optional<da::CropDialog> dialog;
  {
    Lend lend(app);
    dialog = da::open_crop_modal(lend.session(), app.board->canvas.current_page, bounds, pages.sizes);
  }
  return dialog;
}

bool apply_crop(PdfViewerApp& app, const canvas::DocumentCrop& crop) {
  if (!has_document(app)) return false;
  bool changed = false;
  {
    Lend lend(app);
    changed = da::apply_document_crop(lend.session(), lend.world, crop);
  }
  if (changed && app.board->frame) app.board->frame->document_changed = true;
  return changed;
}

void poll(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  DocumentsState& d = *app.documents;
  if (d.dialogs) {
    // A dialog answered carries out again the command that opened it.
    const da::DialogNews news = d.dialogs->poll();
    if (news.problem) show_toast(*app.board, *news.problem);
    if (news.answered || news.problem) f.request_repaint();
    if (d.dialogs->dialog_open()) f.request_repaint_after(std::chrono::milliseconds(100));
  }
  if (d.picture.channel) {
    // The converted picture opens as any PDF does: the document being left is saved first.
    auto got = d.picture.channel->try_recv();
    if (!got.is_empty()) {
      d.picture.channel.reset();
      d.picture.converting = false;
      if (std::holds_alternative<mode::Room>(app.mode)) app.leave_room();
      app.autosave_annotations();
      Lend lend(app);
      if (got.has_value())
        da::finish_picture_open(lend.session(), lend.world, std::move(got).value());
      else
        da::toast(lend.session(), "Image Conversion Error: thread panicked");
      f.request_repaint();
    } else {
      f.request_repaint_after(std::chrono::milliseconds(100));
    }
  }
  if (d.qr_export.channel && has_document(app)) {
    Lend lend(app);
    // Only links on the service's own origin become codes.
    if (da::poll_audio_qr_export(d.qr_export, lend.session(), lend.world, api::auth_base_url()))
      f.request_repaint();
    else
      f.request_repaint_after(std::chrono::milliseconds(100));
  }
}

}  // namespace documents

// Every opener (the command line, the history, drops, documents handed over, the start page's
// choices and the File menu) takes this one road.
base::Result<void> PdfViewerApp::open_file_path(const fs::path& path) { return documents::open(*this, path); }

void PdfViewerApp::return_to_dashboard() { documents::close(*this); }

bool PdfViewerApp::may_close() { return documents::may_quit(*this); }

}  // namespace client::app
