#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "client/src/app/app.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/app/app_toolbox.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::toolbox {
namespace {

namespace sh = platform::shell;
namespace fs = std::filesystem;

TEST(ToolboxInApp, ZoomKeysAndCloseActOnTheApplication) {
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& a = static_cast<app::PdfViewerApp&>(*holder);
  const fs::path dir = fs::temp_directory_path() / ("toolbox_app_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path pdf = dir / "Étude in G.pdf";
  {
    const auto bytes = std::get<std::vector<uint8_t>>(pdf::generate_blank_pdf({}));
    std::ofstream(pdf, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  ASSERT_TRUE(a.open_file_path(pdf));
  h.run_frame(a);

  ToolboxState state;
  read_app(a, state.strip);
  EXPECT_EQ(state.strip.pdf_path, pdf.string());
  EXPECT_EQ(strip_title(false, std::nullopt, state.strip.pdf_path), "Étude in G");
  ToolboxFrame frame;
  frame.strip.zoom_in = true;
  apply_to_app(a, state, frame, sh::Clock::now(), 1.0);
  EXPECT_FLOAT_EQ(a.document->zoom_factor, 1.2f);
  frame = {};
  frame.strip.field = 15;
  apply_to_app(a, state, frame, sh::Clock::now(), 2.0);
  EXPECT_FLOAT_EQ(a.document->zoom_factor, 0.25f);
  frame = {};
  frame.strip.close = true;
  read_app(a, state.strip);
  apply_to_app(a, state, frame, sh::Clock::now(), 3.0);
  EXPECT_TRUE(std::holds_alternative<app::mode::Dashboard>(a.mode));
  EXPECT_FALSE(a.document_path());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace client::toolbox
