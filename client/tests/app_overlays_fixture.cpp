// What the overlays tests' fixture (app_overlays_fixture.hpp) reads of the board's turn and of
// the texts stored in the document: only this file reads the board's and the sidecar's states.
#include "client/tests/app_overlays_fixture.hpp"

#include "client/src/board/board_state.hpp"
#include "client/src/geometry/geometry.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/app_magic_pen_support.hpp"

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

PdfViewerApp* AppOverlaysTest::start_writing_text(sh::Harness& h, const std::array<std::uint8_t, 4>& ink) {
  PdfViewerApp* app = start(h, {score().string()});
  if (!frame_testing::run_until_pages(h, *app)) {
    ADD_FAILURE() << "the score's pages did not come";
    return nullptr;
  }
  set_username(*app, "ann");
  app->tool_styles->text_color = ink;
  instrument_testing::set_current_tool(*app, tools::ToolType::Text);
  return app;
}

}  // namespace client::app::documents_test
