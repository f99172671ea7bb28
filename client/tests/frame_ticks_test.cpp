#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sync/annotation_document.hpp"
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

class FrameTicksTest : public frame_testing::BlankScoreApp {
 protected:
  FrameTicksTest() : BlankScoreApp(shared_harness(), 2) {}

  // Every hook records its name (and the tool in hand) into `calls`.
  void record_hooks() {
    TickHooks& k = app->ticks->hooks;
    auto note = [this](const char* name) { calls.emplace_back(name); };
    k.hands_free_frame = [note](PdfViewerApp&, bool shown) { note(shown ? "hands-free" : "hands-free hidden"); };
    k.toggle_hands_free_pause = [note](PdfViewerApp&, double) { note("pause"); };
    k.reset_preferences = [note](PdfViewerApp&) { note("preferences reset"); };
    k.tick_hidden_bars = [note](PdfViewerApp&) { note("hidden bars"); };
    k.acoustic_turn_frame = [note](PdfViewerApp&, bool) { note("acoustic"); };
    k.tick_audition_verdicts = [note](PdfViewerApp&) {
      note("verdicts");
      return false;
    };
    k.room_audition_players = [note](PdfViewerApp&) {
      note("room auditions");
      return false;
    };
    k.passage_audition_frame = [note](PdfViewerApp&) {
      note("passage");
      return false;
    };
    k.clear_audition = [note](PdfViewerApp&) { note("clear audition"); };
    k.score_playback_frame = [note](PdfViewerApp&) {
      note("playback");
      return false;
    };
    k.forget_bar_fixer_session = [note](PdfViewerApp&) { note("forget fixer"); };
    k.bar_fixer_frame = [note](PdfViewerApp&) {
      note("fixer");
      return false;
    };
  }
  std::vector<std::string> one_frame() {
    calls.clear();
    h.run_frame(*app);
    return calls;
  }

  std::vector<std::string> calls;
};

TEST_F(FrameTicksTest, EachFrameRunsTheTimedFeaturesInOrderUnderTheirConditions) {
  record_hooks();
  struct Case {
    ToolType tool;
    std::vector<std::string> want;
  };
  const std::vector<std::string> head = {"hands-free", "hidden bars", "acoustic", "verdicts", "room auditions"};
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  // In this order: a plain tool, the passage audition, the bar fixer taken up, kept, put down.
  const std::vector<Case> cases = {
      {ToolType::Pen, with({"clear audition", "playback"})},
      {ToolType::PassageAudition, with({"passage", "playback"})},
      {ToolType::BarFixer, with({"clear audition", "playback", "forget fixer", "fixer"})},
      {ToolType::BarFixer, with({"clear audition", "playback", "fixer"})},
      {ToolType::Pen, with({"clear audition", "playback", "forget fixer"})},
  };
  one_frame();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    app->chrome->current_tool = cases[i].tool;
    EXPECT_EQ(one_frame(), cases[i].want) << "case " << i;
  }
}

TEST_F(FrameTicksTest, ThePauseAndPreferencesKeysAreTakenAndActOnlyWithoutADialog) {
  record_hooks();
  app->ticks->hooks.hands_free_frame = nullptr;
  app->ticks->hooks.tick_hidden_bars = nullptr;
  app->ticks->hooks.acoustic_turn_frame = nullptr;
  app->ticks->hooks.tick_audition_verdicts = nullptr;
  app->ticks->hooks.room_audition_players = nullptr;
  app->ticks->hooks.clear_audition = nullptr;
  app->ticks->hooks.score_playback_frame = nullptr;

  h.tap_key(sh::Key::A, ctrl(true));
  EXPECT_EQ(one_frame(), std::vector<std::string>{"pause"});
  // Control+A alone is not the pause key.
  h.tap_key(sh::Key::A, ctrl());
  EXPECT_EQ(one_frame(), std::vector<std::string>{});

  h.tap_key(sh::Key::Comma, ctrl());
  EXPECT_EQ(one_frame(), std::vector<std::string>{"preferences reset"});
  EXPECT_TRUE(app->ticks->preferences_open);
  // Already open: not reset again.
  h.tap_key(sh::Key::Comma, ctrl());
  EXPECT_EQ(one_frame(), std::vector<std::string>{});
}

TEST_F(FrameTicksTest, TheStaffBarsPlaybackIsKeptWhileItPlaysAndDroppedWithItsLabelAtItsEnd) {
  auto& staff = app->board->tools->instruments->staff;
  auto player = audio::ScorePlayer::play_single_note(1, 60, 1, 0.2f);
  ASSERT_TRUE(player) << player.error();
  staff.player = std::move(*player);
  staff.playing = "bar-1";
  staff.playing_copy = shared::staff_bar::StaffBarData{};
  // Paused, it never reaches its end: the frames keep it and its label.
  staff.player->pause();
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(staff.player);
  EXPECT_EQ(staff.playing, std::optional<std::string>("bar-1"));

  staff.player->resume();
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (staff.player && std::chrono::steady_clock::now() < until) h.run_frame(*app);
  EXPECT_FALSE(staff.player);
  EXPECT_FALSE(staff.playing);
  EXPECT_FALSE(staff.playing_copy);
}

TEST_F(FrameTicksTest, TheChordsRowsChordIsKeptWhileItSoundsAndForgottenAtItsEnd) {
  auto& it = *app->board->tools->instruments;
  auto player = audio::ScorePlayer::play_single_note(1, 60, 1, 0.2f);
  ASSERT_TRUE(player) << player.error();
  it.chord_player = std::move(*player);
  it.sounding_chord = "chord-1";
  it.chord_player->pause();
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(it.chord_player);
  EXPECT_EQ(it.sounding_chord, std::optional<std::string>("chord-1"));

  it.chord_player->resume();
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (it.chord_player && std::chrono::steady_clock::now() < until) h.run_frame(*app);
  EXPECT_FALSE(it.chord_player);
  EXPECT_FALSE(it.sounding_chord) << "the row's button reads Play again";
}

TEST_F(FrameTicksTest, TheTimelineShortcutShowsThePastPutsTheToolAwayAndBlocksUndo) {
  pick(ToolType::Pen);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.6f, 0.4f), 8);
  // Far enough apart to be two undo steps.
  h.advance(2s);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.6f), on_page(*app, 0, 0.6f, 0.7f), 8);
  ASSERT_EQ(stored().strokes.size(), 2u);

  h.tap_key(sh::Key::T, ctrl(true));
  h.run_frames_until_idle(*app, 4);
  TicksState& t = *app->ticks;
  ASSERT_TRUE(t.timeline.open);
  ASSERT_EQ(t.timeline.index.entries.size(), 2u);

  // Back to the first stroke: the past is shown, the pen goes out of hand and undo waits.
  t.timeline.scrubber.scrub_to(t.timeline.index, 0);
  h.run_frame(*app);
  EXPECT_TRUE(ticks::timeline_locked(*app));
  EXPECT_EQ(app->chrome->current_tool, ToolType::None);
  h.tap_key(sh::Key::Z, ctrl());
  h.run_frame(*app);
  EXPECT_EQ(stored().strokes.size(), 2u) << "undo is blocked while the timeline holds the view";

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

TEST_F(FrameTicksTest, APlayingTimelineMovesOnWithTheClockAndClosesForAnotherDocument) {
  pick(ToolType::Pen);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.6f, 0.4f), 8);
  h.advance(1s);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.6f), on_page(*app, 0, 0.6f, 0.7f), 8);
  ticks::toggle_rehearsal_timeline(*app);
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

TEST_F(FrameTicksTest, ARecapReplayFindingNothingGivesUpAfterTenSecondsWithItsSentence) {
  ASSERT_TRUE(app->rooms->students);
  app->rooms->students->replay = shared::lesson_recap::ReplayWindow{1, 2};
  const AppMode before = app->mode;
  app->mode = mode::Room{"ABC123", std::nullopt, false};
  const std::size_t toasts = app->board->toasts.size();
  h.run_frame(*app);
  h.advance(9s);
  h.run_frame(*app);
  EXPECT_EQ(app->board->toasts.size(), toasts) << "still waiting for the room's marks";
  h.advance(2s);
  h.run_frame(*app);
  ASSERT_EQ(app->board->toasts.size(), toasts + 1);
  EXPECT_EQ(app->board->toasts.back(), "Nothing was marked in that rehearsal to replay.");
  EXPECT_FALSE(app->rooms->students->replay.has_value());
  app->mode = before;
}

}  // namespace
}  // namespace client::app
