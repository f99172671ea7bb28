// The board's frame with the Mover's selection: a selected mark deleted once saved, and a blocked
// author's marks neither shown nor deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/src/app/board.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/frame_board_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using frame_testing::drag_in_frames;
using frame_testing::on_page;
using frame_testing::run_until_pages;
using frame_testing::BoardFrameTest;
using frame_testing::shared_harness;
using frame_testing::stroke_on;

TEST_F(BoardFrameTest, SaveWritesTheMarksAndDeleteRemovesTheSelectedOne) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  h.tap_key(sh::Key::P);
  h.run_frames_until_idle(*app, 4);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.7f, 0.3f), 10);
  auto strokes = [&] { return sidecar::from_doc(*app->annotations->doc).strokes; };
  ASSERT_EQ(strokes().size(), 1u);

  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  h.tap_key(sh::Key::S, ctrl);
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(fs::exists(docs / "score.zorv"));
  ASSERT_FALSE(app->board->toasts.empty());
  EXPECT_EQ(app->board->toasts.back(), "Saved annotations (.zorv)");

  // The Mover selects the stroke with a click on it; Delete removes it.
  h.tap_key(sh::Key::V);
  h.run_frames_until_idle(*app, 4);
  h.click(on_page(*app, 0, 0.45f, 0.3f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(app->board->tools->selection.has_value());
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 4);
  EXPECT_TRUE(strokes().empty());
  EXPECT_FALSE(app->board->tools->selection.has_value());
  // Nothing selected: Delete does nothing.
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 4);
  EXPECT_TRUE(strokes().empty());
}

TEST_F(BoardFrameTest, ABlockedAuthorsMarksAreNeitherShownNorDeleted) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  sidecar::sync_to_doc(stroke_on(0, "theirs"), *app->annotations->doc);  // by "ada"
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  EXPECT_GT(app->board->drawn.marks_shapes, 0u);
  app->history->config.blocked_users = {"ada"};
  h.run_frame(*app);
  EXPECT_EQ(app->board->drawn.marks_shapes, 0u) << "a blocked author's stroke is not painted";
  app->board->tools->selection = tools::SelectedItem{tools::SelKind::Stroke, "theirs"};
  EXPECT_FALSE(delete_selected_markup(*app));
  EXPECT_EQ(sidecar::from_doc(*app->annotations->doc).strokes.count("theirs"), 1u);
}

}  // namespace
}  // namespace client::app
