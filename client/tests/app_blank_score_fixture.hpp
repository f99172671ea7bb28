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
    use_own_folders(home.path(), settings.path());
    write_blank_score(docs / "score.pdf", pages_);
    ASSERT_FALSE(HasFatalFailure());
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
