#pragma once
// What the tests of the board's frame share: a blank score of three pages in a fresh home and
// settings folder, the application started on it in one window harness kept for all of them,
// and a stored stroke to put on its pages.
// The fixture's bodies are in frame_board_support.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/tests/history_test_support.hpp"
#include "client/tests/toolkit_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::canvas {
class RecordingTextureStore;
}
namespace client::sidecar {
struct SidecarState;
}

namespace client::app::frame_testing {

platform::shell::Harness& shared_harness();

// The zoom a score opens at in the harness's 800-point window: a 612-point page across it.
inline constexpr float kOpenedZoom = 800.0f / 612.0f;

// A state holding one stroke by "ada" across the given page, under the given id.
sidecar::SidecarState stroke_on(std::uint16_t page, const std::string& id);

// What the tests read of and do to a running application's board, its document and its settings,
// through this file:
// the strokes the annotation document holds (all of them, or those under `id`),
std::size_t stroke_count(PdfViewerApp& app);
std::size_t strokes_with_id(PdfViewerApp& app, const std::string& id);
// stroke_on(page, id) written into the annotation document,
void put_stroke(PdfViewerApp& app, std::uint16_t page, const std::string& id);
// the board's toasts, oldest first, and the number of shapes its last frame painted for marks,
const std::vector<std::string>& toasts(const PdfViewerApp& app);
std::size_t marks_shapes(const PdfViewerApp& app);
// whether a mark is selected, the stroke `id` made the selection, and the users whose marks are
// hidden.
bool has_selection(const PdfViewerApp& app);
void select_stroke(PdfViewerApp& app, const std::string& id);
void block_users(PdfViewerApp& app, std::vector<std::string> users);

// The board window's draw list as the last frame left it in the harness's context: each vertex's
// place on screen and its texture coordinates. None when the board window was not drawn. Read
// through the toolkit support.
using DrawnVertex = toolkit_testing::DrawnVertex;
std::optional<std::vector<DrawnVertex>> board_vertices(platform::shell::Harness& h);

class BoardFrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  std::filesystem::path score() const { return docs / "score.pdf"; }
  PdfViewerApp* start(platform::shell::Harness& h, std::vector<std::string> args);
  canvas::RecordingTextureStore& store(PdfViewerApp& app);

  history::testing::TempDir home, settings, docs;
  AppServices services = AppServices::offline();
  std::unique_ptr<platform::shell::App> holder;
};

}  // namespace client::app::frame_testing
