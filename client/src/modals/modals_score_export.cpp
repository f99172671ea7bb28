// The score export dialog over the reading of the score in view and its answers, over what it is
// handed. Apart from the other dialogs: it is the part of them that needs the score reader and
// the export session.
#include "client/src/modals/modals_score_export.hpp"
#include "client/src/modals/modals_parts.hpp"
#include "client/src/modals/modals_state.hpp"

#include <string>

#include "client/src/frame/state_free.hpp"

namespace client::modals {

using frame::OwnedState;

namespace {

namespace da = document_actions;
namespace mx = document_actions::mx;

// The dialog's own model and the score reader's request name the same choices apart.
ui::musicxml_export_dialog::ExportFormat to_dialog(mx::ExportFormat f) {
  switch (f) {
    case mx::ExportFormat::MusicXml: return ui::musicxml_export_dialog::ExportFormat::MusicXml;
    case mx::ExportFormat::Midi: return ui::musicxml_export_dialog::ExportFormat::Midi;
    case mx::ExportFormat::Mxl: break;
  }
  return ui::musicxml_export_dialog::ExportFormat::Mxl;
}
mx::ExportFormat to_reader(ui::musicxml_export_dialog::ExportFormat f) {
  switch (f) {
    case ui::musicxml_export_dialog::ExportFormat::MusicXml: return mx::ExportFormat::MusicXml;
    case ui::musicxml_export_dialog::ExportFormat::Midi: return mx::ExportFormat::Midi;
    case ui::musicxml_export_dialog::ExportFormat::Mxl: break;
  }
  return mx::ExportFormat::Mxl;
}

ui::musicxml_export_dialog::DialogRequest to_dialog(const mx::DialogRequest& r) {
  ui::musicxml_export_dialog::DialogRequest out;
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

mx::DialogRequest to_reader(const ui::musicxml_export_dialog::DialogRequest& r) {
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

std::vector<ui::musicxml_export_dialog::LeftOutBar> to_dialog(const std::vector<mx::LeftOutBar>& rows) {
  std::vector<ui::musicxml_export_dialog::LeftOutBar> out;
  for (const auto& r : rows)
    out.push_back(
        {static_cast<std::uint32_t>(r.number), static_cast<std::uint32_t>(r.page), r.text, mx::left_out_row(r)});
  return out;
}

ui::musicxml_export_dialog::DialogView to_dialog(const mx::DialogView& v) {
  ui::musicxml_export_dialog::DialogView out;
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

// The dialog's callback: the export session's view of the request being edited (the session
// answers from its cache of quality reports).
template <class Session>
auto render_musicxml_dialog(const Session& session, const ui::musicxml_export_dialog::DialogRequest& r) {
  return to_dialog(session->view(to_reader(r)));
}

}  // namespace

void open_score_export(ModalsState& m, const ScoreExportInputs& in) {
  const std::optional<da::ScoreReading> reading = in->reading();
  in->with_session([&](da::DocumentSession& s, da::DocumentWorld&) {
    da::request_export_musicxml(s, *m.musicxml_dialog, reading, in.export_format);
  });
  if (!*m.musicxml_dialog) return;
  m.musicxml_view.request = to_dialog((*m.musicxml_dialog)->request);
  m.musicxml_view.view = to_dialog((*m.musicxml_dialog)->view);
}

// The save dialog runs beside the frames: the dialog stays open meanwhile, and the save is
// carried out again with the file chosen.
void save_score_export(ModalsState& m, const ScoreExportInputs& in) {
  mx::ExportFormat stored = in.export_format;
  in->with_session([&](da::DocumentSession& s, da::DocumentWorld& world) {
    da::ResumeWith resume(world.dialogs, [in] { in->save_musicxml_export(); });
    (void)da::save_musicxml_export(s, world, *m.musicxml_dialog, stored);
  });
  // A format used for the first time is remembered; the same one again writes no settings.
  if (stored != in.export_format) in->store_export_format(stored);
}

void draw_musicxml(ModalsState& m, const ScoreExportInputs& in) {
  if (!*m.musicxml_dialog) return;
  auto session = (*m.musicxml_dialog)->session;
  const auto choice = ui::musicxml_export_dialog::render(
      m.musicxml_view, [&session](const ui::musicxml_export_dialog::DialogRequest& r) { return render_musicxml_dialog(session, r); },
      &m.musicxml_buttons);
  (*m.musicxml_dialog)->request = to_reader(m.musicxml_view.request);
  // The session answers from its cache: the view kept with the dialog follows the request (a
  // dialog opened before its session was made has none to ask yet).
  if (session) (*m.musicxml_dialog)->view = session->view((*m.musicxml_dialog)->request);
  if (!choice) return;
  if (std::holds_alternative<ui::musicxml_export_dialog::Cancel>(*choice)) {
    m.musicxml_dialog->reset();
    return;
  }
  if (const auto* fix = std::get_if<ui::musicxml_export_dialog::FixBar>(&*choice)) {
    // The bar fixer opens on the left-out bar, on its page; the dialog stays as it is when the
    // bar is not in the reading.
    (void)in->fix_left_out_bar(fix->row);
    return;
  }
  if (!m.musicxml_view.view.can_export) return;
  in->save_musicxml_export();
}

void close_score_export(ModalsState& m) { m.musicxml_dialog->reset(); }

bool score_export_open(const ModalsState& m) { return m.musicxml_dialog->has_value(); }

OwnedState<std::optional<document_actions::MusicXmlDialog>> make_musicxml() {
  return OwnedState<std::optional<document_actions::MusicXmlDialog>>(new std::optional<document_actions::MusicXmlDialog>());
}

}  // namespace client::modals

namespace client::frame {
template struct StateFree<std::optional<document_actions::MusicXmlDialog>>;
}  // namespace client::frame
