// The running application over a blank score that the frame tests and the instrument tools' tests
// drive, without the states they read of it (app_blank_score_fixture.hpp adds the chrome's and the
// sidecar's).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/history_test_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app::frame_testing {

// The application opened on a blank score of `pages` pages of 300 × 400 points, in home and
// settings folders of its own, with the synthetic audio devices, its pages loaded. It draws in
// the harness it is given: each test file keeps its own, so that what the toolkit remembers
// between frames (scroll, focus) never crosses from one file's cases into another's.
class BlankScoreBase : public ::testing::Test {
 protected:
  BlankScoreBase(sh::Harness& harness, std::size_t pages) : h(harness), pages_(pages) {}

  void SetUp() override {
    use_own_folders(home.path(), settings.path());
    write_blank_score(docs / "score.pdf", pages_);
    ASSERT_FALSE(HasFatalFailure());
    const std::string score = (docs / "score.pdf").string();
    std::vector<std::string> args;
    if (!remembered_zoom) args.push_back(score);
    holder = h.create([&](sh::CreationContext& ctx) {
      return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, args, services));
    });
    app = static_cast<PdfViewerApp*>(holder.get());
    if (remembered_zoom) {
      // The history remembers the score at this zoom, and it opens at it, as from the command line.
      history::track_item_with_name(*app->history, score, history::ItemType::LocalPdf, *remembered_zoom, std::nullopt,
                                    std::nullopt);
      ASSERT_TRUE(app->open_file_path(score));
      app->clear_annotation_undo();
    }
    app->audio_output_mode = 1;
    ASSERT_TRUE(run_until_pages(h, *app)) << "the loader's pages never arrived";
    h.run_frame(*app);
  }

  // Set by a fixture whose cases lay their marks out at a zoom of their own (else the score opens
  // across the harness's window).
  std::optional<float> remembered_zoom;
  history::testing::TempDir home, settings, docs;
  AppServices services = AppServices::offline();
  sh::Harness& h;
  std::unique_ptr<sh::App> holder;
  PdfViewerApp* app = nullptr;

 private:
  std::size_t pages_;
};

}  // namespace client::app::frame_testing
