#pragma once
// What the tests of the board's frame share: a blank score of three pages in a fresh home and
// settings folder, the application started on it in one window harness kept for all of them,
// and a stored stroke to put on its pages.
// The fixture's bodies are in frame_board_support.cpp, compiled once for the tests.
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
#include "platform/src/shell/harness.hpp"

namespace client::canvas {
class RecordingTextureStore;
}
namespace client::sidecar {
struct SidecarState;
}

namespace client::app::frame_testing {

platform::shell::Harness& shared_harness();

// A state holding one stroke by "ada" across the given page, under the given id.
sidecar::SidecarState stroke_on(std::uint16_t page, const std::string& id);

// The board window's draw list as the last frame left it in the harness's context: each vertex's
// place on screen and its texture coordinates. None when the board window was not drawn. Read
// here so that the tests need not parse the toolkit's internal header.
struct DrawnVertex {
  theme::Vec2 pos;
  theme::Vec2 uv;
};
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
