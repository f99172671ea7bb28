// A running application over a blank score, for the tests that drive its tools through the frame.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/history_test_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app::frame_testing {

// The application opened on a blank score of `pages` pages of 300 × 400 points, in home and
// settings folders of its own, with the synthetic audio devices, its pages loaded. It draws in
// the harness it is given: each test file keeps its own, so that what the toolkit remembers
// between frames (scroll, focus) never crosses from one file's cases into another's.
class BlankScoreApp : public ::testing::Test {
 protected:
  BlankScoreApp(sh::Harness& harness, std::size_t pages) : h(harness), pages_(pages) {}

  void SetUp() override {
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("ZORV_HISTORY_DIR", settings.path().c_str(), 1);
    ::unsetenv("ZORV_PROFILE");
    ::unsetenv("XDG_CONFIG_HOME");
    pdf::BlankPdfSpec spec;
    spec.page_count = static_cast<std::uint32_t>(pages_);
    spec.page_width = 300;
    spec.page_height = 400;
    auto bytes = pdf::generate_blank_pdf(spec);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
    const auto& b = std::get<std::vector<std::uint8_t>>(bytes);
    history::testing::spit(docs / "score.pdf", std::string(b.begin(), b.end()));
    holder = h.create([&](sh::CreationContext& ctx) {
      return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, {(docs / "score.pdf").string()}, services));
    });
    app = static_cast<PdfViewerApp*>(holder.get());
    app->headless_audio = true;
    ASSERT_TRUE(run_until_pages(h, *app)) << "the loader's pages never arrived";
    h.run_frame(*app);
  }
  void pick(tools::ToolType tool) {
    app->chrome->current_tool = tool;
    h.run_frames_until_idle(*app, 4);
  }
  sidecar::SidecarState stored() const { return sidecar::from_doc(*app->annotations->doc); }

  history::testing::TempDir home, settings, docs;
  AppServices services = AppServices::offline();
  sh::Harness& h;
  std::unique_ptr<sh::App> holder;
  PdfViewerApp* app = nullptr;

 private:
  std::size_t pages_;
};

}  // namespace client::app::frame_testing
