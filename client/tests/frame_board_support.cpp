#include "client/tests/frame_board_support.hpp"

#include <cstdint>
#include <cstdlib>
#include <variant>

#include "client/src/app/board_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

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

void BoardFrameTest::SetUp() {
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("ZORV_HISTORY_DIR", settings.path().c_str(), 1);
  ::unsetenv("ZORV_PROFILE");
  ::unsetenv("XDG_CONFIG_HOME");
  pdf::BlankPdfSpec spec;
  spec.page_count = 3;
  spec.page_width = 300;
  spec.page_height = 400;
  auto bytes = pdf::generate_blank_pdf(spec);
  ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
  const auto& b = std::get<std::vector<std::uint8_t>>(bytes);
  history::testing::spit(score(), std::string(b.begin(), b.end()));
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
