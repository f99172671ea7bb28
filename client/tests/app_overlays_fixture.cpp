// What the overlays tests' fixture (app_overlays_fixture.hpp) reads of the board's turn and of
// the texts stored in the document: only this file reads the board's and the sidecar's states.
#include "client/tests/app_overlays_fixture.hpp"

#include "client/src/board/board_state.hpp"
#include "client/src/geometry/geometry.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace client::app::documents_test {

sh::Vec2 AppOverlaysTest::on_screen(const PdfViewerApp& app, std::size_t page, float x, float y) {
  const geometry::NormPoint v = geometry::Rotation::from_degrees(app.board->crop.rotation_degrees).to_view_point(x, y);
  return on_page(app, page, v.x, v.y);
}

std::vector<model::TextData> AppOverlaysTest::texts(const PdfViewerApp& app) {
  std::vector<model::TextData> out;
  for (const auto& [id, t] : sidecar::from_doc(*app.annotations->doc).texts) out.push_back(t);
  return out;
}

}  // namespace client::app::documents_test
