// The running application the instrument tools' application tests drive, with what they read
// and set of it (app_instrument_marks_support.hpp).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "client/src/app/app.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/history_test_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app::instrument_testing {

namespace sh = platform::shell;

// The application opened on a blank score of `pages` pages (as frame_testing::BlankScoreApp),
// each test file drawing in a harness of its own.
class InstrumentApp : public ::testing::Test {
 protected:
  InstrumentApp(sh::Harness& harness, std::size_t pages) : h(harness), pages_(pages) {}

  void SetUp() override {
    frame_testing::use_own_folders(home.path(), settings.path());
    frame_testing::write_blank_score(docs / "score.pdf", pages_);
    ASSERT_FALSE(HasFatalFailure());
    holder = h.create([&](sh::CreationContext& ctx) {
      return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, {(docs / "score.pdf").string()}, services));
    });
    app = static_cast<PdfViewerApp*>(holder.get());
    app->headless_audio = true;
    ASSERT_TRUE(frame_testing::run_until_pages(h, *app)) << "the loader's pages never arrived";
    h.run_frame(*app);
  }
  // Takes up `tool` and runs the frames until the application is idle.
  void pick(tools::ToolType tool) {
    set_current_tool(*app, tool);
    h.run_frames_until_idle(*app, 4);
  }

  history::testing::TempDir home, settings, docs;
  AppServices services = AppServices::offline();
  sh::Harness& h;
  std::unique_ptr<sh::App> holder;
  PdfViewerApp* app = nullptr;

 private:
  std::size_t pages_;
};

}  // namespace client::app::instrument_testing
