/*
 * Runs the dialogs over the board once a frame: the open ones are gathered into a set of flags,
 * the router turns the flags into an ordered list of steps, and each step is drawn. The crop and
 * PDF export dialogs live as optionals in ModalsState: a command fills one, its draw function
 * shows it until an answer comes, then empties it and passes the answer to the document commands.
 * The score reading, the update channel, the bar fixer and the search are served before the flags
 * are gathered, so what they open is drawn in the same frame. Most functions here read
 * `app.modals` unchecked and need it to exist.
 */
#include "client/src/app/modals_state.hpp"
#include "client/src/app/hidden_bars.hpp"
#include "client/src/history/history.hpp"
#include "client/src/app/modals_parts.hpp"

#include <algorithm>

#include <imgui.h>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/pages.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/os_open/os_open_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/theme/style.hpp"

namespace client::app {
namespace modals {

namespace mr = modal_router;

// Takes a snapshot of plain flags, so the router needs to know none of the dialogs' types. The
// score export, bar fixer, erase and recap modules fill in their own flags.
modal_router::OpenDialogs open_dialogs(const PdfViewerApp& app) {
  mr::OpenDialogs d;
  const ModalsState& m = *app.modals;
  d.crop = m.crop.has_value();
  d.pdf_export = m.pdf_export.has_value();
  score_export_dialogs(app, d);
  d.pending_os_open = app.os_open->pending_os_open.has_value();
  d.update = m.windows.show_update_window;
  d.about = m.windows.show_about_window;
  d.comments_panel = m.comments_panel;
  d.fullscreen = m.fullscreen;
  bar_fixer_dialogs(app, d);
  d.verdict_card = m.verdicts.verdict_card.has_value();
  owner_erase_dialogs(app, d);
  // Adding pages and the ticks are optional parts of the application; without them their flags
  // keep the defaults of OpenDialogs.
  if (app.adding_pages) {
    d.merge = app.adding_pages->merge.has_value();
    d.blank = app.adding_pages->blank.has_value();
  }
  recap_dialogs(app, d);
  if (app.ticks) {
    d.score_map_job = app.ticks->score_map.job.has_value();
    d.score_map_editor = app.ticks->score_map.editor.has_value();
  }
  return d;
}

// The comments panel, the verdict card and the bar fixer's card and menu are not counted: they can
// be open while this says false.
bool any_open(const PdfViewerApp& app) {
  const mr::OpenDialogs d = open_dialogs(app);
  return d.crop || d.pdf_export || d.musicxml_export || d.pending_os_open || d.update || d.about ||
         d.recap_close_prompt || d.lesson_recap || owner_erase_open(app);
}


void toggle_search(PdfViewerApp& app) {
  mr::SearchBar& bar = app.modals->windows.search;
  if (bar.open) {
    // Closing takes both the call and the flag, as it does in render_frame_modals when the
    // dashboard is shown; keep the two places alike.
    mr::close_search(bar);
    bar.open = false;
  } else {
    bar.open = true;
  }
}

void open_crop(PdfViewerApp& app) {
  const auto dialog = documents::open_crop(app);
  // Empty when the document command declined to open the dialog; a crop dialog already open then
  // stays as it is.
  if (!dialog) return;
  const auto pages = static_cast<uint32_t>(app.board->pages.sizes.size());
  // The dialog starts from the crop stored in the document, or the full page when none is stored,
  // with the detected crop beside it.
  app.modals->crop = chrome::open_crop_state(document_actions::stored_crop_or_full(*app.annotations->doc),
                                             dialog->detected, static_cast<uint32_t>(dialog->page), pages);
}

void export_pdf(PdfViewerApp& app) {
  documents::export_pdf(app);
  // The command runs first and leaves a question behind when there is something to ask. With no
  // question no dialog opens here.
  const auto& asked = app.documents->export_state.dialog;
  if (asked) app.modals->pdf_export = chrome::open_pdf_export(asked->audio_notes, asked->masking_tapes);
}

namespace {

// The update states: the first check starts once the first screen is up (its request, and the
// network library it loads, would take the processor from the first page), its answers are taken
// every frame (an update found opens the update window), and a resting state is checked again
// after four hours.
void pump_updates(PdfViewerApp& app, platform::shell::Frame& f) {
  ModalsState& m = *app.modals;
  auto start_check = [&] {
    mr::start_version_check_thread(m.workers, *m.windows.update_sender, m.version_check);
    // The time is noted with each start, since version_check_due measures the rest from it.
    m.last_version_check = f.now();
  };
  // Once the channel exists this gate no longer matters, and the answers are drained in each later
  // frame.
  if (!m.updates && !app.first_screen_up) return;
  if (!m.updates) {
    m.updates = std::make_shared<mr::UpdateChannel>();
    // The handle is copied into the sender, because an answer can arrive from a worker long after
    // this frame has gone.
    const platform::shell::RepaintHandle wake = f.repaint_handle();
    m.windows.update_sender = mr::UpdateChannel::sender(m.updates, [wake] { wake.request_repaint(); });
    start_check();
  }
  if (mr::drain_updates(*m.updates, m.windows.update_status)) {
    m.windows.show_update_window = true;
    f.request_repaint();
  }
  // Asked after the drain, so it judges by the newest status and not by one an answer has just
  // replaced.
  if (mr::version_check_due(m.windows.update_status, m.last_version_check, f.now())) start_check();
  // An idle window may draw nothing for hours. One frame an hour brings it back here, so a check
  // that has come due waits an hour at most.
  f.request_repaint_after(std::chrono::hours(1));
}

// The search workers share the open document's bytes: they are copied once for each document,
// and only once the bar is open.
const mr::PdfBytes& search_bytes(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  const auto& bytes = app.document->pdf_bytes;
  const std::uint64_t of = bytes ? app.documents->generation : 0;
  // The generation tells whether the copy belongs to this document. The second half is for a
  // document whose generation equals the stored number while no copy exists: the number starts at
  // 0, so generation 0 would otherwise pass for copied.
  if (of != m.search_pdf_of || (bytes && !m.search_pdf)) {
    // A worker still searching the previous document holds its own share of the old bytes, so
    // replacing the pointer here does not take them away.
    m.search_pdf = bytes ? std::make_shared<const std::vector<uint8_t>>(*bytes) : nullptr;
    m.search_pdf_of = of;
  }
  return m.search_pdf;
}

void draw_crop(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  chrome::CropPageInfo info;
  const auto& sizes = app.board->pages.sizes;
  info.page_count = static_cast<uint32_t>(sizes.size());
  const std::size_t page = mr::crop_page(m.crop->page, sizes.size());
  // With no pages no index is below the count, and the page size keeps its default.
  if (page < sizes.size()) info.page_size = theme::Vec2{sizes[page].width, sizes[page].height};
  const auto choice = chrome::render_crop_dialog(*m.crop, info, theme::active_theme());
  // No answer yet: the dialog stays open for the next frame.
  if (!choice) return;
  if (const auto* apply = std::get_if<chrome::CropApply>(&*choice)) documents::apply_crop(app, apply->crop);
  // Any answer closes the dialog, while CropApply alone changes the document, and does so before
  // the state goes.
  m.crop.reset();
}

void draw_pdf_export(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  const auto choice = chrome::render_pdf_export_dialog(*m.pdf_export);
  if (!choice) return;
  // Copied before the dialog is emptied, because the decision below still reads its tape settings.
  const chrome::PdfExportDialogState asked = *m.pdf_export;
  m.pdf_export.reset();
  const DocumentsState& d = *app.documents;
  // The decision also weighs whether there are no file dialogs to ask with and whether an earlier
  // QR export is still pending.
  const mr::PdfExportDecision next = mr::decide_pdf_export(*choice, chrome::prints_tape(asked), asked.tape_count,
                                                           d.dialogs == nullptr, d.qr_export.pending.has_value());
  switch (next.next) {
    // The question export_pdf found in the export state is dropped too, so it does not outlive the
    // dialog.
    case mr::PdfExportNext::Nothing: app.documents->export_state.dialog.reset(); break;
    case mr::PdfExportNext::PlainExport: documents::answer_export(app, next.include_masking_tape, false); break;
    case mr::PdfExportNext::QrExport: documents::answer_export(app, next.include_masking_tape, true); break;
    case mr::PdfExportNext::StillPreparingToast: show_toast(*app.board, mr::kStillPreparing); break;
  }
}

// The question asked before a file opens over a room, and the update and About windows.
void draw_router_windows(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  auto& pending = app.os_open->pending_os_open;
  // The path is lent to the router's windows for the draw and fetched back at the end.
  if (pending) m.windows.pending_os_open = std::filesystem::path(*pending);
  mr::RouterServices services;
  services.self_update = &m.installer;
  // Runs before the installer ends the program: the marks and the settings are saved here, as no
  // later frame would do it.
  m.installer.before_exit = [&app] {
    app.autosave_annotations();
    if (app.history) (void)app.history->try_save();
  };
  services.open_file.open_file_path = [&app](const std::filesystem::path& p) {
    if (auto opened = app.open_file_path(p); !opened)
      show_toast(*app.board, "Failed to open " + p.filename().string() + ": " + opened.error());
  };
  services.open_file.mode = [&app] {
    // Whatever is neither a room nor a local document is reported as the dashboard.
    return std::holds_alternative<mode::Room>(app.mode)            ? mr::ModeKind::Room
           : std::holds_alternative<mode::LocalDocument>(app.mode) ? mr::ModeKind::LocalDocument
                                                                   : mr::ModeKind::Dashboard;
  };
  services.open_file.clear_undo = [&app] { app.clear_annotation_undo(); };
  // The question's answer may open the file, which may in turn leave the room.
  pending.reset();
  mr::render_router_windows(m.windows, services);
  // A question left unanswered goes back, so it is asked again next frame. After an answer,
  // `pending` stays as the answer's own work left it.
  if (m.windows.pending_os_open) pending = m.windows.pending_os_open->string();
}

}  // namespace

void render_frame_modals(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  // Without an ImGui frame nothing at all is served, neither the updates nor the search.
  if (!app.modals || !f.imgui()) return;
  ModalsState& m = *app.modals;
  // Set before open_dialogs, which passes it on to the router.
  m.fullscreen = f.fullscreen();
  poll_reading(app, f);
  pump_updates(app, f);
  bar_fixer_frame(app, f);
  mr::SearchBar& bar = m.windows.search;
  if (mr::receive_search(bar)) f.request_repaint();
  if (!std::holds_alternative<mode::Dashboard>(app.mode)) {
    static const mr::PdfBytes kNone;
    // The document's bytes are fetched only for an open bar. The empty `kNone` is static, so both
    // branches are references to the same type and no pointer is copied.
    mr::render_search_bar(bar, f.fullscreen(), f.time(), bar.open ? search_bytes(app) : kNone, m.search_work,
                          m.start_worker);
    // The board brings the current match into view in its next frame.
    if (bar.jump) f.request_repaint();
    // A search in flight or an edit waiting for its rest needs frames of its own.
    if (bar.receiver || bar.edited_at) f.request_repaint_after(std::chrono::milliseconds(50));
  } else if (bar.open) {
    // The dashboard has no document to search, so a bar left open is closed on the way there.
    mr::close_search(bar);
    bar.open = false;
  }
  // The list is fixed before anything is drawn. A dialog opened by one of the steps waits for the
  // next frame, and one closed by an earlier step is still listed, hence the checks on `m.crop`
  // and `m.pdf_export` below.
  m.drawn = mr::steps_to_draw(open_dialogs(app));
  bool router_windows_drawn = false;
  for (const mr::Step step : m.drawn) {
    switch (step) {
      case mr::Step::Crop:
        if (m.crop) draw_crop(app);
        break;
      case mr::Step::PdfExport:
        if (m.pdf_export) draw_pdf_export(app);
        break;
      case mr::Step::MusicXmlExport:
        draw_musicxml(app);
        break;
      case mr::Step::EndOfLessonQuestion:
        draw_recap_prompt(app);
        break;
      case mr::Step::LessonRecap:
        draw_recap(app);
        break;
      case mr::Step::VerdictCard: draw_verdict_card(app); break;
      case mr::Step::BarFixerCard: draw_bar_fixer_card(app); break;
      case mr::Step::CommentsPanel: draw_comments_panel(app, f.fullscreen()); break;
      case mr::Step::OwnerErase: draw_owner_erase(app); break;
      case mr::Step::BarFixerMenu: draw_bar_fixer_menu(app); break;
      case mr::Step::ScoreMap: draw_score_map_windows(app); break;
      case mr::Step::OpenFileQuestion:
      case mr::Step::UpdateWindow:
      case mr::Step::AboutWindow:
        // One call draws the question and both windows, so the first of these three steps does the
        // work and the others are skipped.
        if (!router_windows_drawn) draw_router_windows(app);
        router_windows_drawn = true;
        break;
      default:
        // The lesson, verdict, bar-fixer, merge, blank-page, comments and room windows
        // are drawn by their own modules' steps.
        break;
    }
  }
  // Looked at again after the drawing, so a dialog answered in this frame no longer asks for
  // frames.
  if (any_open(app)) f.request_repaint_after(std::chrono::milliseconds(250));
}

OwnedState<ModalsState> make_state() { return OwnedState<ModalsState>(new ModalsState()); }

// The job belongs to the workers of ModalsState, which are destroyed before the state's other
// members; it may use those members but not outlive them.
void spawn_worker(PdfViewerApp& app, std::function<void()> job) { app.modals->workers.spawn(std::move(job)); }

void set_comments_body(PdfViewerApp& app, std::function<void(float width, bool& open)> body) {
  if (app.modals) app.modals->comments_body = std::move(body);
}

// Besides answering, this raises the update window, so a caller that is refused needs to show
// nothing more.
bool update_pending_shows_window(PdfViewerApp& app) {
  const bool pending = modal_router::blocks_rooms(app.modals->windows.update_status);
  if (pending) app.modals->windows.show_update_window = true;
  return pending;
}

}  // namespace modals

AuditionVerdicts& audition_verdict::state(PdfViewerApp& app) { return app.modals->verdicts; }

ModalsState::ModalsState()
    : musicxml(modals::make_musicxml()),
      hidden_bars(hidden_bars::make_state()),
      bar_fixer(modals::make_bar_fixer()),
      recap(modals::make_recap()) {}
// The state's deleter is made in modals_recap.cpp: none of the state's parts is complete here, so
// its destructor is the only one of them this file may hold.
ModalsState::~ModalsState() = default;
}  // namespace client::app
