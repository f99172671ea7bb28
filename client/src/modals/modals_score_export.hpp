#pragma once
// The score export dialog over what it is handed: the reading of the score in view as the export
// takes it, the document session it exports through, the stored format, and the bar fixer that
// takes up a bar the export left out. Gathered by the dialogs' file that sees the application
// (app/modals_calls.cpp) when the dialog opens or draws; its toasts go out as commands.
#include <functional>
#include <memory>
#include <optional>

#include "client/src/chrome/export_gui.hpp"
#include "client/src/document_actions/musicxml_export.hpp"
#include "client/src/frame/frame_step.hpp"
#include "score_reader/src/musicxml/export_format.hpp"

namespace client::frame::commands {
struct Commands;
}

namespace client::app {
struct ModalsState;
}  // namespace client::app
namespace client::modals {

using app::ModalsState;
namespace commands = frame::commands;

struct ScoreExportInputs {
  // The reading of the score in view; none until it is there.
  std::shared_ptr<const document_actions::mx::Pages> pages;
  // That reading with the user's corrections and confirmed bars, as the export takes it (asked for
  // only when the dialog opens; none before the reading is there).
  std::function<std::optional<document_actions::ScoreReading>()> reading;
  // The format the settings hold, and storing the one used.
  score_reader::musicxml::ExportFormat export_format = score_reader::musicxml::ExportFormat::MusicXml;
  std::function<void(score_reader::musicxml::ExportFormat)> store_export_format;
  // The document session, lent for one call.
  std::function<void(const std::function<void(document_actions::DocumentSession&, document_actions::DocumentWorld&)>&)>
      with_session;
  // A bar the export left out taken up in the bar fixer, which closes the dialog; false when the
  // reading has no such bar (the dialog then stays).
  std::function<bool(const chrome::LeftOutBar&)> fix_left_out_bar;
};

// Opens the dialog over the reading (the session says when the score is still being read).
void open_score_export(ModalsState& m, const ScoreExportInputs& in);
// The export asked for before the reading was there opens once the reading is.
void poll_reading(ModalsState& m, const ScoreExportInputs& in, platform::shell::Frame& f);
// The dialog and its answers; nothing while it is closed.
void draw_musicxml(ModalsState& m, const ScoreExportInputs& in, commands::Commands& out);
// Closes the dialog (once a left-out bar is taken up in the bar fixer).
void close_score_export(ModalsState& m);

}  // namespace client::modals
