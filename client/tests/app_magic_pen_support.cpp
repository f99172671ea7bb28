// What the magic pen's tests read and set of the running application (app_magic_pen_support.hpp).
#include "client/tests/app_magic_pen_support.hpp"

#include "client/src/app/app.hpp"
#include "client/src/practice/audio_step_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace client::app::documents_test {

bool recording(const PdfViewerApp& app) { return app.audio_takes->recorder != nullptr; }
// Dereferences the viewport unchecked, so a frame must have drawn the board first; the copy
// returned does not follow later frames.
theme::Rect board_viewport(const PdfViewerApp& app) { return *app.board->canvas.viewport; }
void turn_pages(PdfViewerApp& app, std::uint16_t degrees) {
  // The crop 0, 0, 1, 1 is the whole page, so this also replaces a crop stored earlier. It writes
  // the document, while pages_turn reads the board's crop, so run frames before relying on the
  // turn on screen.
  sidecar::write_document_crop(*app.annotations->doc, geometry::DocumentCrop{0, 0, 1, 1, degrees});
}
std::uint16_t pages_turn(const PdfViewerApp& app) { return app.board->crop.rotation_degrees; }
// Changes the configuration in memory and requests no save here.
void set_username(PdfViewerApp& app, const std::string& name) { app.history->config.username = name; }
std::optional<std::string> instruments_last_placed(const PdfViewerApp& app) {
  const auto& last = app.board->tools->instruments->last_placed;
  if (!last) return std::nullopt;
  return last->id();
}

}  // namespace client::app::documents_test
