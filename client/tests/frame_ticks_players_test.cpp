// The players the instrument rows keep while they sound, and a recap link's replay that finds
// nothing, as the frame's timed features carry them on.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/tests/app_blank_score_fixture.hpp"
#include "client/tests/frame_ticks_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/support/eventually.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
using namespace frame_testing;
using namespace std::chrono_literals;

sh::Harness& players_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class FrameTimedPlayersTest : public frame_testing::BlankScoreApp {
 protected:
  FrameTimedPlayersTest() : BlankScoreApp(players_harness(), 2) {}
};

TEST_F(FrameTimedPlayersTest, TheStaffBarsPlaybackIsKeptWhileItPlaysAndDroppedWithItsLabelAtItsEnd) {
  const auto error = hold_paused_staff_player(*app, "bar-1");
  ASSERT_FALSE(error) << *error;
  // Paused, it never reaches its end: the frames keep it and its label.
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(staff_player(*app).player);
  EXPECT_EQ(staff_player(*app).label, std::optional<std::string>("bar-1"));

  resume_staff_player(*app);
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (staff_player(*app).player && std::chrono::steady_clock::now() < until) h.run_frame(*app);
  EXPECT_FALSE(staff_player(*app).player);
  EXPECT_FALSE(staff_player(*app).label);
  EXPECT_FALSE(staff_player(*app).copy);
}

TEST_F(FrameTimedPlayersTest, TheChordsRowsChordIsKeptWhileItSoundsAndForgottenAtItsEnd) {
  const auto error = hold_paused_chord_player(*app, "chord-1");
  ASSERT_FALSE(error) << *error;
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(chord_player(*app).player);
  EXPECT_EQ(chord_player(*app).label, std::optional<std::string>("chord-1"));

  resume_chord_player(*app);
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (chord_player(*app).player && std::chrono::steady_clock::now() < until) h.run_frame(*app);
  EXPECT_FALSE(chord_player(*app).player);
  EXPECT_FALSE(chord_player(*app).label) << "the row's button reads Play again";
}

// The frames come only when asked for: a sounding chord asks for the next within 50 ms, so that its
// end is seen, and the frame that drops it asks for one more, in which the row reads Play again
// (else the row would read Stop over a chord long ended until the user moved the pointer).
TEST_F(FrameTimedPlayersTest, ASoundingChordAsksForFramesUntilItsEndIsShown) {
  const bool rested = test_support::eventually([&] {
    h.advance(100ms);
    return !h.run_frame(*app).repaint_requested;
  });
  ASSERT_TRUE(rested) << "with nothing sounding the program waits for the user";
  const auto error = hold_paused_chord_player(*app, "chord-1");
  ASSERT_FALSE(error) << *error;
  resume_chord_player(*app);
  const auto until = std::chrono::steady_clock::now() + 5s;
  sh::FrameResult last;
  int sounding_frames = 0;
  while (chord_player(*app).player && std::chrono::steady_clock::now() < until) {
    last = h.run_frame(*app);
    if (!chord_player(*app).player) break;
    ++sounding_frames;
    EXPECT_TRUE(last.repaint_requested || (last.repaint_after && *last.repaint_after <= 50ms))
        << "a frame while the chord sounds";
  }
  EXPECT_GT(sounding_frames, 0);
  EXPECT_FALSE(chord_player(*app).player);
  EXPECT_TRUE(last.repaint_requested) << "the frame that dropped the chord asks for the one that shows Play";
}

TEST_F(FrameTimedPlayersTest, APausedPassageAuditionAsksForNoFrameAndAPlayingOneForEachFrame) {
  const auto error = hold_paused_passage_player(*app);
  ASSERT_FALSE(error) << *error;
  // Paused, nothing on the board moves: with the clock moving on (the widgets' short animations
  // and the start's own work ending) the program comes to rest and waits for the user.
  const bool rested = test_support::eventually([&] {
    h.advance(100ms);
    return !h.run_frame(*app).repaint_requested;
  });
  ASSERT_TRUE(passage_player(*app));
  EXPECT_TRUE(rested);

  resume_passage_player(*app);
  EXPECT_TRUE(h.run_frame(*app).repaint_requested) << "the playing passage's dial moves on";
  // At its end the player is dropped with one more frame, which shows Play again.
  const auto until = std::chrono::steady_clock::now() + 5s;
  sh::FrameResult last;
  while (passage_player(*app) && std::chrono::steady_clock::now() < until) last = h.run_frame(*app);
  EXPECT_FALSE(passage_player(*app));
  EXPECT_TRUE(last.repaint_requested);
}

TEST_F(FrameTimedPlayersTest, ARecapReplayFindingNothingGivesUpAfterTenSecondsWithItsSentence) {
  ASSERT_TRUE(has_students(*app));
  ask_replay(*app, 1, 2);
  const AppMode before = app->mode;
  app->mode = mode::Room{"ABC123", std::nullopt, false};
  const std::size_t toasts = board_toasts(*app).size();
  h.run_frame(*app);
  h.advance(9s);
  h.run_frame(*app);
  EXPECT_EQ(board_toasts(*app).size(), toasts) << "still waiting for the room's marks";
  h.advance(2s);
  h.run_frame(*app);
  ASSERT_EQ(board_toasts(*app).size(), toasts + 1);
  EXPECT_EQ(board_toasts(*app).back(), "Nothing was marked in that rehearsal to replay.");
  EXPECT_FALSE(replay_asked(*app));
  app->mode = before;
}

}  // namespace
}  // namespace client::app
