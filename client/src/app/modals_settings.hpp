#pragma once
// The few settings the dialogs read and change (the bar fixer's audition, the confirmed bars, the
// score export's format and overrides, the verdict card's picture), reached through these
// functions so that the dialogs' files need not parse the whole of the user's settings.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "score_reader/src/musicxml/export_format.hpp"
#include "shared/src/note_name/note_name_format.hpp"

namespace client::app {

class PdfViewerApp;

namespace modals {

// The bars the user confirmed in the bar fixer, by key.
std::set<std::string>& confirmed_bars(PdfViewerApp& app);
// The overrides kept for each score, by the score's key.
const std::map<std::string, std::string>& score_overrides(const PdfViewerApp& app);
// The format the score export used last.
score_reader::musicxml::ExportFormat export_format(const PdfViewerApp& app);
void set_export_format(PdfViewerApp& app, score_reader::musicxml::ExportFormat format);
// The audition's tempo and speed, and how it names the notes.
std::uint16_t audition_bpm(const PdfViewerApp& app);
float audition_speed(const PdfViewerApp& app);
void set_audition_speed(PdfViewerApp& app, float speed);
shared::note_name::NoteNameFormat audition_note_format(const PdfViewerApp& app);
void set_audition_note_format(PdfViewerApp& app, shared::note_name::NoteNameFormat format);
// Sets whether the verdict card shows the bar's picture (history::audition_verdict_picture reads it).
void set_verdict_picture(PdfViewerApp& app, bool shown);
// The rooms in which the question before erasing other people's marks is not asked again.
std::vector<std::string>& erase_muted_rooms(PdfViewerApp& app);

}  // namespace modals
}  // namespace client::app
