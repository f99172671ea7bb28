/*
 * Gives the dialogs access to single fields of the configuration that the application's history
 * object holds. Each function dereferences `app.history` without a check, so that object must
 * exist before the first call. The setters change the value in memory only and do not save it.
 */
#include "client/src/app/modals_settings.hpp"

#include "client/src/app/app.hpp"
#include "client/src/history/history.hpp"

namespace client::app::modals {

// The reference is to the live set, so inserting or erasing a key changes the configuration at
// once.
std::set<std::string>& confirmed_bars(PdfViewerApp& app) { return app.history->config.audition_confirmed_bars; }

const std::map<std::string, std::string>& score_overrides(const PdfViewerApp& app) {
  return app.history->config.score_overrides;
}

score_reader::musicxml::ExportFormat export_format(const PdfViewerApp& app) {
  return app.history->config.export_format;
}
void set_export_format(PdfViewerApp& app, score_reader::musicxml::ExportFormat format) {
  app.history->config.export_format = format;
}

std::uint16_t audition_bpm(const PdfViewerApp& app) { return app.history->config.audition_bpm; }

float audition_speed(const PdfViewerApp& app) { return app.history->config.audition_speed; }
void set_audition_speed(PdfViewerApp& app, float speed) { app.history->config.audition_speed = speed; }

shared::note_name::NoteNameFormat audition_note_format(const PdfViewerApp& app) {
  return app.history->config.audition_note_format;
}
void set_audition_note_format(PdfViewerApp& app, shared::note_name::NoteNameFormat format) {
  app.history->config.audition_note_format = format;
}

void set_verdict_picture(PdfViewerApp& app, bool shown) { app.history->config.audition_verdict_picture = shown; }

// Also the live list: a caller that wants a snapshot has to copy it.
std::vector<std::string>& erase_muted_rooms(PdfViewerApp& app) { return app.history->config.erase_warning_muted_rooms; }

}  // namespace client::app::modals
