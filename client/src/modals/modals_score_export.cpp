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

namespace da = document_actions;
namespace mx = document_actions::mx;

void open_score_export(ModalsState& m, const ScoreExportInputs& in) {
  const std::optional<da::ScoreReading> reading = in->reading();
  in->with_session([&](da::DocumentSession& s, da::DocumentWorld&) {
    da::request_export_musicxml(s, *m.musicxml_dialog, reading, in.export_format);
  });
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
  da::MusicXmlDialog& dialog = **m.musicxml_dialog;
  // The dialog asks its session for a new view only when its request changed.
  const auto choice = ui::musicxml_export_dialog::render(
      dialog.state, [&dialog](const ui::musicxml_export_dialog::DialogRequest& r) { return dialog.view_of(r); },
      &m.musicxml_buttons);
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
  if (!dialog.state.view.can_export) return;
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
