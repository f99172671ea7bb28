#pragma once
// "Export Score...": the reading of the open score as MusicXML, packed MusicXML or MIDI. The
// export session belongs to the score reader; here are the dialog's life and the writing of its
// files (every name one path component, every file inside the chosen folder).
#include <memory>
#include <optional>
#include <string>

#include "client/src/document_actions/session.hpp"
#include "client/src/ui/musicxml_export_dialog.hpp"
#include "score_reader/src/musicxml/session.hpp"

namespace client::document_actions {

namespace mx = score_reader::musicxml;

// The reading of the open score with the user's corrections, as the export session takes it.
struct ScoreReading {
  std::shared_ptr<const mx::Pages> pages;
  std::shared_ptr<const mx::ScoreFingerprint> fingerprint;
  mx::ManualEdits edits;  // the corrections and the bars the user confirmed
  const mx::Assembly* assembly = nullptr;
};

// The open dialog: what the dialog edits and shows (the request and the session's view of it,
// replaced whenever the request changes), the export session, and the open PDF's file name (empty
// when it is not valid text).
struct MusicXmlDialog {
  ui::musicxml_export_dialog::MusicXmlExportDialogState state;
  std::shared_ptr<mx::ExportSession> session;
  std::string pdf_name;

  // The session's view of a request, as the dialog shows it (the default view while the dialog
  // has no session to ask).
  ui::musicxml_export_dialog::DialogView view_of(const ui::musicxml_export_dialog::DialogRequest& request) const;
  // The request being edited, as the export session takes it.
  mx::DialogRequest session_request() const;
};

// The filter of a format in the save dialog: ("MusicXML", "musicxml"), ("MIDI", "mid"),
// ("Compressed MusicXML", "mxl").
std::pair<std::string, std::string> format_filter(mx::ExportFormat format);

// Opens the dialog over the reading, or says the score is still being read. Nothing without a PDF.
void request_export_musicxml(DocumentSession& s, std::optional<MusicXmlDialog>& dialog,
                             const std::optional<ScoreReading>& reading, mx::ExportFormat stored_format);

enum class MusicXmlSave : std::uint8_t { Saved, Failed, Cancelled };
// Exports one file, or one per movement when asked and there are several, asks where, writes
// them, remembers the format and says how it went. Cancelling keeps the dialog open.
MusicXmlSave save_musicxml_export(DocumentSession& s, DocumentWorld& world, std::optional<MusicXmlDialog>& dialog,
                                  mx::ExportFormat& stored_format);

}  // namespace client::document_actions
