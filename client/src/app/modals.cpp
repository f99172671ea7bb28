#include "client/src/app/modals_state.hpp"
#include "client/src/app/bar_fixer_state.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/pages.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/document_actions/musicxml_export.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/recap_modal.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/dialogs_gui.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/chrome/export_gui.hpp"
#include "client/src/modal_router/owner_erase.hpp"
#include "client/src/modal_router/results.hpp"
#include "client/src/modal_router/score_map_step.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/ui/widgets/controls.hpp"
#include "client/src/os_open/os_open_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/corrections/score_pages.hpp"
#include "client/src/toolbox/toolbox.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

namespace client::app {

struct RecapWindows {
  std::optional<::client::rooms::recap::RecapRoom> room;
  ::client::rooms::recap::RecapLayout buttons;
};

namespace modals {

namespace mr = modal_router;

modal_router::OpenDialogs open_dialogs(const PdfViewerApp& app) {
  mr::OpenDialogs d;
  const ModalsState& m = *app.modals;
  d.crop = m.crop.has_value();
  d.pdf_export = m.pdf_export.has_value();
  d.musicxml_export = m.musicxml->has_value();
  d.pending_os_open = app.os_open->pending_os_open.has_value();
  d.update = m.windows.show_update_window;
  d.about = m.windows.show_about_window;
  d.comments_panel = m.comments_panel;
  d.fullscreen = m.fullscreen;
  d.bar_fixer_tool = app.chrome && app.chrome->current_tool == tools::ToolType::BarFixer;
  d.bar_fixer_menu = m.bar_fixer->menu.has_value();
  d.verdict_card = m.verdict_card.has_value();
  if (app.board && app.board->tools)
    d.owner_erase = !app.board->tools->owner_erase.pending.empty() || app.board->tools->owner_erase.open;
  if (app.adding_pages) {
    d.merge = app.adding_pages->merge.has_value();
    d.blank = app.adding_pages->blank.has_value();
  }
  if (app.rooms && app.rooms->students) {
    d.recap_close_prompt = app.rooms->students->recap_prompt;
    d.lesson_recap = app.rooms->students->recap.has_value();
  }
  return d;
}

bool any_open(const PdfViewerApp& app) {
  const mr::OpenDialogs d = open_dialogs(app);
  return d.crop || d.pdf_export || d.musicxml_export || d.pending_os_open || d.update || d.about ||
         d.recap_close_prompt || d.lesson_recap || (app.board && app.board->tools && app.board->tools->owner_erase.open);
}

void toggle_search(PdfViewerApp& app) {
  mr::SearchBar& bar = app.modals->windows.search;
  if (bar.open) {
    mr::close_search(bar);
    bar.open = false;
  } else {
    bar.open = true;
  }
}

void open_crop(PdfViewerApp& app) {
  const auto dialog = documents::open_crop(app);
  if (!dialog) return;
  const auto pages = static_cast<uint32_t>(app.board->pages.sizes.size());
  app.modals->crop = chrome::open_crop_state(document_actions::stored_crop_or_full(*app.annotations->doc),
                                             dialog->detected, static_cast<uint32_t>(dialog->page), pages);
}

void export_pdf(PdfViewerApp& app) {
  documents::export_pdf(app);
  const auto& asked = app.documents->export_state.dialog;
  if (asked) app.modals->pdf_export = chrome::open_pdf_export(asked->audio_notes, asked->masking_tapes);
}

namespace {

namespace da = document_actions;
namespace mx = document_actions::mx;

// The dialog's own model and the score reader's request name the same choices apart.
chrome::ExportFormat to_dialog(mx::ExportFormat f) {
  switch (f) {
    case mx::ExportFormat::MusicXml: return chrome::ExportFormat::MusicXml;
    case mx::ExportFormat::Midi: return chrome::ExportFormat::Midi;
    case mx::ExportFormat::Mxl: break;
  }
  return chrome::ExportFormat::Mxl;
}
mx::ExportFormat to_reader(chrome::ExportFormat f) {
  switch (f) {
    case chrome::ExportFormat::MusicXml: return mx::ExportFormat::MusicXml;
    case chrome::ExportFormat::Midi: return mx::ExportFormat::Midi;
    case chrome::ExportFormat::Mxl: break;
  }
  return mx::ExportFormat::Mxl;
}

chrome::ExportRequest to_dialog(const mx::DialogRequest& r) {
  chrome::ExportRequest out;
  out.format = to_dialog(r.format);
  out.split_movements = r.split_movements;
  out.source = r.source_layer == mx::ExportSourceLayer::RawEngine ? 1 : 0;
  out.pages = r.pages_text;
  out.precision_percent = r.precision_percent;
  out.mode = static_cast<std::uint8_t>(r.mode);
  if (r.movement) out.movement_index = static_cast<std::uint32_t>(*r.movement);
  out.movement_name = r.movement_name;
  out.tempo_bpm = r.tempo_bpm;
  return out;
}

mx::DialogRequest to_reader(const chrome::ExportRequest& r) {
  mx::DialogRequest out;
  out.format = to_reader(r.format);
  out.split_movements = r.split_movements;
  out.source_layer = r.source == 1 ? mx::ExportSourceLayer::RawEngine : mx::ExportSourceLayer::WithManualEdits;
  out.pages_text = r.pages;
  out.precision_percent = r.precision_percent;
  out.mode = r.mode == 2   ? mx::ExportMode::FeelLucky
             : r.mode == 1 ? mx::ExportMode::FlagAndAnnotate
                           : mx::ExportMode::StrictReject;
  if (r.movement_index) out.movement = *r.movement_index;
  out.movement_name = r.movement_name;
  out.tempo_bpm = r.tempo_bpm;
  return out;
}

std::vector<chrome::LeftOutBar> to_dialog(const std::vector<mx::LeftOutBar>& rows) {
  std::vector<chrome::LeftOutBar> out;
  for (const auto& r : rows)
    out.push_back({static_cast<std::uint32_t>(r.number), static_cast<std::uint32_t>(r.page), r.text});
  return out;
}

chrome::ExportView to_dialog(const mx::DialogView& v) {
  chrome::ExportView out;
  out.scanned = v.scanned;
  out.can_export = v.can_export;
  out.offers_split = v.can_split_movements;
  out.precision_applies = v.precision_applies;
  out.movement_names = v.movements;
  out.button_label = v.export_label.empty() ? std::string("Export") : v.export_label;
  out.summary = v.summary;
  out.page_error = v.pages_error;
  out.warning = v.warning;
  out.left_out = to_dialog(v.left_out);
  out.flagged = to_dialog(v.flagged);
  out.bars_written = static_cast<std::uint32_t>(v.qualifying);
  out.bars_total = static_cast<std::uint32_t>(v.bars);
  return out;
}

corrections::FixerHost fixer_host(PdfViewerApp& app);
void look_at(PdfViewerApp& app, const std::optional<corrections::BarRef>& bar);

// Reads the score from its bytes with the overrides the settings keep for it; a file the reader
// cannot load gives a reading without pages.
da::ScoreReading read_score_bytes(const std::vector<std::uint8_t>& bytes,
                                  const std::map<std::string, std::string>& kept_by_score) {
  auto kept = kept_by_score.find(corrections::score_key(bytes));
  auto read = corrections::read_score(bytes, kept == kept_by_score.end() ? corrections::KeptOverrides{}
                                                                         : corrections::KeptOverrides::from_json(kept->second));
  da::ScoreReading r;
  r.pages = std::move(read.pages);
  r.fingerprint = std::move(read.fingerprint);
  return r;
}

// Starts reading the score in view unless it is read or being read.
void start_reading(PdfViewerApp& app) {
  const auto& bytes = app.document->pdf_bytes;
  if (!bytes) return;
  ScoreReadingCache& r = app.modals->reading;
  const std::uint64_t of = app.documents->generation;
  if ((r.pages && r.of == of) || (r.job->valid() && r.job_of == of)) return;
  *r.job = std::async(std::launch::async, [copy = *bytes, kept = app.history->config.score_overrides] {
    return read_score_bytes(copy, kept);
  });
  r.job_of = of;
}

void open_musicxml_dialog(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  std::optional<da::ScoreReading> reading;
  if (m.reading.pages && m.reading.of == app.documents->generation) {
    reading.emplace();
    reading->pages = m.reading.pages;
    reading->fingerprint = m.reading.fingerprint;
    // The bars the user confirmed in the bar fixer go into the export as they are.
    const auto& keys = app.history->config.audition_confirmed_bars;
    reading->edits.confirmed = mx::confirmed_bars(*reading->pages, *reading->fingerprint, "",
                                                  std::vector<std::string>(keys.begin(), keys.end()));
  }
  const mx::ExportFormat stored = app.history->config.export_format;
  documents::with_session(app, [&](da::DocumentSession& s, da::DocumentWorld&) {
    da::request_export_musicxml(s, *m.musicxml, reading, stored);
  });
  if (!*m.musicxml) return;
  m.musicxml_view.request = to_dialog((*m.musicxml)->request);
  m.musicxml_view.view = to_dialog((*m.musicxml)->session->view((*m.musicxml)->request));
}

// The reading's worker: started for the document in view, taken when done.
void poll_reading(PdfViewerApp& app, platform::shell::Frame& f) {
  ScoreReadingCache& r = app.modals->reading;
  if (!r.job->valid()) return;
  if (r.job->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    f.request_repaint_after(std::chrono::milliseconds(100));
    return;
  }
  da::ScoreReading done = r.job->get();
  if (r.job_of != app.documents->generation) return;
  r.pages = std::move(done.pages);
  r.fingerprint = std::move(done.fingerprint);
  r.of = r.job_of;
  if (r.open_when_read) {
    r.open_when_read = false;
    open_musicxml_dialog(app);
  }
  f.request_repaint();
}

bool take_up_left_out_bar(PdfViewerApp& app, const chrome::LeftOutBar& row) {
  const corrections::FixerHost host = fixer_host(app);
  if (!host.pages) return false;
  const std::uint64_t page = row.page > 0 ? row.page - 1 : 0;
  for (const corrections::BarRef& b : corrections::numbered_bars(*host.pages)) {
    if (b.bar_number != row.bar || b.page != page) continue;
    BarFixerState& bf = *app.modals->bar_fixer;
    app.chrome->current_tool = tools::ToolType::BarFixer;
    bf.session = corrections::Session{};
    bf.session.current = b;
    bf.taken_up = true;
    look_at(app, b);
    app.board->canvas.current_page = static_cast<std::size_t>(page);
    app.modals->musicxml->reset();
    return true;
  }
  return false;
}

void draw_musicxml(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  auto session = (*m.musicxml)->session;
  const auto choice = chrome::render_musicxml_export_dialog(
      m.musicxml_view, [&session](const chrome::ExportRequest& r) { return to_dialog(session->view(to_reader(r))); },
      &m.musicxml_buttons);
  (*m.musicxml)->request = to_reader(m.musicxml_view.request);
  if (!choice) return;
  if (std::holds_alternative<chrome::MusicXmlCancel>(*choice)) {
    m.musicxml->reset();
    return;
  }
  if (const auto* fix = std::get_if<chrome::MusicXmlFixBar>(&*choice)) {
    // The bar fixer opens on the left-out bar, on its page; the dialog stays as it is when the
    // bar is not in the reading.
    if (!take_up_left_out_bar(app, fix->row))
      show_toast(*app.board, fmt::format("Bar {} is not in the reading.", fix->row.bar));
    return;
  }
  if (!m.musicxml_view.view.can_export) return;
  mx::ExportFormat stored = app.history->config.export_format;
  documents::with_session(app, [&](da::DocumentSession& s, da::DocumentWorld& world) {
    (void)da::save_musicxml_export(s, world, *m.musicxml, stored);
  });
  // A format used for the first time is remembered; the same one again writes no settings.
  if (stored != app.history->config.export_format) {
    app.history->config.export_format = stored;
    app.history->save();
  }
}

// The update states: the first check starts with the first frame, its answers are taken every
// frame (an update found opens the update window), and a resting state is checked again after
// four hours.
void pump_updates(PdfViewerApp& app, platform::shell::Frame& f) {
  ModalsState& m = *app.modals;
  auto start_check = [&] {
    mr::start_version_check_thread(m.workers, *m.windows.update_sender, m.version_check);
    m.last_version_check = f.now();
  };
  if (!m.updates) {
    m.updates = std::make_shared<mr::UpdateChannel>();
    const platform::shell::RepaintHandle wake = f.repaint_handle();
    m.windows.update_sender = mr::UpdateChannel::sender(m.updates, [wake] { wake.request_repaint(); });
    start_check();
  }
  if (mr::drain_updates(*m.updates, m.windows.update_status)) {
    m.windows.show_update_window = true;
    f.request_repaint();
  }
  if (mr::version_check_due(m.windows.update_status, m.last_version_check, f.now())) start_check();
  f.request_repaint_after(std::chrono::hours(1));
}

namespace rc = ::client::rooms::recap;
namespace fs = std::filesystem;

::client::rooms::Repaint repaint_of(const PdfViewerApp& app) {
  const platform::shell::RepaintHandle wake = app.repaint;
  return [wake] {
    if (wake) wake.request_repaint();
  };
}

// What the recap's answers do outside it: toasts, the clipboard, the save dialog (the queued
// path in a run without one), leaving the room.
rc::RecapEffects recap_effects(PdfViewerApp& app) {
  rc::RecapEffects fx;
  fx.toast = [&app](std::string text) { show_toast(*app.board, text); };
  fx.copy_text = [](std::string text) { ImGui::SetClipboardText(text.c_str()); };
  fx.save_path = [&app](std::string suggested) -> std::optional<fs::path> {
    DocumentsState& d = *app.documents;
    if (!d.dialogs) {
      auto path = std::move(d.session.queued_save_path);
      d.session.queued_save_path.reset();
      return path;
    }
    return d.dialogs->save_file("Save the recap as PDF", "PDF", {"pdf"}, suggested);
  };
  fx.leave_room = [&app] { app.leave_room(); };
  return fx;
}

// The snapshot: the annotated PDF with every mark, written to the file the recap asks for.
rc::SnapshotWriter recap_snapshot(PdfViewerApp& app) {
  return [&app](const fs::path& file) -> base::Result<void> {
    if (!app.document->pdf_bytes) return base::err(std::string(rc::kNoScore));
    base::Result<void> wrote = base::err(std::string(rc::kNoScore));
    documents::with_session(app, [&](da::DocumentSession& s, da::DocumentWorld& world) {
      if (!s.pdf_bytes) return;
      wrote = da::write_annotated_pdf(world, *s.pdf_bytes, da::export_annotations(s, true), file, {}, 1.0f);
    });
    return wrote;
  };
}

void draw_recap_prompt(PdfViewerApp& app) {
  ::client::rooms::StudentController& c = *app.rooms->students;
  const auto answer = rc::render_close_prompt(&app.modals->recap->buttons);
  if (!answer) return;
  c.recap_prompt = false;
  if (*answer == rc::PromptChoice::JustLeave) {
    app.leave_room();
  } else if (app.modals->recap->room) {
    rc::open_lesson_recap(c, *app.modals->recap->room, true, repaint_of(app));
  }
}

void draw_recap(PdfViewerApp& app) {
  ::client::rooms::StudentController& c = *app.rooms->students;
  const rc::RecapEffects fx = recap_effects(app);
  if (!rc::before_dialog(c, fx) || !c.recap) return;
  const rc::RecapRoom room = app.modals->recap->room.value_or(rc::RecapRoom{});
  const std::vector<::client::rooms::RosterStudent> roster =
      c.roster.students.value_or(std::vector<::client::rooms::RosterStudent>{});
  const std::string text = rc::recap_content(c, room).format_plain_text();
  const rc::RecapAction action = rc::render(*c.recap, roster, text, &app.modals->recap->buttons);
  if (action.kind == rc::RecapAction::Kind::None) return;
  rc::apply_action(c, room, action, app.document->pdf_bytes.has_value(), recap_snapshot(app), fx, repaint_of(app));
}

// The bar fixer over the reading of the score in view, the stored fixes and the settings'
// confirmations.
corrections::FixerHost fixer_host(PdfViewerApp& app) {
  corrections::FixerHost host;
  const ScoreReadingCache& r = app.modals->reading;
  if (r.pages && r.of == app.documents->generation) {
    host.pages = r.pages.get();
    host.fingerprint = r.fingerprint ? r.fingerprint->hash : std::string();
  }
  host.confirmed_bars = &app.history->config.audition_confirmed_bars;
  if (app.annotations->doc)
    for (const auto& [id, patch] : sidecar::from_doc(*app.annotations->doc).score_patches)
      host.patches.push_back(patch);
  return host;
}

void look_at(PdfViewerApp& app, const std::optional<corrections::BarRef>& bar) {
  if (!bar) return;
  app.modals->bar_fixer->placement.requested = true;
  app.board->canvas.scroll_request = static_cast<std::size_t>(bar->page);
}

// The audition's tempo: the audition tempo at the audition speed, at least 1 beat a minute.
std::uint16_t audition_tempo(const PdfViewerApp& app) {
  const auto& c = app.history->config;
  const float bpm = static_cast<float>(c.audition_bpm) * toolbox::clamp_speed(c.audition_speed);
  return static_cast<std::uint16_t>(std::clamp(std::lround(bpm), 1L, 65535L));
}

float passage_secs(const BarFixerState& bf) {
  return static_cast<float>(bf.passage_whole * 240.0 / std::max(1.0f, bf.started_bpm));
}

// Stops the audition; where it was and how long it lasts stay for the card.
void stop_audition(BarFixerState& bf) {
  if (bf.player) {
    bf.length_secs = passage_secs(bf);
    bf.position_secs = std::clamp(bf.player->elapsed_secs(), 0.0f, bf.length_secs);
  }
  bf.player.reset();
  bf.playing_bar.reset();
}

bool is_playing(const BarFixerState& bf) { return bf.player && bf.playing_bar && !bf.player->is_finished(); }

bool start_audition(PdfViewerApp& app, std::uint64_t bar_number) {
  BarFixerState& bf = *app.modals->bar_fixer;
  const corrections::FixerHost host = fixer_host(app);
  if (!host.pages) {
    start_reading(app);
    show_toast(*app.board, "The score is still being read.");
    return false;
  }
  auto notes = corrections::bar_notes(*host.pages, bar_number);
  if (notes.empty()) {
    bf.session.message = corrections::kNothingToHear;
    show_toast(*app.board, corrections::kNothingToHear);
    return false;
  }
  stop_audition(bf);
  const std::uint16_t bpm = audition_tempo(app);
  const double whole = corrections::whole_notes_of(notes);
  const float secs = static_cast<float>(whole * 240.0 / bpm);
  auto started = audio::ScorePlayer::start_at(app.headless_audio ? 1 : 0, std::move(notes), bpm, 0, secs, 0.0f);
  if (!started) {
    show_toast(*app.board, "\u26A0\uFE0F " + started.error());
    return false;
  }
  bf.player = std::move(*started);
  bf.playing_bar = bar_number;
  bf.passage_whole = whole;
  bf.started_bpm = bpm;
  if (bf.session.message == corrections::kNothingToHear) bf.session.message.reset();
  return true;
}

void toggle_audition(PdfViewerApp& app) {
  BarFixerState& bf = *app.modals->bar_fixer;
  if (is_playing(bf)) {
    stop_audition(bf);
    return;
  }
  if (bf.session.current) (void)start_audition(app, bf.session.current->bar_number);
}

// The score may be changed: not while the room lets this user only view it.
bool may_edit(const PdfViewerApp& app) {
  return !(std::holds_alternative<mode::Room>(app.mode) && app.room && app.room->link->read_only);
}

bool remove_fix(PdfViewerApp& app, std::string_view id) {
  if (!may_edit(app) || !app.annotations->doc) return false;
  if (!corrections::remove_fix(*app.annotations->doc, id)) return false;
  if (app.board->frame) app.board->frame->document_changed = true;
  return true;
}

// A bar taken up: its audition starts from nothing.
void take_up(BarFixerState& bf) {
  stop_audition(bf);
  bf.position_secs = 0;
  bf.length_secs = 0;
}

corrections::CardView card_view(PdfViewerApp& app, const corrections::FixerHost& host) {
  BarFixerState& bf = *app.modals->bar_fixer;
  corrections::Session& s = bf.session;
  corrections::CardView v;
  v.scan_status = s.scan_status;
  v.confirm_state = s.confirm_state(host);
  v.original = s.original;
  if (s.current && host.pages) {
    v.bar_number = s.current->bar_number;
    v.page = s.current->page + 1;
    const auto& m = (*host.pages)[s.current->page].measures[s.current->measure];
    if (v.confirm_state != corrections::kConfirmed) {
      if (const auto* e = std::get_if<score_reader::notation::Err>(&m.music))
        v.failure_name = std::string(mr::reading_failure_name(static_cast<int>(e->reason)));
      if (m.partial) v.partly_read = "Partly read: padded with rests to fill the bar";
    }
    for (const auto& p : host.patches)
      if (p.bar_number == s.current->bar_number && !p.is_companion()) v.fixes.push_back(p);
  }
  v.compare_label = s.compare_label(host);
  if (!v.compare_label) s.original = false;
  v.by_eye = s.is_by_eye(host);
  if (const std::size_t same = s.same_issue_count(host); same != 0)
    v.same_issue_label = corrections::same_issue_label(same);
  v.also_same_issue = s.current && s.also_same_issue_bar == s.current->bar_number;
  if (auto at = mr::place_card(bf.placement, app.board->canvas.scroll_request.has_value(), bf.bar_rect))
    v.rect = theme::Rect{{at->x0, at->y0}, {at->x1, at->y1}};
  // Silent: nothing read in the bar, nothing added to it, nothing being tried.
  if (s.current && host.pages) {
    const auto& m = (*host.pages)[s.current->page].measures[s.current->measure];
    const bool added = std::any_of(v.fixes.begin(), v.fixes.end(), [](const auto& p) {
      return std::holds_alternative<shared::score_patch::InsertNote>(p.operation);
    });
    v.silent = !score_reader::notation::reading_of(m.music) && (!m.partial || m.partial->notes.empty()) &&
               m.by_eye.empty() && !added && s.in_force.empty();
  }
  v.playing = is_playing(bf);
  const float length = passage_secs(bf);
  if (v.playing && length > 0) {
    v.length_secs = length;
    v.position_secs = std::clamp(bf.player->elapsed_secs(), 0.0f, length);
  } else {
    v.length_secs = bf.length_secs;
    v.position_secs = bf.position_secs;
  }
  v.speed = toolbox::clamp_speed(app.history->config.audition_speed);
  v.solfege = app.history->config.audition_note_format == shared::note_name::NoteNameFormat::Solfege;
  v.mode = bf.mode;
  v.compare = bf.compare;
  v.hint = bf.hint;
  v.message = s.message;
  return v;
}

// The verdict card of an auditioned bar, beside the point it was opened from, over the windows.
// It goes when the passage it belongs to no longer has its bar.
void draw_verdict_card(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  mr::VerdictCard& card = *m.verdict_card;
  const mr::VerdictCardHooks& hooks = m.verdict;
  if (!hooks.passage_has_bar || !hooks.passage_has_bar(card.bar_a, card.bar_b)) {
    m.verdict_card.reset();
    m.verdict_rect.reset();
    return;
  }
  auto& config = app.history->config;
  const mr::CardAnchor at = mr::verdict_card_anchor(card.x, card.y, ImGui::GetIO().DisplaySize.y);
  ImGui::SetNextWindowPos(ImVec2(at.x, at.y), ImGuiCond_Always, ImVec2(0, at.pivot_y));
  // In the theme's modal frame, 16 points in from the sides and 14 from top and bottom.
  const theme::WindowFrame frame = theme::modal_frame_for(config.theme);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16, 14));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, frame.rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, frame.outline.width);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, theme::to_toolkit(frame.fill));
  ImGui::PushStyleColor(ImGuiCol_Border, theme::to_toolkit(frame.outline.color));
  ImGui::Begin("##verdict_card", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(3);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  const std::string label = hooks.bar_label ? hooks.bar_label(card.bar_a, card.bar_b) : std::string();
  mr::VerdictCardAnswer answer{false, false, card.picture, std::nullopt, card.note};
  if (hooks.body) answer = hooks.body(label, card, config.audition_verdict_picture);
  // A new window's first frame only measures it (hidden, where it would first go).
  if (!ImGui::GetCurrentWindow()->Hidden) {
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    m.verdict_rect = mr::ScreenRect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  }
  ImGui::End();
  const mr::VerdictCardEffect e = mr::apply_verdict_answer(card, answer, config.audition_verdict_picture);
  if (e.close) {
    m.verdict_card.reset();
    m.verdict_rect.reset();
    return;
  }
  if (e.save_picture) {
    config.audition_verdict_picture = *e.save_picture;
    app.history->save();
  }
  if (e.send && hooks.send) hooks.send(card);
}

void draw_bar_fixer_card(PdfViewerApp& app) {
  BarFixerState& bf = *app.modals->bar_fixer;
  corrections::Session& s = bf.session;
  corrections::FixerHost host = fixer_host(app);
  if (!host.pages) start_reading(app);
  s.scan_status = host.pages ? corrections::scan_status(*host.pages) : std::uint8_t{255};
  // Chosen as a tool, the fixer takes up the first bar in doubt once the reading is there.
  if (!bf.taken_up && host.pages) {
    bf.taken_up = true;
    if (!s.current) look_at(app, s.step_problem(host, true));
  }
  const corrections::CardView view = card_view(app, host);
  const corrections::CardRequests asked =
      bf.card_body ? bf.card_body(view, &bf.card_buttons) : corrections::render_card(view, &bf.card_buttons);
  bool settings_changed = false;
  auto& config = app.history->config;
  const corrections::FixerEditing& edit = bf.editing;
  if (asked.choose && edit.choose) edit.choose(*asked.choose);
  if (asked.step && edit.step) edit.step(*asked.step);
  if (asked.set_length && edit.set_length) edit.set_length();
  if (asked.set_pitch && edit.set_pitch) edit.set_pitch(*asked.set_pitch);
  if (asked.apply && edit.apply) (void)edit.apply();
  if (asked.speed) {
    const float speed = toolbox::clamp_speed(*asked.speed);
    if (speed != config.audition_speed) {
      config.audition_speed = speed;
      settings_changed = true;
    }
    // The audition restarts at the new speed when it was playing.
    const bool was_playing = is_playing(bf);
    stop_audition(bf);
    if (was_playing) toggle_audition(app);
  }
  if (asked.pick_value && edit.pick_value) edit.pick_value();
  if (asked.pick_rest && edit.pick_rest) edit.pick_rest();
  if (asked.pick_slur && edit.pick_slur) edit.pick_slur();
  if (asked.flip_slur && edit.flip_slur) edit.flip_slur();
  if (asked.toggle_dotted && edit.toggle_dotted) edit.toggle_dotted();
  if (asked.toggle_note_names) {
    using shared::note_name::NoteNameFormat;
    config.audition_note_format = config.audition_note_format == NoteNameFormat::Solfege ? NoteNameFormat::Scientific
                                                                                          : NoteNameFormat::Solfege;
    settings_changed = true;
  }
  if (asked.toggle_audition) toggle_audition(app);
  if (asked.play_note && edit.play_note) edit.play_note();
  if (asked.remove) (void)remove_fix(app, *asked.remove);
  if (asked.set_original) s.set_original(*asked.set_original);
  if (asked.also_same_issue) s.set_also_same_issue(*asked.also_same_issue);
  if (asked.confirm) settings_changed |= s.confirm(host);
  if (asked.unconfirm) settings_changed |= s.unconfirm(host);
  if (asked.next_problem || asked.previous_problem) {
    const auto was = s.current;
    look_at(app, s.step_problem(host, asked.next_problem));
    if (s.current != was) take_up(bf);
  }
  if (asked.confirm_note && edit.confirm_note) edit.confirm_note();
  if (asked.unconfirm_note && edit.unconfirm_note) edit.unconfirm_note();
  if (asked.mode) bf.mode = *asked.mode;
  if (asked.compare) {
    bf.compare = *asked.compare;
    if (!bf.compare && bf.mode != 0) bf.mode = 0;
  }
  if (asked.second_card) bf.second_card = *asked.second_card;
  if (asked.name_asked && edit.name_asked) edit.name_asked(*asked.name_asked);
  if (asked.text) bf.text = *asked.text;
  if (asked.dismiss_hint) bf.hint = false;
  if (asked.mark_font && edit.mark_font) {
    const std::string said = edit.mark_font(asked.mark_font->first, asked.mark_font->second);
    if (!said.empty()) show_toast(*app.board, said);
  }
  // No change of the score's systems is kept per page, so there is never one to undo.
  if (asked.undo_system) show_toast(*app.board, "No system change on this page to undo.");
  if (settings_changed) app.history->save();
  if (asked.finish) {
    // A draft fix waiting is applied, or dropped when the document may not be changed (the
    // rehearsal timeline holds it in the past); a refusal keeps the fixer open on it.
    if (edit.has_draft && edit.has_draft()) {
      if (ticks::timeline_locked(app)) {
        if (edit.drop_draft) edit.drop_draft();
      } else if (edit.apply && !edit.apply()) {
        return;
      }
    }
    // Nothing tried is kept: a fix in force is applied only through the card's editing.
    s.clear_fixes();
    stop_audition(bf);
    bf.taken_up = false;
    app.chrome->current_tool = bf.return_to_audition ? tools::ToolType::PassageAudition : tools::ToolType::None;
    // Another frame at once: the audition taken up again brings its selection back.
    if (bf.return_to_audition) app.repaint.request_repaint();
    bf.return_to_audition = false;
  }
}

// The bar of the reading under a page point: the measure of that page whose left and right edges
// hold the point, on the staff nearest it.
std::optional<corrections::BarRef> bar_at(const corrections::FixerHost& host, std::size_t page, float x, float y) {
  if (!host.pages || page >= host.pages->size()) return std::nullopt;
  const auto& notation = (*host.pages)[page];
  const float px = x * notation.size_pts.first, py = y * notation.size_pts.second;
  std::optional<corrections::BarRef> best;
  float best_distance = 0;
  for (const corrections::BarRef& b : corrections::numbered_bars(*host.pages)) {
    if (b.page != page) continue;
    const auto& m = notation.measures[b.measure];
    if (px < m.x0 || px > m.x1) continue;
    float distance = 0;
    if (m.staff < notation.staves.size()) {
      const auto& staff = notation.staves[m.staff];
      const float middle = (staff.top + staff.bottom) / 2;
      distance = std::abs(py - middle);
    }
    if (!best || distance < best_distance) {
      best = b;
      best_distance = distance;
    }
  }
  return best;
}

void draw_bar_fixer_menu(PdfViewerApp& app) {
  BarFixerState& bf = *app.modals->bar_fixer;
  const BarFixerState::Menu at = *bf.menu;
  bf.menu_drawn = corrections::render_bar_fixer_menu(at.at);
  const auto& item = bf.menu_drawn.item;
  if (!item) {
    // A click outside the menu (grown by 2 points) closes it.
    const ImGuiIO& io = ImGui::GetIO();
    for (int b = 0; b < 3; ++b) {
      if (!ImGui::IsMouseClicked(b)) continue;
      const ImVec2 p = io.MouseClickedPos[b];
      const theme::Rect& r = bf.menu_drawn.rect;
      if (p.x < r.min.x - 2 || p.x > r.max.x + 2 || p.y < r.min.y - 2 || p.y > r.max.y + 2) bf.menu.reset();
    }
    return;
  }
  bf.menu.reset();
  const corrections::FixerHost host = fixer_host(app);
  if (*item == corrections::BarMenuItem::PlayBar) {
    if (auto bar = bar_at(host, at.page, at.x, at.y)) (void)start_audition(app, bar->bar_number);
    return;
  }
  if (app.chrome->current_tool != tools::ToolType::BarFixer) {
    bf.return_to_audition = app.chrome->current_tool == tools::ToolType::PassageAudition;
    app.chrome->current_tool = tools::ToolType::BarFixer;
    bf.session = corrections::Session{};
    bf.hint = true;
    bf.compare = false;
    bf.second_card = false;
    stop_audition(bf);
  }
  bf.mode = *item == corrections::BarMenuItem::FixThisBar   ? 0
            : *item == corrections::BarMenuItem::WhatIsThis ? 1
                                                            : 3;
  bf.text.clear();
  bf.session.message.reset();
  bf.taken_up = true;
  if (*item == corrections::BarMenuItem::Lines) return;
  if (auto bar = bar_at(host, at.page, at.x, at.y)) {
    if (bf.session.current != bar) take_up(bf);
    bf.session.current = bar;
    bf.session.clear_fixes();
    bf.placement.requested = true;
  }
}

// The score's comments, page by page, with their authors; a close button clears `open`.
void default_comments_body(PdfViewerApp& app, float width, bool& open) {
  const theme::Tokens tk = theme::tokens();
  theme::label({"Comments", 15, tk.text});
  ImGui::SameLine(std::max(width - 60, 0.0f));
  if (theme::secondary_compact("Close").clicked) open = false;
  std::vector<model::CommentData> comments;
  if (app.annotations->doc)
    for (const auto& [id, c] : sidecar::from_doc(*app.annotations->doc).comments) comments.push_back(c);
  std::stable_sort(comments.begin(), comments.end(), [](const auto& a, const auto& b) {
    return a.page_index < b.page_index || (a.page_index == b.page_index && a.pos[1] < b.pos[1]);
  });
  if (comments.empty()) theme::label({"No comments on this score yet.", 12, tk.text_muted}, width);
  for (const auto& c : comments) {
    theme::label(
        {fmt::format("Page {} \u00B7 {}", c.page_index + 1, c.author.empty() ? "You" : c.author), 11, tk.text_muted});
    theme::label({c.text, 13, tk.text}, width);
    // "Show" takes the board to the comment, whose spot then pulses.
    if (theme::secondary_compact(fmt::format("Show##{}", c.id)).clicked)
      overlays::jump_to_comment(app, c.page_index, c.pos[0], c.pos[1]);
    ImGui::Dummy({0, 6});
  }
}

// A side window at the top right, without shield: the board stays usable beside it. Hidden in
// full screen, with its switch kept.
void draw_comments_panel(PdfViewerApp& app, bool fullscreen) {
  ModalsState& m = *app.modals;
  if (fullscreen) return;
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float width = mr::comments_panel_width(display.x, frame.margin_left, frame.margin_right, frame.outline.width);
  ImGui::SetNextWindowPos({display.x - 20, 50}, ImGuiCond_Always, {1, 0});
  ImGui::SetNextWindowSize({width + frame.margin_left + frame.margin_right, 0});
  ImGui::Begin("Comments Panel", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  bool open = true;
  if (m.comments_body)
    m.comments_body(width, open);
  else
    default_comments_body(app, width, open);
  ImGui::End();
  m.comments_panel = open;
}

// The search workers share the open document's bytes: they are copied once for each document,
// and only once the bar is open.
const mr::PdfBytes& search_bytes(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  const auto& bytes = app.document->pdf_bytes;
  const std::uint64_t of = bytes ? app.documents->generation : 0;
  if (of != m.search_pdf_of || (bytes && !m.search_pdf)) {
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
  if (page < sizes.size()) info.page_size = theme::Vec2{sizes[page].width, sizes[page].height};
  const auto choice = chrome::render_crop_dialog(*m.crop, info, theme::active_theme());
  if (!choice) return;
  if (const auto* apply = std::get_if<chrome::CropApply>(&*choice)) documents::apply_crop(app, apply->crop);
  m.crop.reset();
}

void draw_pdf_export(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  const auto choice = chrome::render_pdf_export_dialog(*m.pdf_export);
  if (!choice) return;
  const chrome::PdfExportDialogState asked = *m.pdf_export;
  m.pdf_export.reset();
  const DocumentsState& d = *app.documents;
  const mr::PdfExportDecision next = mr::decide_pdf_export(*choice, chrome::prints_tape(asked), asked.tape_count,
                                                           d.dialogs == nullptr, d.qr_export.pending.has_value());
  switch (next.next) {
    case mr::PdfExportNext::Nothing: app.documents->export_state.dialog.reset(); break;
    case mr::PdfExportNext::PlainExport: documents::answer_export(app, next.include_masking_tape, false); break;
    case mr::PdfExportNext::QrExport: documents::answer_export(app, next.include_masking_tape, true); break;
    case mr::PdfExportNext::StillPreparingToast: show_toast(*app.board, mr::kStillPreparing); break;
  }
}

// The question before erasing other people's marks: raised once the eraser's press is over (no
// pointer button down), Escape or "Cancel" forgets the marks, "Erase" removes those still there
// in one transaction. The room hears of it through the frame's own sending of the document's
// changes since it last sent, so only what changed goes out, and nothing when nothing was removed.
void draw_owner_erase(PdfViewerApp& app) {
  tools::OwnerErase& q = app.board->tools->owner_erase;
  if (!q.open) {
    if (q.pending.empty() || ImGui::IsAnyMouseDown()) return;
    q.open = true;
    q.ticked = false;
  }
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    tools::cancel_owner_erase(q);
    return;
  }
  const mr::OwnerEraseAnswer answer = mr::render_owner_erase(q.title(), q.ticked, &app.modals->erase_buttons);
  if (answer == mr::OwnerEraseAnswer::None) return;
  if (answer == mr::OwnerEraseAnswer::Cancel) {
    tools::cancel_owner_erase(q);
    return;
  }
  const auto* room = std::get_if<mode::Room>(&app.mode);
  (void)mr::mute_erase_question(app.history->config.erase_warning_muted_rooms,
                                room ? mr::ModeKind::Room : mr::ModeKind::LocalDocument, room ? room->code : "",
                                q.ticked);
  app.history->save();
  q.ticked = false;  // the muting is done above, with the settings
  if (!app.annotations->doc) {
    tools::cancel_owner_erase(q);
    return;
  }
  BoardTools& t = *app.board->tools;
  tools::EraseTarget target{*app.annotations->doc, *t.written};
  target.cache = t.hits.get();
  target.forget_erased = [&t](const tools::SelectedItem& gone) {
    if (t.selection && t.selection->id == gone.id) t.selection.reset();
  };
  target.comments_changed = [&app] { rooms::cache_current_room_comments(app); };
  const std::size_t removed = tools::confirm_owner_erase(q, target, {});
  if (removed > 0 && app.board->frame) app.board->frame->document_changed = true;
}

// The question asked before a file opens over a room, and the update and About windows.
void draw_router_windows(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  auto& pending = app.os_open->pending_os_open;
  if (pending) m.windows.pending_os_open = std::filesystem::path(*pending);
  mr::RouterServices services;
  services.open_file.open_file_path = [&app](const std::filesystem::path& p) {
    if (auto opened = app.open_file_path(p); !opened)
      show_toast(*app.board, "Failed to open " + p.filename().string() + ": " + opened.error());
  };
  services.open_file.mode = [&app] {
    return std::holds_alternative<mode::Room>(app.mode)            ? mr::ModeKind::Room
           : std::holds_alternative<mode::LocalDocument>(app.mode) ? mr::ModeKind::LocalDocument
                                                                   : mr::ModeKind::Dashboard;
  };
  services.open_file.clear_undo = [&app] { app.clear_annotation_undo(); };
  // The question's answer may open the file, which may in turn leave the room.
  pending.reset();
  mr::render_router_windows(m.windows, services);
  if (m.windows.pending_os_open) pending = m.windows.pending_os_open->string();
}

}  // namespace

void render_frame_modals(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  if (!app.modals || !f.imgui()) return;
  ModalsState& m = *app.modals;
  m.fullscreen = f.fullscreen();
  auto& calls = app.board->deferred_calls;
  for (auto it = calls.begin(); it != calls.end();) {
    if (*it == "export_musicxml") {
      it = calls.erase(it);
      export_musicxml(app);
      f.request_repaint();
    } else {
      ++it;
    }
  }
  poll_reading(app, f);
  pump_updates(app, f);
  if (app.chrome->current_tool != tools::ToolType::BarFixer) m.bar_fixer->taken_up = false;
  // The bar's audition: a finished one lets go of its player, keeping where it ended.
  if (BarFixerState& bf = *m.bar_fixer; bf.player) {
    bf.player->advance_synthetic();
    if (bf.player->is_finished())
      stop_audition(bf);
    else
      f.request_repaint_after(std::chrono::milliseconds(50));
  }
  if (m.bar_fixer->menu || (app.chrome->current_tool == tools::ToolType::BarFixer && !m.reading.pages))
    f.request_repaint_after(std::chrono::milliseconds(100));
  mr::SearchBar& bar = m.windows.search;
  if (mr::receive_search(bar)) f.request_repaint();
  if (!std::holds_alternative<mode::Dashboard>(app.mode)) {
    static const mr::PdfBytes kNone;
    mr::render_search_bar(bar, f.fullscreen(), f.time(), bar.open ? search_bytes(app) : kNone, m.search_work,
                          m.start_worker);
    // The board turns to the page of the current match.
    if (bar.jump && bar.current < bar.results.size()) {
      app.board->canvas.scroll_request = bar.results[bar.current].page;
      bar.jump = false;
      f.request_repaint();
    }
    // A search in flight or an edit waiting for its rest needs frames of its own.
    if (bar.receiver || bar.edited_at) f.request_repaint_after(std::chrono::milliseconds(50));
  } else if (bar.open) {
    mr::close_search(bar);
    bar.open = false;
  }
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
        if (*m.musicxml) draw_musicxml(app);
        break;
      case mr::Step::EndOfLessonQuestion:
        if (app.rooms->students->recap_prompt) draw_recap_prompt(app);
        break;
      case mr::Step::LessonRecap:
        if (app.rooms->students->recap) draw_recap(app);
        break;
      case mr::Step::VerdictCard: draw_verdict_card(app); break;
      case mr::Step::BarFixerCard: draw_bar_fixer_card(app); break;
      case mr::Step::CommentsPanel: draw_comments_panel(app, f.fullscreen()); break;
      case mr::Step::OwnerErase: draw_owner_erase(app); break;
      case mr::Step::BarFixerMenu:
        if (m.bar_fixer->menu) draw_bar_fixer_menu(app);
        break;
      case mr::Step::OpenFileQuestion:
      case mr::Step::UpdateWindow:
      case mr::Step::AboutWindow:
        if (!router_windows_drawn) draw_router_windows(app);
        router_windows_drawn = true;
        break;
      default:
        // The lesson, verdict, bar-fixer, score-map, merge, blank-page, comments and room windows
        // are drawn by their own modules' steps.
        break;
    }
  }
  if (any_open(app)) f.request_repaint_after(std::chrono::milliseconds(250));
}

void export_musicxml(PdfViewerApp& app) {
  const auto& bytes = app.document->pdf_bytes;
  if (!bytes) return;
  ScoreReadingCache& r = app.modals->reading;
  const std::uint64_t of = app.documents->generation;
  if (r.pages && r.of == of) {
    open_musicxml_dialog(app);
    return;
  }
  start_reading(app);
  r.open_when_read = true;
  show_toast(*app.board, "The score is still being read.");
}

void set_recap_room(PdfViewerApp& app, ::client::rooms::recap::RecapRoom room) {
  app.modals->recap->room = std::move(room);
}

const ::client::rooms::recap::RecapLayout& recap_buttons(const PdfViewerApp& app) { return app.modals->recap->buttons; }

void open_lesson_recap(PdfViewerApp& app, ::client::rooms::recap::RecapRoom room, bool leave_after_send) {
  app.modals->recap->room = room;
  ::client::rooms::recap::open_lesson_recap(*app.rooms->students, room, leave_after_send, repaint_of(app));
}

void open_bar_fixer_menu(PdfViewerApp& app, theme::Vec2 screen, std::size_t page, float x, float y) {
  app.modals->bar_fixer->menu = BarFixerState::Menu{screen, page, x, y};
}

corrections::FixerHost testing_fixer_host(PdfViewerApp& app) { return fixer_host(app); }

void bar_fixer_toggle_audition(PdfViewerApp& app) { toggle_audition(app); }

bool play_bar(PdfViewerApp& app, std::uint64_t bar_number) { return start_audition(app, bar_number); }

void read_score_in_view(PdfViewerApp& app) { start_reading(app); }

bool fix_measure(PdfViewerApp& app, std::uint64_t page, std::uint64_t measure) {
  const corrections::FixerHost host = fixer_host(app);
  if (!host.pages) return false;
  for (const corrections::BarRef& b : corrections::numbered_bars(*host.pages)) {
    if (b.page != page || b.measure != measure) continue;
    BarFixerState& bf = *app.modals->bar_fixer;
    app.chrome->current_tool = tools::ToolType::BarFixer;
    bf.session = corrections::Session{};
    bf.session.current = b;
    bf.taken_up = true;
    bf.return_to_audition = true;
    look_at(app, b);
    return true;
  }
  return false;
}

std::shared_ptr<const document_actions::mx::Pages> score_reading(const PdfViewerApp& app) {
  const ScoreReadingCache& r = app.modals->reading;
  if (!r.pages || r.of != app.documents->generation) return nullptr;
  return r.pages;
}

bool bar_fixer_remove(PdfViewerApp& app, std::string_view id) { return remove_fix(app, id); }

bool bar_fixer_is_playing(const PdfViewerApp& app) { return is_playing(*app.modals->bar_fixer); }

bool fix_left_out_bar(PdfViewerApp& app, const chrome::LeftOutBar& row) { return take_up_left_out_bar(app, row); }

OwnedState<ModalsState> make_state() { return OwnedState<ModalsState>(new ModalsState()); }

void set_comments_body(PdfViewerApp& app, std::function<void(float width, bool& open)> body) {
  if (app.modals) app.modals->comments_body = std::move(body);
}

bool update_pending_shows_window(PdfViewerApp& app) {
  namespace up = modal_router::update;
  const auto& status = app.modals->windows.update_status;
  const bool pending = std::holds_alternative<up::Available>(status) || std::holds_alternative<up::Downloading>(status) ||
                       std::holds_alternative<up::ReadyToInstall>(status) ||
                       std::holds_alternative<up::FinishInstall>(status);
  if (pending) app.modals->windows.show_update_window = true;
  return pending;
}

}  // namespace modals
}  // namespace client::app

namespace client::app {
ModalsState::ModalsState()
    : musicxml(new std::optional<document_actions::MusicXmlDialog>()),
      reading{.job = OwnedState<std::future<document_actions::ScoreReading>>(
                  new std::future<document_actions::ScoreReading>())},
      bar_fixer(new BarFixerState()),
      recap(new RecapWindows()) {}
ModalsState::~ModalsState() = default;

template <class T>
void StateFree<T>::operator()(T* state) const {
  delete state;
}
template struct StateFree<ModalsState>;
template struct StateFree<BarFixerState>;
template struct StateFree<RecapWindows>;
template struct StateFree<std::optional<document_actions::MusicXmlDialog>>;
template struct StateFree<std::future<document_actions::ScoreReading>>;
}  // namespace client::app
