// The board's frame with the Mover's selection: a selected mark deleted once saved, and a blocked
// author's marks neither shown nor deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "client/tests/app_frame_support.hpp"
#include "client/tests/frame_board_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using frame_testing::block_users;
using frame_testing::BoardFrameTest;
using frame_testing::drag_in_frames;
using frame_testing::has_selection;
using frame_testing::marks_shapes;
using frame_testing::on_page;
using frame_testing::put_stroke;
using frame_testing::run_until_pages;
using frame_testing::select_stroke;
using frame_testing::shared_harness;
using frame_testing::stroke_count;
using frame_testing::strokes_with_id;
using frame_testing::toasts;

// Taking up another tool lets go of the Mover's selection; taking the Mover again finds none.
TEST_F(BoardFrameTest, AnotherToolTakenUpLetsGoOfTheSelection) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  put_stroke(*app, 0, "kept");
  h.tap_key(sh::Key::V);
  h.run_frames_until_idle(*app, 4);
  // Set straight into the board's tools, so the test does not depend on a click hitting the mark.
  // It comes after the Mover is taken up, because a change of tool is the very thing expected to
  // drop it.
  select_stroke(*app, "kept");
  // A frame with the Mover still in hand shows that the selection outlasts ordinary frames, so its
  // loss below is down to the Pen.
  h.run_frame(*app);
  ASSERT_TRUE(has_selection(*app));
  h.tap_key(sh::Key::P);
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(has_selection(*app)) << "the Pen took over";
  h.tap_key(sh::Key::V);
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(has_selection(*app));
  EXPECT_EQ(strokes_with_id(*app, "kept"), 1u) << "the mark itself stays";
}

TEST_F(BoardFrameTest, SaveWritesTheMarksAndDeleteRemovesTheSelectedOne) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  h.tap_key(sh::Key::P);
  h.run_frames_until_idle(*app, 4);
  // A level stroke from 0.2 to 0.7 across the page at height 0.3; the click further down at (0.45,
  // 0.3) meets its middle, since (0.2 + 0.7) / 2 = 0.45.
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.7f, 0.3f), 10);
  ASSERT_EQ(stroke_count(*app), 1u);

  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  h.tap_key(sh::Key::S, ctrl);
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(fs::exists(docs / "score.zorv"));
  // Has to stop the test when it fails: back() on an empty vector is undefined.
  ASSERT_FALSE(toasts(*app).empty());
  EXPECT_EQ(toasts(*app).back(), "Saved annotations (.zorv)");

  // The Mover selects the stroke with a click on it; Delete removes it.
  h.tap_key(sh::Key::V);
  h.run_frames_until_idle(*app, 4);
  h.click(on_page(*app, 0, 0.45f, 0.3f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(has_selection(*app));
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(stroke_count(*app), 0u);
  EXPECT_FALSE(has_selection(*app));
  // Nothing selected: Delete does nothing.
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(stroke_count(*app), 0u);
}

TEST_F(BoardFrameTest, ABlockedAuthorsMarksAreNeitherShownNorDeleted) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  put_stroke(*app, 0, "theirs");  // by "ada"
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  // Painted before the block, so the zero below comes from the block and not from a mark that
  // never arrived.
  EXPECT_GT(marks_shapes(*app), 0u);
  block_users(*app, {"ada"});
  h.run_frame(*app);
  EXPECT_EQ(marks_shapes(*app), 0u) << "a blocked author's stroke is not painted";
  // Selected by hand with no frame run before the key, so Delete meets a selection that names the
  // blocked mark.
  select_stroke(*app, "theirs");
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 4);
  // Counted in the document rather than in what is painted: the mark is hidden, yet still stored.
  EXPECT_EQ(strokes_with_id(*app, "theirs"), 1u);
}

}  // namespace
}  // namespace client::app
