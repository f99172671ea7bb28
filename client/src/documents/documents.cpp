#include "client/src/documents/documents.hpp"

#include "imgui.h"

#include <cstdio>
#include <system_error>
#include <utility>

#include "base/src/diag.hpp"
#include "base/src/file_bytes.hpp"
#include "base/src/utf8.hpp"
#include "client/src/document_actions/library_glue.hpp"
#include "client/src/document_actions/autosave.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/launch.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/document_actions/dialogs.hpp"
#include "client/src/document_actions/open.hpp"
#include "client/src/document_actions/open_steps.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/document_actions/recovery.hpp"
#include "client/src/modal_router/recovered_marks.hpp"
#include "client/src/modal_router/unsaved_marks.hpp"
#include "client/src/pdf/loader.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/undo.hpp"
#include "shared/src/audio_engine/clip_decode.hpp"

namespace client::documents {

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

namespace {

using board::BoardState;

// The folder of the recovery files, beside the settings file; none without settings.
std::optional<fs::path> recovery_folder(const Deps& d) {
  history::HistoryManager* h = d->history();
  if (!h || h->path.empty()) return std::nullopt;
  return da::recovery::folder_of(h->path);
}

// The local score just opened, and the marks an earlier session kept aside for it.
void find_recovered(DocumentsState& st, const Deps& d) {
  st.recovered.reset();
  if (!std::holds_alternative<mode::LocalDocument>(*d.mode) || !d.document->path) return;
  const auto folder = recovery_folder(d);
  if (!folder) return;
  auto marks = da::recovery::kept(*folder, *d.document->path);
  if (!marks) return;
  std::fprintf(stderr, "[documents] marks kept from an earlier session are offered for %s\n",
               d.document->path->string().c_str());
  st.recovered = DocumentsState::RecoveredMarks{
      *d.document->path, std::make_shared<const sidecar::SidecarState>(std::move(*marks))};
}

// The pages of the PDF bytes held stream in at the document's zoom.
void start_pages(const Deps& d) {
  BoardState& b = *d.board;
  if (!d.document->pdf_bytes) return;
  platform::shell::RepaintHandle wake = d->wake();
  canvas::start_page_load(
      b.pages, d.document->pdf_bytes,
      [wake] {
        if (wake) wake.request_repaint();
      },
      canvas::page_render_scale(d.document->zoom_factor, b.pages.pixels_per_point), pdf::LoadKind::Document,
      std::nullopt);
}

// A new document is on the board: what was loaded cannot be undone and is the autosave's
// starting point, and its pages start streaming in.
void begin_pages(DocumentsState& st, const Deps& d, bool keep_undo) {
  d->stop_playback();
  ++st.generation;
  BoardState& b = *d.board;
  // A new document starts with nothing to undo: its marks as loaded are not a change undo may take
  // away (after which the autosave would write the score without them). The PDF opened again
  // keeps its document and its history.
  if (!keep_undo) d->clear_undo();
  b.autosave = document_actions::autosave::AutosaveState{};
  document_actions::autosave::record_saved(b.autosave, d->marks_tests().digest(**d.doc));
  find_recovered(st, d);
  canvas::reset_page_load(b.pages, *b.textures);
  canvas::reset_board_draw(b.canvas);
  // The board window keeps its scroll from the score shown before; a new score starts at its top.
  // The scroll is carried out at once, with the board's reset: a page asked after the opening
  // (a room's presenter, a bookmark) must come after it, whichever frame step asks for it.
  if (d.queue) {
    const std::size_t from = d.queue->queued.size();
    frame::commands::ask_page(*d.queue, {0, frame::commands::PageMove::Jump});
    d->carry_out_asked(from);
  }
  reset_tools(b);
  start_pages(d);
}

// The application's document, moved into the session for one command and moved back when it
// returns. The session's mode follows the application's.
class Lend {
 public:
  Lend(DocumentsState& st, const Deps& d, bool read_records = true) : st_(st), d_(d), s_(st.session) {
    s_.make_undo = d.make_undo;
    s_.doc = std::move(*d.doc);
    s_.undo = std::move(*d.undo);
    s_.pdf_bytes = std::move(d.document->pdf_bytes);
    d.document->pdf_bytes.reset();
    s_.current_pdf_path = d.document->path;
    s_.zoom = d.document->zoom_factor;
    s_.sandboxed = st.dialogs == nullptr;
    s_.room_code.clear();
    s_.is_host = false;
    s_.read_only = false;
    if (const auto* room = std::get_if<mode::Room>(d.mode)) {
      s_.mode = da::Mode::Room;
      s_.room_code = room->code;
      s_.is_host = room->hosted;
      s_.read_only = d->room_read_only();
    } else if (std::holds_alternative<mode::LocalDocument>(*d.mode)) {
      s_.mode = da::Mode::LocalDocument;
    } else {
      s_.mode = da::Mode::Dashboard;
    }
    // The commands that read the marks as records read them from the document itself.
    std::optional<std::string> link = std::move(s_.sidecar->pdf_path);
    *s_.sidecar = s_.doc && read_records ? sidecar::from_doc(*s_.doc) : sidecar::SidecarState{};
    s_.sidecar->pdf_path = std::move(link);
    loads_before_ = s_.loads_started;
    st.lent = &s_;
    world.dialogs = st.dialogs.get();
    world.library = d->library_runtime();
    world.marks = d->marks_tests();
    history::HistoryManager* history = d->history();
    if (history)
      for (const history::HistoryItem& item : history::items(*history))
        world.history.push_back(
            {item.id, item.item_type == history::ItemType::RemoteRoom, item.zoom_factor, item.blank_color});
    // A score opens fitted to the window's width, unless the history remembers a zoom for it.
    world.screen_width = d->window_width();
    world.out_line = [](const std::string& line) { std::fprintf(stdout, "%s\n", line.c_str()); };
    world.err_line = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    world.crash_report = [&d](const std::string& text) { d->report_crash(text); };
    world.library_annotations_saved = [&d](const fs::path& sidecar) {
      d->library_annotations_saved(sidecar);
    };
    world.library_note_opened = [&d](const fs::path& pdf) { d->library_note_opened(pdf); };
    world.load_pdf = [&d](base::SharedBytes bytes) { d->load_pdf(std::move(bytes)); };
    if (history)
      world.history_track = [history](const std::string& id, float zoom) {
        history::track_item_with_name(*history, id, history::ItemType::LocalPdf, zoom, std::nullopt, std::nullopt);
      };
  }
  Lend(const Lend&) = delete;
  Lend& operator=(const Lend&) = delete;

  ~Lend() {
    st_.lent = nullptr;
    const bool loaded = s_.loads_started != loads_before_;
    // A command that leaves no document behind (closing) still leaves the application one to
    // draw on.
    if (!s_.doc) s_.fresh_document();
    *d_.doc = std::move(s_.doc);
    *d_.undo = std::move(s_.undo);
    d_.document->pdf_bytes = std::move(s_.pdf_bytes);
    s_.pdf_bytes.reset();
    d_.document->zoom_factor = s_.zoom;
    if (s_.mode == da::Mode::Dashboard) {
      // Back on the dashboard (a room's mode left with it) with no PDF in memory; the path of the
      // score closed stays the current one.
      d_.document->pdf_bytes.reset();
      d_.document->path = s_.current_pdf_path;
      *d_.mode = mode::Dashboard{};
    } else if (s_.current_pdf_path && s_.mode == da::Mode::LocalDocument) {
      d_.document->path = s_.current_pdf_path;
      *d_.mode = mode::LocalDocument{*s_.current_pdf_path};
    }
    // Between commands the marks and the PDF are the application's alone: the session keeps only
    // where the sidecar said the PDF was.
    std::optional<std::string> link = std::move(s_.sidecar->pdf_path);
    *s_.sidecar = sidecar::SidecarState{};
    s_.sidecar->pdf_path = std::move(link);
    if (s_.toast) {
      d_->toast(std::move(s_.toast->text));
      s_.toast.reset();
    }
    if (loaded) begin_pages(st_, d_, std::exchange(s_.undo_kept, false));
  }

  da::DocumentSession& session() { return s_; }
  da::DocumentWorld world;

 private:
  DocumentsState& st_;
  const Deps& d_;
  da::DocumentSession& s_;
  std::uint64_t loads_before_ = 0;
};

fs::path normalised(const fs::path& given) {
  std::error_code ec;
  fs::path path = fs::absolute(given, ec).lexically_normal();
  return ec ? given : path;
}

bool has_document(const Deps& d) { return *d.doc != nullptr; }

}  // namespace

void use_native_dialogs(DocumentsState& st) { st.dialogs = std::make_unique<da::ZenityDialogs>(ui::chrome::system_launcher()); }

namespace {

// The one road of every opener: the file dialog, a drop, a file handed over by the desktop or a
// second start, the library, the recent scores, the start-up reopening.
base::Result<void> open_on_the_road(DocumentsState& st, const Deps& d, const fs::path& given, bool remember) {
  // The score reopened at start keeps the path its recent item gives.
  const fs::path path = remember ? normalised(given) : given;
  // The score reopened at start is read as the PDF it was: it converts nothing and searches for
  // no PDF of a sidecar.
  const da::FileKind kind = remember ? da::file_kind(path) : da::FileKind::Pdf;
  // A PDF is checked before anything is left behind: a file that is not one opens nothing. The
  // document being left is saved all the same, as every open but a picture's begins by doing.
  if (kind == da::FileKind::Pdf)
    if (auto checked = canvas::check_pdf_file(path); !checked) {
      d->autosave();
      // A PDF that is not there (or cannot be read) is the sheet music not found, named by the
      // marks' file beside it, as a sidecar whose PDF is missing is.
      std::error_code ec;
      if (!fs::is_regular_file(path, ec) || !base::read_file_head(path, 5))
        return base::err(da::not_found_toast(sidecar::sidecar_path(path)));
      return base::err(checked.error());
    }
  // A picture changes nothing until its PDF is there: the room is left when it opens.
  if (kind == da::FileKind::Picture) {
    da::start_picture_open(st.picture, path);
    return base::ok();
  }
  // A sidecar's PDF found nowhere is asked of the user; the dialog runs beside the frames when the
  // command opening the sidecar is carried out again with the answer (see `ResumeWith`). Until
  // then the opening waits: nothing is saved, left, opened or told, and a cancelled question
  // carries the command out again too, to tell that the PDF was not found.
  const bool asking_before = st.dialogs && st.dialogs->dialog_open();
  const auto asked_now = [&] {
    if (asking_before || !st.dialogs || !st.dialogs->dialog_open()) return false;
    st.dialogs->again_when_cancelled();
    return true;
  };
  std::optional<da::FoundPdf> found;
  if (std::holds_alternative<mode::Room>(*d.mode)) {
    // A sidecar's PDF is searched for while the room is still joined (the room's own PDF is among
    // the places searched): a sidecar whose PDF is found nowhere leaves the room as it was.
    if (kind == da::FileKind::Sidecar) {
      Lend lend(st, d, false);
      found = da::find_pdf_for_sidecar(lend.session(), lend.world, path);
      if (!da::pdf_found(*found)) {
        if (asked_now()) return base::err(std::string());
        return base::err(da::not_found_toast(path));
      }
    }
  }
  // What the document being left holds is saved before it goes: only a local document is, so the
  // room is left after it (left first, the room's marks would be saved into the score's own file).
  d->autosave();
  if (std::holds_alternative<mode::Room>(*d.mode)) d->leave_room();
  da::OpenOutcome outcome;
  std::string refused;
  {
    Lend lend(st, d);
    if (!remember) {
      lend.world.history_track = nullptr;
      lend.world.reopening = true;
    }
    outcome = da::open_file_path(lend.session(), lend.world, path, std::nullopt, std::move(found));
    if (outcome == da::OpenOutcome::NotFound && asked_now()) {
      // Not missing yet: the user is choosing its PDF.
      lend.session().toast.reset();
      return base::err(std::string());
    }
    const bool failed = outcome == da::OpenOutcome::NotFound || outcome == da::OpenOutcome::Unreadable;
    if (failed && lend.session().toast) refused = lend.session().toast->text;
  }
  if (outcome == da::OpenOutcome::Unreadable) return base::err(refused);
  if (outcome == da::OpenOutcome::NotFound) return base::err(refused.empty() ? "The PDF was not found." : refused);
  return base::ok();
}

}  // namespace

base::Result<void> open(DocumentsState& st, const Deps& d, const fs::path& given, bool remember) {
  return open_on_the_road(st, d, given, remember);
}

bool still_asking(const base::Result<void>& opened) { return !opened && opened.error().empty(); }

std::optional<fs::path> pick_file_to_open(DocumentsState& st, da::LibraryRuntime* library, const std::string& title,
                                          const std::string& filter, const std::vector<std::string>& extensions) {
  if (st.dialogs) return st.dialogs->open_file(title, filter, extensions);
  return library ? std::exchange(library->queued_import_path, std::nullopt) : std::nullopt;
}

void load_pdf(DocumentsState& st, const Deps& d, base::SharedBytes bytes) {
  // Nothing of the score shown sounds on into the new one: the ruler's clicks, every player, and
  // (for other bytes) the audition.
  d->stop_ruler_audio();
  d->stop_playback();
  const base::SharedBytes& held = st.lent ? st.lent->pdf_bytes : d.document->pdf_bytes;
  if (!held || !bytes || !(held.same_as(bytes) || *held == *bytes)) d->reset_audition_scoped_state();
  if (st.lent) {
    da::open_steps::load_pdf(*st.lent, std::move(bytes));
    return;
  }
  // Outside a command (a room's score arriving) only the PDF and its pages change: the document,
  // its undo history, the tools and the page in view stay as they are.
  st.session.blank_color.reset();
  d.document->pdf_bytes = std::move(bytes);
  ++st.session.loads_started;
  // The textures and the channel of an earlier load give way to the new one's.
  canvas::reset_page_load(d.board->pages, *d.board->textures);
  start_pages(d);
}

std::optional<fs::path> pick_open_path(DocumentsState& st, da::LibraryRuntime* library) {
  // The desktop's dialog matches its patterns with the letter case as written, so "PDF" is listed
  // beside "pdf" for the scores saved with a capitalised extension.
  return pick_file_to_open(st, library, "", "Supported Files",
                           {"pdf", "PDF", "zorv", "png", "jpg", "jpeg", "webp", "gif", "bmp", "tiff"});
}

bool open_with_dialog(DocumentsState& st, const Deps& d) {
  // The dialog runs beside the frames: the choice comes back here when the user has made it (the
  // records it reads then are the application's, which outlive the dialog).
  da::ResumeWith resume(st.dialogs.get(), [&st, d] { open_with_dialog(st, d); });
  // Every kind the opening takes: scores, their marks' files and the pictures it turns into PDFs.
  const std::optional<fs::path> chosen = d->pick_open_path();
  if (!chosen) return false;
  // The file the user chose opens at once, over a room too: the opening leaves the room (its
  // marks stay in the room). A refused open says why in its own words (the file's name among them).
  if (auto opened = open(st, d, *chosen); !opened) {
    if (!still_asking(opened)) show_toast(*d.board, opened.error());
    return false;
  }
  return true;
}

bool save(DocumentsState& st, const Deps& d, bool ask) {
  if (!has_document(d)) return false;
  da::ResumeWith resume(st.dialogs.get(), [&st, d, ask] { save(st, d, ask); });
  bool written = false;
  {
    Lend lend(st, d);
    written = da::save_annotations_action(lend.session(), lend.world, ask);
  }
  // What was written is what the autosave compares against from now on.
  if (written && !ask) document_actions::autosave::record_saved(d.board->autosave, d->marks_tests().digest(**d.doc));
  return written;
}

namespace {

// Saves the marks before the document goes; false (and the question asked) when they could not
// be written.
bool saved_before_leaving(DocumentsState& st, const Deps& d, bool quitting) {
  d->autosave();
  const std::string& failure = d.board->autosave.failure;
  if (failure.empty()) return true;
  st.unsaved = DocumentsState::UnsavedQuestion{quitting, failure, d.document->path};
  return false;
}

}  // namespace

bool may_quit(DocumentsState& st, const Deps& d) {
  if (st.quit_without_saving || !d.board) return true;
  return saved_before_leaving(st, d, true);
}

void answer_unsaved(DocumentsState& st, const Deps& d, platform::shell::Frame& f,
                    modal_router::UnsavedMarksAnswer answer) {
  using A = modal_router::UnsavedMarksAnswer;
  if (!st.unsaved || answer == A::None) return;
  const DocumentsState::UnsavedQuestion q = *st.unsaved;
  const auto go_on = [&](bool discard) {
    st.unsaved.reset();
    if (q.quitting) {
      st.quit_without_saving = discard;
      f.close_window();
    } else {
      close(st, d, discard);
    }
  };
  switch (answer) {
    case A::SaveElsewhere:
      // A file chosen moves the score there; the question then tries the new place by itself.
      (void)save(st, d, true);
      break;
    case A::TryAgain:
      d->autosave();
      if (d.board->autosave.failure.empty())
        go_on(false);
      else
        st.unsaved->reason = d.board->autosave.failure;
      break;
    case A::Discard: go_on(true); break;
    case A::Stay: st.unsaved.reset(); break;
    case A::None: break;
  }
}

void keep_unsaved_marks(DocumentsState& st, const Deps& d) {
  if (st.quit_without_saving || !d.board || d.board->autosave.failure.empty() || !d.doc || !*d.doc) return;
  if (!std::holds_alternative<mode::LocalDocument>(*d.mode) || !d.document->path) return;
  const auto folder = recovery_folder(d);
  if (!folder) return;
  const fs::path& pdf = *d.document->path;
  if (auto kept = da::recovery::keep(*folder, pdf, sidecar::from_doc(**d.doc)); !kept) {
    base::diag_err("documents", "the marks that could not be saved could not be kept aside either: " + kept.error());
    return;
  }
  std::fprintf(stderr, "[documents] the marks that could not be saved are kept in %s\n",
               da::recovery::file_for(*folder, pdf).string().c_str());
}

void answer_recovered(DocumentsState& st, const Deps& d, modal_router::RecoveredMarksAnswer answer) {
  using A = modal_router::RecoveredMarksAnswer;
  if (!st.recovered || answer == A::None) return;
  const DocumentsState::RecoveredMarks r = std::move(*st.recovered);
  st.recovered.reset();
  if (answer == A::Later) return;
  const auto folder = recovery_folder(d);
  if (answer == A::Restore && d.document->path == r.pdf && d.doc && *d.doc) {
    r.marks->sync_to_doc(**d.doc);
    // Saved at once: a save that fails again keeps them aside again when the program ends.
    d->autosave();
  }
  if (folder) da::recovery::drop(*folder, r.pdf);
}

void unsaved_question(DocumentsState& st, const Deps& d, platform::shell::Frame& f) {
  if (st.recovered && !st.unsaved) {
    if (d.document->path != st.recovered->pdf) {
      st.recovered.reset();
    } else {
      answer_recovered(st, d, modal_router::render_recovered_marks());
      f.request_repaint();
    }
  }
  if (!st.unsaved) return;
  if (d.document->path != st.unsaved->path) {
    // Saved As elsewhere: the autosave now writes beside the new name.
    st.unsaved->path = d.document->path;
    answer_unsaved(st, d, f, modal_router::UnsavedMarksAnswer::TryAgain);
    if (!st.unsaved) return;
  }
  answer_unsaved(st, d, f, modal_router::render_unsaved_marks(st.unsaved->reason, st.unsaved->quitting));
  f.request_repaint();
}

void close(DocumentsState& st, const Deps& d, bool discard) {
  const bool in_room = std::holds_alternative<mode::Room>(*d.mode);
  // The room's comments are kept for the next visit while the room is still the one shown.
  if (in_room) d->cache_room_comments();
  // The marks are written beside the score; when they cannot be, the user is asked before they go.
  if (!discard && !saved_before_leaving(st, d, false)) return;
  // What was saved last belongs to the score that goes.
  BoardState& b = *d.board;
  b.autosave = document_actions::autosave::AutosaveState{};
  // Nothing of the score sounds on: the ruler's clicks, every player, the audition.
  d->stop_ruler_audio();
  d->stop_playback();
  d->reset_audition_scoped_state();
  {
    // The room's details go and the mode becomes the dashboard; the PDF's bytes, the document
    // and its undo are replaced by empty ones. The path of the PDF stays the current one.
    Lend lend(st, d);
    lend.world.drop_pages = [&b] { canvas::reset_page_load(b.pages, *b.textures); };
    da::close_to_dashboard(lend.session(), lend.world);
  }
  canvas::reset_board_draw(b.canvas);
  // The pages the board drew last go with the score: the start page draws no board to empty them.
  b.drawn = {};
  reset_tools(b);
  st.export_state.dialog.reset();
  // Last, the room's channels: nothing more goes to the room or comes from it.
  if (in_room) d->drop_room_channels();
}

bool request_export_pdf(DocumentsState& st, const Deps& d) {
  if (!has_document(d)) return false;
  Lend lend(st, d);
  return da::request_export_pdf(lend.session(), st.export_state);
}

bool export_pdf_action(DocumentsState& st, const Deps& d) {
  if (!has_document(d)) return false;
  da::ResumeWith resume(st.dialogs.get(), [&st, d] { export_pdf_action(st, d); });
  Lend lend(st, d);
  return da::export_pdf_action(lend.session(), lend.world, st.export_state);
}

void export_pdf_with_audio_qr_action(DocumentsState& st, const Deps& d) {
  if (!has_document(d)) return;
  da::ResumeWith resume(st.dialogs.get(), [&st, d] { export_pdf_with_audio_qr_action(st, d); });
  // Signed out, the file is written at once through the application's own write, as when the
  // service answers; it runs once the document is handed back.
  std::optional<std::pair<da::PendingAudioQrExport, da::MintResult>> signed_out;
  {
    Lend lend(st, d);
    // The links are minted by the account service with the signed-in session.
    da::MintAccess access;
    access.token = d->session_token();
    access.wake = d->wake();
    // Each code's caption carries its recording's length.
    const audio_qr::ClipDuration duration = [](std::span<const std::uint8_t> clip) {
      return shared::audio_engine::clip_duration_secs(clip);
    };
    da::export_pdf_with_audio_qr_action(lend.session(), lend.world, st.export_state, st.qr_export, access, duration,
                                        [&signed_out](da::PendingAudioQrExport p, da::MintResult m) {
                                          signed_out.emplace(std::move(p), std::move(m));
                                        });
  }
  if (signed_out) d->write_audio_qr_export(signed_out->first, signed_out->second);
}

bool write_audio_qr_export(DocumentsState& st, const Deps& d, const da::PendingAudioQrExport& pending,
                           const da::MintResult& mint) {
  // The export waiting for its codes holds its pages, its marks and its file: it is written
  // whatever the window shows now, with or without a score open.
  Lend lend(st, d, false);
  return da::write_audio_qr_export(lend.session(), lend.world, pending, mint);
}

void with_session(DocumentsState& st, const Deps& d, const SessionCall& command) {
  if (!has_document(d)) return;
  Lend lend(st, d);
  command(lend.session(), lend.world);
}

void with_session_no_records(DocumentsState& st, const Deps& d, const SessionCall& command) {
  if (!has_document(d)) return;
  Lend lend(st, d, false);
  command(lend.session(), lend.world);
}

bool undo_step(DocumentsState& st, const Deps& d, bool undo) {
  if (!has_document(d)) return false;
  Lend lend(st, d);
  return da::document_undo_step(lend.session(), undo);
}

geometry::NormRect detected_crop_rect(const canvas::PageLoad& pages) {
  std::vector<std::optional<geometry::NormRect>> bounds = pages.content_bounds;
  bounds.resize(pages.sizes.size());
  const std::vector<geometry::PageSize> sizes = pages.sizes;
  return da::detected_crop_rect(bounds, sizes);
}

std::optional<da::CropDialog> open_crop(DocumentsState& st, const Deps& d, const geometry::NormRect& detected) {
  if (!has_document(d) || std::holds_alternative<mode::Dashboard>(*d.mode)) return std::nullopt;
  std::optional<da::CropDialog> dialog;
  {
    Lend lend(st, d);
    dialog = da::open_crop_modal(lend.session(), d.board->canvas.current_page, d.board->pages.sizes.size(), detected);
  }
  return dialog;
}

bool apply_crop(DocumentsState& st, const Deps& d, const geometry::DocumentCrop& crop) {
  if (!has_document(d)) return false;
  bool changed = false;
  {
    Lend lend(st, d);
    changed = da::apply_document_crop(lend.session(), crop);
  }
  if (changed && d.board->frame) d.board->frame->document_changed = true;
  return changed;
}

void show_converting_screen(DocumentsState& st, platform::shell::Frame& f) {
  if (!st.picture.converting) return;
  const ImVec2 screen = ImGui::GetIO().DisplaySize;
  st.converting_drawn = ui::chrome::show_converting_panel({screen.x, screen.y});
  f.request_repaint();
}

void poll(DocumentsState& st, const Deps& d, platform::shell::Frame& f) {
  if (st.dialogs) {
    // A dialog answered carries out again the command that opened it; what that asks of the
    // others (a toast, a score to open) is carried out now, as it would have been in the frame
    // that opened the dialog: the start page's frames end before the commands step.
    const std::size_t from = d.queue ? d.queue->queued.size() : 0;
    const da::DialogNews news = st.dialogs->poll();
    if (d.queue) d->carry_out_asked(from);
    if (news.problem) show_toast(*d.board, *news.problem);
    if (news.answered || news.problem) f.request_repaint();
    if (st.dialogs->dialog_open()) f.request_repaint_after(std::chrono::milliseconds(100));
  }
  if (st.picture.channel) {
    // The converted picture opens as any PDF does: the document being left is saved first.
    auto got = st.picture.channel->try_recv();
    if (!got.is_empty()) {
      st.picture.channel.reset();
      st.picture.converting = false;
      // Only a converted PDF leaves the document (and the room) for the new one.
      const bool converted = got.has_value() && !std::holds_alternative<std::string>(got.value());
      if (converted) {
        d->autosave();
        if (std::holds_alternative<mode::Room>(*d.mode)) d->leave_room();
      }
      Lend lend(st, d);
      if (got.has_value())
        da::finish_picture_open(lend.session(), lend.world, std::move(got).value());
      else
        da::toast(lend.session(), "Image Conversion Error: thread panicked");
      f.request_repaint();
    }
    // While the picture converts its screen asks for every frame: nothing looks for the answer.
  }
}

void poll_audio_qr(DocumentsState& st, const Deps& d, platform::shell::Frame& f) {
  if (!st.qr_export.channel) return;
  // The worker asks for a frame once it has answered or ended: nothing looks for the answer.
  auto answer = da::take_audio_qr_answer(st.qr_export);
  if (!answer) return;
  d->write_audio_qr_export(answer->first, answer->second);
  f.request_repaint();
}

}  // namespace client::documents
