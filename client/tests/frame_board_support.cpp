/*
 * Starts the app on a blank score for the board's frame tests and lets them reach past the pointer
 * and keys. Marks are written to and counted in the annotation document itself, while the
 * selection, the toasts and the painted shape count come from the board's state. The app must have
 * been started before the helpers that take it are called.
 */
#include "client/tests/frame_board_support.hpp"

#include <cstdint>
#include <cstdlib>
#include <variant>

#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/toolkit_support.hpp"

namespace client::app::frame_testing {

// Made on the first call and never deleted, so every test in the process gets the same harness,
// along with any input state an earlier one left in it.
platform::shell::Harness& shared_harness() {
  static platform::shell::Harness* h = new platform::shell::Harness();
  return *h;
}

// The id is both the map key and the stroke's own field; the two have to agree for lookups by id
// to find it.
sidecar::SidecarState stroke_on(std::uint16_t page, const std::string& id) {
  sidecar::SidecarState s;
  model::StrokeData stroke;
  stroke.id = id;
  stroke.author = "ada";
  stroke.page_index = page;
  stroke.points = {{0.2f, 0.2f}, {0.5f, 0.3f}, {0.7f, 0.6f}};
  stroke.thickness = 3;
  s.strokes[id] = stroke;
  return s;
}

std::size_t stroke_count(PdfViewerApp& app) { return sidecar::from_doc(*app.annotations->doc).strokes.size(); }

std::size_t strokes_with_id(PdfViewerApp& app, const std::string& id) {
  return sidecar::from_doc(*app.annotations->doc).strokes.count(id);
}

void put_stroke(PdfViewerApp& app, std::uint16_t page, const std::string& id) {
  sidecar::sync_to_doc(stroke_on(page, id), *app.annotations->doc);
}

const std::vector<std::string>& toasts(const PdfViewerApp& app) { return app.board->toasts; }

std::size_t marks_shapes(const PdfViewerApp& app) { return app.board->drawn.marks_shapes; }

bool has_selection(const PdfViewerApp& app) { return app.board->tools->selection.has_value(); }

void select_stroke(PdfViewerApp& app, const std::string& id) {
  app.board->tools->selection = tools::SelectedItem{tools::selected::Stroke{id}};
}

// Replaces the whole list, so names blocked by an earlier call are dropped.
void block_users(PdfViewerApp& app, std::vector<std::string> users) {
  app.history->config.blocked_users = std::move(users);
}


std::optional<std::vector<DrawnVertex>> board_vertices(platform::shell::Harness& h) {
  return toolkit_testing::window_vertices(h, "##board");
}

void BoardFrameTest::SetUp() {
  frame_testing::use_own_folders(home.path(), settings.path());
  frame_testing::write_blank_score(score(), 3);
}

// The fixture's holder owns the app; the pointer returned is only borrowed and dangles once holder
// is reset or start is called again.
PdfViewerApp* BoardFrameTest::start(platform::shell::Harness& h, std::vector<std::string> args) {
  holder = h.create([&](platform::shell::CreationContext& ctx) {
    return std::unique_ptr<platform::shell::App>(PdfViewerApp::new_(ctx, args, services));
  });
  return static_cast<PdfViewerApp*>(holder.get());
}

canvas::RecordingTextureStore& BoardFrameTest::store(PdfViewerApp& app) {
  return static_cast<canvas::RecordingTextureStore&>(*app.board->textures);
}

}  // namespace client::app::frame_testing
