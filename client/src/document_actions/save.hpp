#pragma once
// Saving the annotations, closing the score, and exporting it as a PDF with the marks drawn in
// (with QR codes that link its audio notes when the service mints them).
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "client/src/api/http.hpp"
#include "client/src/document_actions/command_state.hpp"
#include "client/src/document_actions/session.hpp"
#include "client/src/audio_qr/audio_qr.hpp"
#include "shared/src/qr_export/qr_layout.hpp"
#include "platform/src/shell/app.hpp"
#include "client/src/theme/app_theme.hpp"

namespace client::sidecar {
struct SidecarState;
}

namespace client::document_actions {

// Save (ask false) writes the sidecar beside the PDF; Save As (ask true) asks where. A file written
// shows the toast "Saved annotations (.zorv)"; a failed write is a line on the error output only,
// nothing on screen. True when a file was written.
bool save_annotations_action(DocumentSession& s, DocumentWorld& world, bool ask);

// Back to the dashboard: an empty document; the path stays, the bytes and the pages go. The
// caller saves the document being left first, and drops the room's channels afterwards.
void close_to_dashboard(DocumentSession& s, DocumentWorld& world);

// An export request (ExportDialog, ExportState: command_state.hpp).
// True when the export runs at once (nothing to ask); otherwise the dialog is open.
bool request_export_pdf(DocumentSession& s, ExportState& e);

// The annotations an export draws.
sidecar::SidecarState export_annotations(const DocumentSession& s, bool include_masking_tape);

// Writes the annotated PDF at `target` through the atomic replacement; the error is a sentence.
base::Result<void> write_annotated_pdf(const DocumentWorld& world, std::span<const std::uint8_t> pdf,
                                       const sidecar::SidecarState& annotations, const fs::path& target,
                                       const std::vector<shared::qr_export::QrPin>& pins, float zoom);
// Exports the score's annotated PDF, every mark and masking tape included, at the zoom the score
// is shown at, straight to `file` (a file of its own in a fresh private folder, where no earlier
// file can be lost, so no scratch file stands between); the error is the export's.
base::Result<void> export_snapshot(const DocumentSession& s, const fs::path& file);

// The plain export: asks for the file, writes it, and says how it went. True when written.
bool export_pdf_action(DocumentSession& s, DocumentWorld& world, const ExportState& e);

// A file name as one path component: separators and parent steps removed; none when nothing is
// left. The file goes only inside the chosen folder.
std::optional<fs::path> export_target(const fs::path& folder, std::string_view name);

// An export waiting for its links, and the result of minting them (PendingAudioQrExport,
// MintResult: command_state.hpp).

// Writes the export with a pin for every clip the service minted a link for; the toast tells
// how many codes were printed, or why none were. True when the PDF was written.
bool write_audio_qr_export(DocumentSession& s, DocumentWorld& world, const PendingAudioQrExport& pending,
                           const MintResult& mint);

// The export with QR codes: the links are minted by the service on a worker thread; the frame
// polls for the answer and then writes the file. At most one at a time (AudioQrExportJob:
// command_state.hpp).
struct MintAccess {
  std::optional<std::string> token;  // none: signed out
  // The service's address; none: the worker takes the account service's own when it starts.
  std::optional<std::string> base_url;
  std::shared_ptr<const client::api::HttpTransport> transport;
  platform::shell::RepaintHandle wake;  // asked for a frame once the answer is sent
};
enum class QrExportStart : std::uint8_t { Nothing, Busy, WrittenSignedOut, Started };
// Signed out, the export is finished at once: by `finish` when given (the application's own
// write), else by write_audio_qr_export here.
using FinishQrExport = std::function<void(PendingAudioQrExport, MintResult)>;
QrExportStart export_pdf_with_audio_qr_action(DocumentSession& s, DocumentWorld& world, const ExportState& e,
                                              AudioQrExportJob& job, const MintAccess& access,
                                              const audio_qr::ClipDuration& duration,
                                              const FinishQrExport& finish = {});
// The pending export and its answer once the service has answered, or the worker ended without
// one ("the request stopped"); none while the answer is awaited. The job is idle again after.
std::optional<std::pair<PendingAudioQrExport, MintResult>> take_audio_qr_answer(AudioQrExportJob& job);


}  // namespace client::document_actions
