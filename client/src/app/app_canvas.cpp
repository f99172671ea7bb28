// The page canvas's members of the application object: reopening the last document (through the
// one opener of documents/documents.hpp), recording it at save, and the last save when the window
// closes.
#include "base/src/utf8.hpp"
#include "client/src/app/app.hpp"
#include "client/src/document_actions/autosave.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace client::app {

namespace fs = std::filesystem;

std::optional<fs::path> PdfViewerApp::document_path() const { return document->path; }

void PdfViewerApp::reopen_first_history_item() {
  const auto& items = history->config.items;
  if (items.empty()) return;
  const history::HistoryItem item = items.front();
  // A stored zoom is held to the zoom's limits like every other (the file may hold any number).
  if (item.zoom_factor) document->zoom_factor = canvas::clamp_zoom(*item.zoom_factor);
  if (item.item_type == history::ItemType::RemoteRoom) {
    // The join happens once the account flow has run.
    pending_room_intent = RoomIntent{item.id};
    return;
  }
  // The one road every opener takes (documents/documents.hpp); a file that is gone opens nothing.
  (void)documents::open(*this, fs::path(item.id), /*remember=*/false);
}

void PdfViewerApp::save(platform::shell::Storage&) {
  autosave_annotations();
  // The open document or room becomes the newest recent item; recording it saves the settings.
  if (const auto* local = std::get_if<mode::LocalDocument>(&mode)) {
    history->track_item_with_name(base::utf8_lossy(local->path.string()), history::ItemType::LocalPdf,
                                  document->zoom_factor, std::nullopt, std::nullopt);
  } else if (const auto* room = std::get_if<mode::Room>(&mode)) {
    history->track_item_with_name(room->code, history::ItemType::RemoteRoom, document->zoom_factor, std::nullopt,
                                  room->name);
  }
}

void PdfViewerApp::on_exit() {
  // The shell's final save has just written the marks. A quit signal asks nobody: marks that save
  // could not write are kept aside for the next start.
  if (board && annotations) documents::keep_unsaved_marks(*this);
  if (!history) return;
  // A settings write that failed is dropped, as every failed save is: nothing is shown or logged.
  (void)history->flush_saves();
}

}  // namespace client::app
