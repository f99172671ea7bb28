// The score export over the reading of the score in view (kept by hidden_bars.hpp), the export
// dialog and its answers. Apart from the other dialogs: it is the part of them that needs
// the score reader and the export session.
#include "client/src/app/modals_parts.hpp"
#include "client/src/app/modals_state.hpp"

#include <string>

#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer.hpp"
#include "client/src/app/score_playback.hpp"
#include "client/src/app/hidden_bars.hpp"
#include "client/src/app/board.hpp"
#include "client/src/app/document_generation.hpp"
#include "client/src/app/documents_session.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/corrections/score_pages.hpp"
#include "shared/src/bar_fixer/session.hpp"
#include "client/src/document_actions/musicxml_export.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "shared/src/score_patch_engine/score_patch_engine.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::app::modals {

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
    out.push_back(
        {static_cast<std::uint32_t>(r.number), static_cast<std::uint32_t>(r.page), r.text, mx::left_out_row(r)});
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

void open_musicxml_dialog(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  std::optional<da::ScoreReading> reading;
  if (const auto pages = hidden_bars::pages(app)) {
    reading.emplace();
    reading->pages = pages;
    reading->fingerprint = hidden_bars::fingerprint(app);
    // The bars the user confirmed in the bar fixer go into the export as they are.
    const auto& keys = history::audition_confirmed_bars(*app.history);
    const std::string owner = bar_fixer::confirming_account(app);
    reading->edits.confirmed = mx::confirmed_bars(*reading->pages, *reading->fingerprint, owner,
                                                  std::vector<std::string>(keys.begin(), keys.end()));
    // The stored corrections of printed notes go in as the pitch edits and added notes they mean.
    // So do the notes the reader left out of refused bars that the user confirmed were heard.
    auto fixes = shared::score_patch_engine::page_fixes(*reading->pages, score_playback::fixes_and_heard(app));
    reading->edits.pitch_edits = std::move(fixes.pitch_edits);
    reading->edits.added_notes = std::move(fixes.added_notes);
  }
  const mx::ExportFormat stored = history::export_format(*app.history);
  documents::with_session(app, [&](da::DocumentSession& s, da::DocumentWorld&) {
    da::request_export_musicxml(s, *m.musicxml, reading, stored);
  });
  if (!*m.musicxml) return;
  m.musicxml_view.request = to_dialog((*m.musicxml)->request);
  m.musicxml_view.view = to_dialog((*m.musicxml)->session->view((*m.musicxml)->request));
}

}  // namespace

// The export asked for before the reading was there opens once the reading is.
void poll_reading(PdfViewerApp& app, platform::shell::Frame& f) {
  ModalsState& m = *app.modals;
  if (!m.export_when_read || !hidden_bars::pages(app)) return;
  m.export_when_read = false;
  open_musicxml_dialog(app);
  f.request_repaint();
}

void draw_musicxml(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  if (!*m.musicxml) return;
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
    if (!fix_left_out_bar(app, fix->row))
      show_toast(*app.board, "Bar " + std::to_string(fix->row.bar) + " is not in the reading.");
    return;
  }
  if (!m.musicxml_view.view.can_export) return;
  mx::ExportFormat stored = history::export_format(*app.history);
  documents::with_session(app, [&](da::DocumentSession& s, da::DocumentWorld& world) {
    (void)da::save_musicxml_export(s, world, *m.musicxml, stored);
  });
  // A format used for the first time is remembered; the same one again writes no settings.
  if (stored != history::export_format(*app.history)) {
    history::set_export_format(*app.history, stored);
    history::save(*app.history);
  }
}

void export_musicxml(PdfViewerApp& app) {
  if (!app.document->pdf_bytes) return;
  if (hidden_bars::pages(app)) {
    open_musicxml_dialog(app);
    return;
  }
  hidden_bars::ensure_reading(app);
  app.modals->export_when_read = true;
  show_toast(*app.board, "The score is still being read.");
}

void read_score_in_view(PdfViewerApp& app) { hidden_bars::ensure_reading(app); }

bool score_reading_running(const PdfViewerApp& app) { return hidden_bars::reading_running(app); }

std::shared_ptr<const document_actions::mx::Pages> score_reading(const PdfViewerApp& app) {
  return hidden_bars::pages(app);
}

std::optional<shared::bar_verdict::ReportScore> reading_identity(const PdfViewerApp& app) {
  const auto fp = hidden_bars::fingerprint(app);
  if (!fp) return std::nullopt;
  return shared::bar_verdict::ReportScore{fp->hash, fp->page_count, fp->producer, fp->font_names};
}

std::string reading_hash(const PdfViewerApp& app) {
  const auto fp = hidden_bars::fingerprint(app);
  return fp ? fp->hash : std::string();
}

bool fix_left_out_bar(PdfViewerApp& app, const chrome::LeftOutBar& row) {
  if (!take_up_left_out_bar(app, row)) return false;
  app.modals->musicxml->reset();
  return true;
}

void score_export_dialogs(const PdfViewerApp& app, modal_router::OpenDialogs& d) {
  d.musicxml_export = app.modals->musicxml->has_value();
}

OwnedState<std::optional<document_actions::MusicXmlDialog>> make_musicxml() {
  return OwnedState<std::optional<document_actions::MusicXmlDialog>>(new std::optional<document_actions::MusicXmlDialog>());
}

}  // namespace client::app::modals

namespace client::app {
template struct StateFree<std::optional<document_actions::MusicXmlDialog>>;
}  // namespace client::app
