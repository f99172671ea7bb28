// The rehearsal timeline as the frame carries it: its shortcut, the view of the past it holds
// (the tool put away, undo blocked), its play with the clock, and its end with the document.
#include <gtest/gtest.h>

#include <chrono>

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "platform/src/crdt/doc.hpp"
#include "client/tests/app_blank_score_fixture.hpp"
#include "client/tests/app_frame_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
using frame_testing::drag_in_frames;
using frame_testing::on_page;
using tools::ToolType;
using namespace std::chrono_literals;

sh::Harness& shared_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

sh::Modifiers ctrl(bool shift = false) {
  sh::Modifiers m;
  m.ctrl = true;
  m.shift = shift;
  return m;
}

class FrameTimelineTest : public frame_testing::BlankScoreApp {
 protected:
  FrameTimelineTest() : BlankScoreApp(shared_harness(), 2) {}

  // Two pen strokes across page 1, from and to the heights given, far enough apart in time to be
  // two undo steps.
  void two_strokes(float a_from, float a_to, float b_from, float b_to) {
    pick(ToolType::Pen);
    drag_in_frames(h, *app, on_page(*app, 0, 0.2f, a_from), on_page(*app, 0, 0.6f, a_to), 8);
    h.advance(2s);
    drag_in_frames(h, *app, on_page(*app, 0, 0.2f, b_from), on_page(*app, 0, 0.6f, b_to), 8);
    ASSERT_EQ(stored().strokes.size(), 2u);
  }
};

TEST_F(FrameTimelineTest, TheTimelineShortcutShowsThePastPutsTheToolAwayAndBlocksUndo) {
  two_strokes(0.3f, 0.4f, 0.6f, 0.7f);
  if (HasFatalFailure()) return;

  h.tap_key(sh::Key::T, ctrl(true));
  h.run_frames_until_idle(*app, 4);
  TicksState& t = *app->ticks;
  ASSERT_TRUE(t.timeline.open);
  ASSERT_EQ(t.timeline.index.entries.size(), 2u);

  // The bar reads the document's index: two moments, both shown at the live present.
  const shared::rehearsal_timeline::RehearsalTimelineIndex& index = t.timeline.index;
  EXPECT_EQ(index.stamps.size(), 2u);
  EXPECT_FALSE(t.timeline.scrubber.cutoff);
  EXPECT_EQ(ui::timeline_bar::caption(index, t.timeline.scrubber.cutoff), "Present \u00B7 2 of 2");

  // Back to the first stroke: the past is shown, the pen goes out of hand and undo waits.
  t.timeline.scrubber.scrub_to(t.timeline.index, 1);
  h.run_frame(*app);
  ASSERT_TRUE(t.timeline.scrubber.cutoff);
  EXPECT_EQ(index.position(t.timeline.scrubber.cutoff), 1u) << "the bar and the banner show the first moment";
  EXPECT_EQ(ui::timeline_bar::banner_title(index, t.timeline.scrubber.cutoff),
            "Rehearsal History (" + ui::format_moment(static_cast<int64_t>(index.stamps[0])) + ")");
  EXPECT_TRUE(ticks::timeline_locked(*app));
  EXPECT_EQ(app->chrome->current_tool, ToolType::None);
  h.tap_key(sh::Key::Z, ctrl());
  h.run_frame(*app);
  EXPECT_EQ(stored().strokes.size(), 2u) << "undo is blocked while the timeline holds the view";
  // An Undo picked from the Edit menu just before the timeline went back runs now: it is asked
  // again and does nothing.
  app->commands->push(commands::Command::Undo);
  h.run_frame(*app);
  EXPECT_EQ(stored().strokes.size(), 2u) << "a queued undo is blocked too";

  // Closing it brings the pen back and undo works again.
  h.tap_key(sh::Key::T, ctrl(true));
  h.run_frame(*app);
  EXPECT_FALSE(t.timeline.open);
  EXPECT_FALSE(ticks::timeline_locked(*app));
  EXPECT_EQ(app->chrome->current_tool, ToolType::Pen);
  h.tap_key(sh::Key::Z, ctrl());
  h.run_frame(*app);
  EXPECT_LT(stored().strokes.size(), 2u) << "undo acts again once the present is shown";
}

// Delete leaves the marks alone while the timeline shows a past moment, and deletes the Mover's
// selection again once the present is back.
TEST_F(FrameTimelineTest, DeleteKeepsTheMarksWhileThePastIsShown) {
  two_strokes(0.3f, 0.3f, 0.7f, 0.7f);
  if (HasFatalFailure()) return;
  const auto select_second = [&] {
    pick(ToolType::Mover);
    h.click(on_page(*app, 0, 0.4f, 0.7f));
    h.run_frames_until_idle(*app, 6);
    return app->board->tools->selection.has_value();
  };
  ASSERT_TRUE(select_second());

  h.tap_key(sh::Key::T, ctrl(true));
  h.run_frames_until_idle(*app, 4);
  TicksState& t = *app->ticks;
  ASSERT_TRUE(t.timeline.open);
  t.timeline.scrubber.scrub_to(t.timeline.index, 0);
  h.run_frame(*app);
  ASSERT_TRUE(ticks::timeline_locked(*app));
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(stored().strokes.size(), 2u) << "the past shown deletes nothing";

  h.tap_key(sh::Key::T, ctrl(true));
  h.run_frames_until_idle(*app, 4);
  ASSERT_FALSE(t.timeline.open);
  ASSERT_TRUE(select_second());
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(stored().strokes.size(), 1u) << "the present shown, the selected stroke goes";
}

// The past shown closes what would write into it: the comment's text input and the Mover's
// selection, each without storing anything; the tool put away comes back at the present.
TEST_F(FrameTimelineTest, ThePastShownClosesTheTextInputAndTheSelection) {
  two_strokes(0.3f, 0.3f, 0.7f, 0.7f);
  if (HasFatalFailure()) return;
  pick(ToolType::Mover);
  h.click(on_page(*app, 0, 0.4f, 0.7f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(app->board->tools->selection.has_value());

  h.tap_key(sh::Key::T, ctrl(true));
  h.run_frames_until_idle(*app, 4);
  TicksState& t = *app->ticks;
  ASSERT_TRUE(t.timeline.open);
  app->overlays->text.open = true;
  t.timeline.scrubber.scrub_to(t.timeline.index, 0);
  h.run_frame(*app);
  ASSERT_TRUE(ticks::timeline_locked(*app));
  EXPECT_FALSE(app->overlays->text.open) << "the text input closed";
  EXPECT_FALSE(app->board->tools->selection.has_value()) << "the selection dropped";
  EXPECT_EQ(app->chrome->current_tool, ToolType::None);
  EXPECT_EQ(stored().strokes.size(), 2u) << "nothing stored or taken away";

  h.tap_key(sh::Key::T, ctrl(true));
  h.run_frame(*app);
  EXPECT_FALSE(t.timeline.open);
  EXPECT_EQ(app->chrome->current_tool, ToolType::Mover);
  EXPECT_FALSE(app->board->tools->selection.has_value()) << "the selection is not brought back";
}

// A mark held by a drag when the past is shown is let go with the selection: the drag moves it
// no further, whatever the button does.
TEST_F(FrameTimelineTest, ThePastShownLetsGoOfTheMarkADragHolds) {
  // The second stroke above the timeline bar, which takes the pointer where it stands.
  two_strokes(0.3f, 0.3f, 0.55f, 0.55f);
  if (HasFatalFailure()) return;
  h.tap_key(sh::Key::T, ctrl(true));
  h.run_frames_until_idle(*app, 4);
  TicksState& t = *app->ticks;
  ASSERT_TRUE(t.timeline.open);
  pick(ToolType::Mover);
  h.move_pointer(on_page(*app, 0, 0.4f, 0.55f));
  h.run_frame(*app);
  h.press();
  h.run_frame(*app);
  // The drag starts once the pointer has moved past the toolkit's threshold.
  h.move_pointer(on_page(*app, 0, 0.45f, 0.57f));
  h.run_frame(*app);
  h.run_frame(*app);
  ASSERT_TRUE(app->board->tools->page.carrying) << "the drag holds the mark";
  ASSERT_TRUE(app->board->tools->selection.has_value());
  t.timeline.scrubber.scrub_to(t.timeline.index, 0);
  h.run_frame(*app);
  ASSERT_TRUE(ticks::timeline_locked(*app));
  EXPECT_FALSE(app->board->tools->selection.has_value());
  EXPECT_FALSE(app->board->tools->page.held.has_value()) << "no second selection is left";
  h.release();
  h.run_frame(*app);
}

TEST_F(FrameTimelineTest, APlayingTimelineMovesOnWithTheClockAndClosesForAnotherDocument) {
  pick(ToolType::Pen);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.6f, 0.4f), 8);
  h.advance(1s);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.6f), on_page(*app, 0, 0.6f, 0.7f), 8);
  app->toggle_rehearsal_timeline();
  TicksState& t = *app->ticks;
  ASSERT_TRUE(t.timeline.open);
  t.timeline.scrubber.to_start(t.timeline.index);
  const auto start = t.timeline.scrubber.cutoff;
  t.timeline.scrubber.toggle_play(t.timeline.index);
  ASSERT_TRUE(t.timeline.scrubber.playing);
  for (int i = 0; i < 40 && t.timeline.scrubber.playing; ++i) {
    h.advance(100ms);
    h.run_frame(*app);
  }
  EXPECT_NE(t.timeline.scrubber.cutoff, start) << "four seconds of play reach the next moment";

  // Without the score on the board the timeline has nothing to show and closes.
  documents::close(*app);
  h.run_frame(*app);
  EXPECT_FALSE(t.timeline.open);
}

// The timeline follows the document, not the id the user writes under: a peer writing under our
// client id moves us to a fresh one and the past stays shown; another document closes it, even
// one that writes under the same client id.
TEST_F(FrameTimelineTest, TheTimelineKnowsTheDocumentByItsOwnIdentity) {
  two_strokes(0.3f, 0.4f, 0.6f, 0.7f);
  app->toggle_rehearsal_timeline();
  TicksState& t = *app->ticks;
  ASSERT_TRUE(t.timeline.open);
  t.timeline.scrubber.step_backward(t.timeline.index);
  h.run_frame(*app);
  ASSERT_TRUE(t.timeline.scrubber.cutoff);
  EXPECT_EQ(app->chrome->current_tool, ToolType::None);

  platform::crdt::Doc& doc = *app->annotations->doc;
  const std::uint64_t id = doc.client_id();
  // A peer that has our marks writes one more under our id.
  platform::crdt::Doc twin(id + 1);
  ASSERT_TRUE(twin.apply_update_v1(doc.encode_state_as_update_v1()).has_value());
  twin.set_client_id(id);
  {
    auto map = twin.get_or_insert_map("scratch_map");
    auto txn = twin.transact_mut();
    map.insert(*txn, "k", platform::crdt::Value(1));
  }
  ASSERT_TRUE(doc.apply_update_v1(twin.encode_state_as_update_v1()).has_value());
  ASSERT_NE(doc.client_id(), id);
  h.run_frame(*app);
  EXPECT_TRUE(t.timeline.open);
  EXPECT_TRUE(t.timeline.scrubber.cutoff);

  // A fresh document in its place (as joining a room seeds one), writing under the same id.
  const std::uint64_t writer = doc.client_id();
  app->seed_annotations();
  app->annotations->doc->set_client_id(writer);
  h.run_frame(*app);
  EXPECT_FALSE(t.timeline.open);
  EXPECT_FALSE(t.timeline.scrubber.cutoff);
  EXPECT_EQ(app->chrome->current_tool, ToolType::Pen);
}

}  // namespace
}  // namespace client::app
