#include "client/tests/frame_board_support.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <cstdlib>
#include <variant>

#include "client/src/app/board_state.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/tests/app_frame_support.hpp"

namespace client::app::frame_testing {

platform::shell::Harness& shared_harness() {
  static platform::shell::Harness* h = new platform::shell::Harness();
  return *h;
}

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

std::optional<std::vector<DrawnVertex>> board_vertices(platform::shell::Harness& h) {
  ImGui::SetCurrentContext(h.imgui());
  const ImGuiWindow* board = ImGui::FindWindowByName("##board");
  if (board == nullptr) return std::nullopt;
  std::vector<DrawnVertex> out;
  out.reserve(static_cast<std::size_t>(board->DrawList->VtxBuffer.Size));
  for (const ImDrawVert& v : board->DrawList->VtxBuffer) out.push_back({{v.pos.x, v.pos.y}, {v.uv.x, v.uv.y}});
  return out;
}

void BoardFrameTest::SetUp() {
  frame_testing::use_own_folders(home.path(), settings.path());
  frame_testing::write_blank_score(score(), 3);
}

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
