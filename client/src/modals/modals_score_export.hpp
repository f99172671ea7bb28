#pragma once
// The score export dialog over what it is handed: the reading of the score in view as the export
// takes it, the document session it exports through, the stored format, and the bar fixer that
// takes up a bar the export left out. Gathered by the dialogs' file that sees the application
// (app/modals_calls.cpp) when the dialog opens or draws.
#include <functional>
#include <memory>
#include <optional>

#include "client/src/ui/musicxml_export_dialog.hpp"
#include "client/src/ui/export_dialog.hpp"
#include "client/src/document_actions/musicxml_export.hpp"
#include "client/src/frame/frame_step.hpp"
#include "score_reader/src/musicxml/export_format.hpp"

namespace client::app {
struct ModalsState;
}  // namespace client::app
namespace client::modals {

using app::ModalsState;

// What the score export asks of the others; the application implements every call.
class ScoreExportCalls {
 public:
  virtual ~ScoreExportCalls() = default;
  // The reading with the user's corrections and confirmed bars, as the export takes it (asked for
  // only when the dialog opens; none before the reading is there).
  virtual std::optional<document_actions::ScoreReading> reading() const = 0;
  // Storing the format used.
  virtual void store_export_format(score_reader::musicxml::ExportFormat format) const = 0;
  // The document session, lent for one call.
  virtual void with_session(
      const std::function<void(document_actions::DocumentSession&, document_actions::DocumentWorld&)>& call) const = 0;
  // A bar the export left out taken up in the bar fixer, which closes the dialog; false when the
  // reading has no such bar (the dialog then stays).
  virtual bool fix_left_out_bar(const ui::musicxml_export_dialog::LeftOutBar& row) const = 0;
  // The dialog's save, carried out by the application (again with the file chosen, when the save
  // dialog answers beside the frames).
  virtual void save_musicxml_export() const = 0;
};

struct ScoreExportInputs {
  // The reading of the score in view; none until it is there.
  std::shared_ptr<const document_actions::mx::Pages> pages;
  // The format the settings hold.
  score_reader::musicxml::ExportFormat export_format = score_reader::musicxml::ExportFormat::MusicXml;
  // What the dialog asks of the others; kept with a save that waits for its file dialog.
  std::shared_ptr<const ScoreExportCalls> calls;
  const ScoreExportCalls* operator->() const { return calls.get(); }
};

// Opens the dialog over the reading (the session says when the score is still being read).
void open_score_export(ModalsState& m, const ScoreExportInputs& in);
// The dialog and its answers; nothing while it is closed.
void draw_musicxml(ModalsState& m, const ScoreExportInputs& in);
// Writes the files the open dialog asks for; the format used is stored when it changed.
void save_score_export(ModalsState& m, const ScoreExportInputs& in);
// Closes the dialog (once a left-out bar is taken up in the bar fixer).
void close_score_export(ModalsState& m);

}  // namespace client::modals
