// The board's frame with the pen and the eraser in hand: a stroke drawn, shown while drawn, stored,
// undone, erased and saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "base/src/channel.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/app_room_support.hpp"
#include "client/tests/frame_board_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using frame_testing::drag_in_frames;
using frame_testing::drawn_page_rect;
using frame_testing::on_page;
using frame_testing::run_until_pages;
using namespace std::chrono_literals;
using frame_testing::BoardFrameTest;
using frame_testing::shared_harness;

// The pen taken up by its key, as a user does.
bool pen_in_hand(sh::Harness& h, PdfViewerApp& app) {
  h.tap_key(sh::Key::P);
  h.run_frames_until_idle(app, 4);
  return app.chrome->current_tool == tools::ToolType::Pen;
}

TEST_F(BoardFrameTest, APenDragDrawsAStrokeThatIsShownWhileDrawnStoredUndoneErasedAndSaved) {
  {
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    h.run_frame(*app);
    ASSERT_TRUE(pen_in_hand(h, *app));
    auto strokes = [&] { return sidecar::from_doc(*app->annotations->doc).strokes; };

    // Pressed and moved, not yet released: the stroke is painted but not stored.
    // Below the options bar and the tip pill under it.
    h.move_pointer(on_page(*app, 0, 0.2f, 0.4f));
    h.press();
    h.run_frame(*app);
    for (int i = 1; i <= 4; ++i) {
      h.move_pointer(on_page(*app, 0, 0.2f + 0.1f * i, 0.4f + 0.075f * i));
      h.run_frame(*app);
    }
    EXPECT_TRUE(strokes().empty());
    EXPECT_GT(app->board->drawn.marks_shapes, 0u) << "the stroke being drawn is painted";
    h.release();
    h.run_frames_until_idle(*app, 8);
    auto stored = strokes();
    ASSERT_EQ(stored.size(), 1u);
    const model::StrokeData& s = stored.begin()->second;
    EXPECT_EQ(s.page_index, 0);
    EXPECT_EQ(s.author, app->local_participant_name());
    ASSERT_GE(s.points.size(), 3u);
    EXPECT_NEAR(s.points.front()[0], 0.2f, 0.01f);
    EXPECT_NEAR(s.points.front()[1], 0.4f, 0.01f);
    EXPECT_NEAR(s.points.back()[0], 0.6f, 0.01f);
    EXPECT_NEAR(s.points.back()[1], 0.7f, 0.01f);

    // One undo takes the whole stroke away, one redo brings it back.
    sh::Modifiers ctrl;
    ctrl.ctrl = true;
    ctrl.command = true;
    h.tap_key(sh::Key::Z, ctrl);
    h.run_frames_until_idle(*app, 4);
    EXPECT_TRUE(strokes().empty());
    sh::Modifiers ctrl_shift = ctrl;
    ctrl_shift.shift = true;
    h.tap_key(sh::Key::Z, ctrl_shift);
    h.run_frames_until_idle(*app, 4);
    EXPECT_EQ(strokes().size(), 1u);

    // A click with the pen on page 1 leaves a dot there: the board is scrolled down to it first
    // (at the opening zoom page 0 fills the window), and back up after.
    const float top_of_page_0 = drawn_page_rect(*app, 0).min.y;
    for (int i = 0; i < 20 && on_page(*app, 1, 0.5f, 0.1f).y > 500; ++i) {
      h.scroll({0, -1});
      h.run_frames_until_idle(*app, 4);
    }
    ASSERT_LE(on_page(*app, 1, 0.5f, 0.1f).y, 500);
    h.click(on_page(*app, 1, 0.5f, 0.1f));
    h.run_frames_until_idle(*app, 6);
    for (int i = 0; i < 20 && drawn_page_rect(*app, 0).min.y < top_of_page_0; ++i) {
      h.scroll({0, 1});
      h.run_frames_until_idle(*app, 4);
    }
    std::size_t on_page_1 = 0;
    for (const auto& [id, st] : strokes()) on_page_1 += st.page_index == 1;
    EXPECT_EQ(on_page_1, 1u);

    // The eraser dragged across the first stroke removes it and nothing else.
    h.tap_key(sh::Key::E);
    h.run_frames_until_idle(*app, 4);
    ASSERT_EQ(app->chrome->current_tool, tools::ToolType::Eraser);
    drag_in_frames(h, *app, on_page(*app, 0, 0.4f, 0.35f), on_page(*app, 0, 0.4f, 0.75f), 20);
    stored = strokes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.begin()->second.page_index, 1);

    // The autosave writes what is left beside the PDF.
    frame_testing::run_periodic_save(h, *app);
    ASSERT_TRUE(fs::exists(docs / "score.zorv"));
    holder.reset();
  }
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  const auto loaded = sidecar::from_doc(*app->annotations->doc).strokes;
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded.begin()->second.page_index, 1);
}

// The eraser keeps the marks it has read and watches the document for changes; closing the score
// or opening another with the eraser in hand lets go of that before the document goes, and the
// eraser works on the next score's marks.
TEST_F(BoardFrameTest, TheEraserInHandOutlivesNoDocumentWhenTheScoreIsClosedOrAnotherOpened) {
  sh::Harness& h = shared_harness();
  frame_testing::write_blank_score(docs / "other.pdf", 2);
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  auto strokes = [&] { return sidecar::from_doc(*app->annotations->doc).strokes; };
  h.tap_key(sh::Key::E);
  h.run_frames_until_idle(*app, 4);
  ASSERT_EQ(app->chrome->current_tool, tools::ToolType::Eraser);
  // A drag over an empty page: the eraser reads the marks and keeps them.
  drag_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.4f), on_page(*app, 0, 0.5f, 0.6f), 6);

  // Another score handed to the running window, as a second start does.
  ASSERT_TRUE(app->open_file_path(docs / "other.pdf"));
  ASSERT_TRUE(run_until_pages(h, *app));
  frame_testing::put_stroke(*app, 0, "on-other");
  h.run_frames_until_idle(*app, 4);
  ASSERT_EQ(app->chrome->current_tool, tools::ToolType::Eraser) << "the eraser stays in hand";
  drag_in_frames(h, *app, on_page(*app, 0, 0.6f, 0.35f), on_page(*app, 0, 0.6f, 0.55f), 20);
  EXPECT_TRUE(strokes().empty()) << "the eraser reads the new score's marks";

  // The score closed with the eraser still in hand (the window's close button).
  drag_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.4f), on_page(*app, 0, 0.5f, 0.6f), 4);
  app->close_to_dashboard();
  h.run_frames_until_idle(*app, 4);
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  // And a score opened again from the dashboard takes the eraser as before.
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  app->close_to_dashboard();
  h.run_frame(*app);
}

// The pen's page blocks read the toolkit's Shift and the application's timeline lock: a ruled line
// drawn with Shift held ends on the nearest 45° (here level), one without it where it was let go;
// while the rehearsal timeline is open a click stores no dot, once it is closed the same click does.
TEST_F(BoardFrameTest, AShiftRuledLineSnapsTo45DegreesAndTheTimelineHoldsThePensDot) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(pen_in_hand(h, *app));
  app->board->tools->page.ink.straight_pen = true;
  auto strokes = [&] { return sidecar::from_doc(*app->annotations->doc).strokes; };
  auto ruled = [&](float v, sh::Modifiers mods) {
    h.push(sh::ModifiersChanged{mods});
    h.move_pointer(on_page(*app, 0, 0.2f, v));
    h.press(sh::MouseButton::Primary, mods);
    h.run_frame(*app);
    for (int i = 1; i <= 4; ++i) {
      h.move_pointer(on_page(*app, 0, 0.2f + 0.1f * i, v + 0.0125f * i));
      h.run_frame(*app);
    }
    h.release(sh::MouseButton::Primary, mods);
    h.run_frames_until_idle(*app, 8);
    h.push(sh::ModifiersChanged{});
    h.run_frame(*app);
  };
  auto line_at = [&](float v) -> std::optional<model::StrokeData> {
    for (const auto& [id, s] : strokes())
      if (s.points.size() == 2 && std::abs(s.points.front()[1] - v) < 0.01f) return s;
    return std::nullopt;
  };
  sh::Modifiers shift;
  shift.shift = true;
  ruled(0.4f, shift);
  ruled(0.6f, {});
  const auto snapped = line_at(0.4f), free = line_at(0.6f);
  ASSERT_TRUE(snapped && free) << strokes().size() << " strokes";
  EXPECT_NEAR(snapped->points.back()[1], snapped->points.front()[1], 1e-4f) << "Shift: level";
  EXPECT_NEAR(free->points.back()[1], 0.65f, 0.01f) << "no Shift: where it was let go";

  app->board->tools->page.ink.straight_pen = false;
  const std::size_t before = strokes().size();
  sh::Modifiers ctrl_shift;
  ctrl_shift.ctrl = ctrl_shift.command = ctrl_shift.shift = true;
  h.tap_key(sh::Key::T, ctrl_shift);  // the rehearsal timeline
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(app->chrome->timeline_open);
  h.move_pointer(on_page(*app, 0, 0.5f, 0.85f));
  h.run_frame(*app);
  h.click(on_page(*app, 0, 0.5f, 0.85f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(app->chrome->timeline_open);
  EXPECT_EQ(strokes().size(), before) << "the timeline open: no dot";
  h.tap_key(sh::Key::T, ctrl_shift);
  h.run_frames_until_idle(*app, 4);
  ASSERT_FALSE(app->chrome->timeline_open);
  h.click(on_page(*app, 0, 0.5f, 0.85f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(strokes().size(), before + 1) << "the timeline closed: the dot";
}

// In a room, a frame that changes the marks sends the room at most one update, which carries the
// frame's changes to the peers, and frames that change nothing send none: the board's frame and the
// room's edits step hand the send to one owner. Counted per frame through the connection's sender,
// and read back by a peer's document.
TEST_F(BoardFrameTest, AFrameThatChangesTheMarksInARoomSendsTheRoomOneUpdate) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(pen_in_hand(h, *app));
  // A peer that has what this client had when the room began, and takes every update it is sent.
  room_testing::HostedRoom room(*app, "ONCE01");
  platform::crdt::Doc& peer = room.peer;
  // One frame, and the updates it sent, each applied by the peer.
  auto frame = [&] {
    h.run_frame(*app);
    return room.taken();
  };
  auto peer_strokes = [&] { return sidecar::from_doc(peer).strokes.size(); };

  // In a room the stroke goes out while it is drawn, a frame's points at a time.
  h.move_pointer(on_page(*app, 0, 0.2f, 0.4f));
  h.press();
  EXPECT_LE(frame(), 1) << "the press";
  for (int i = 1; i <= 4; ++i) {
    h.move_pointer(on_page(*app, 0, 0.2f + 0.1f * i, 0.4f + 0.075f * i));
    EXPECT_LE(frame(), 1) << "move " << i;
  }
  h.release();
  for (int i = 0; i < 6; ++i) EXPECT_LE(frame(), 1) << "frame " << i << " after the release";
  EXPECT_EQ(peer_strokes(), 1u);
  ASSERT_EQ(sidecar::from_doc(*app->annotations->doc).strokes, sidecar::from_doc(peer).strokes)
      << "the peer has the stroke as stored";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frame(), 0) << "an idle frame sends nothing";

  // An undo changes the marks in the frame that carries it out: one update, which the peer takes.
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  h.tap_key(sh::Key::Z, ctrl);
  int sent = 0;
  for (int i = 0; i < 4; ++i) {
    const int now = frame();
    EXPECT_LE(now, 1) << "frame " << i << " after the undo";
    sent += now;
  }
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(peer_strokes(), 0u);
  app->mode = mode::LocalDocument{score()};
}

}  // namespace
}  // namespace client::app
