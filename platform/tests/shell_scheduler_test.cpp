#include <gtest/gtest.h>

#include <vector>

#include "platform/src/shell/scheduler.hpp"

namespace platform::shell {
namespace {

using namespace std::chrono_literals;

const Instant t0 = Instant(std::chrono::hours(1000));

// Runs the frames owed at `now` (the start-up and settle frames).
int run_owed_frames(FrameScheduler& s, Instant now) {
  int n = 0;
  while (s.frame_due(now) && n < 100) {
    s.frame_started(now);
    ++n;
  }
  return n;
}

TEST(ShellScheduler, StartsWithAFrameAndItsSettleFrames) {
  FrameScheduler s(t0, 30s);
  EXPECT_TRUE(s.frame_due(t0));
  EXPECT_EQ(run_owed_frames(s, t0), 1 + FrameScheduler::kSettleFrames);
  EXPECT_FALSE(s.frame_due(t0));
}

TEST(ShellScheduler, InputGivesOneFrameAndSettleFrames) {
  FrameScheduler s(t0, 30s);
  run_owed_frames(s, t0);
  s.input_arrived();
  EXPECT_EQ(run_owed_frames(s, t0 + 1s), 1 + FrameScheduler::kSettleFrames);
}

// Runs the frames owed at `now`, each reported as changing the window or not by `changes`.
int run_owed_frames(FrameScheduler& s, Instant now, const std::vector<bool>& changes) {
  int n = 0;
  while (s.frame_due(now) && n < 100) {
    s.frame_started(now);
    s.frame_finished(n < int(changes.size()) && changes[size_t(n)]);
    ++n;
  }
  return n;
}

TEST(ShellScheduler, SettleFramesLastOnlyWhileFramesChange) {
  struct Row {
    const char* name;
    std::vector<bool> changes;  // of the input frame and those after it
    int frames;
  };
  const Row rows[] = {
      {"input frame changed nothing", {false}, 1},
      {"input frame changed, the next did not", {true, false}, 2},
      {"every frame changed", {true, true, true, true}, 1 + FrameScheduler::kSettleFrames},
  };
  for (const Row& row : rows) {
    FrameScheduler s(t0, 30s);
    run_owed_frames(s, t0);
    s.input_arrived();
    EXPECT_EQ(run_owed_frames(s, t0 + 1s, row.changes), row.frames) << row.name;
    EXPECT_FALSE(s.frame_due(t0 + 1s)) << row.name;
  }
}

TEST(ShellScheduler, AnUnchangedFrameKeepsARepaintAskedDuringIt) {
  FrameScheduler s(t0, 30s);
  run_owed_frames(s, t0);
  s.input_arrived();
  s.frame_started(t0 + 1s);
  s.repaint_now();  // asked while the frame ran
  s.frame_finished(false);
  EXPECT_EQ(run_owed_frames(s, t0 + 1s, {false}), 1);
}

TEST(ShellScheduler, ImmediateRepaintIsOneFrame) {
  FrameScheduler s(t0, 30s);
  run_owed_frames(s, t0);
  s.repaint_now();
  EXPECT_EQ(run_owed_frames(s, t0), 1);
}

TEST(ShellScheduler, RepaintAtIsDueAtItsDeadlineAndTheEarliestWins) {
  FrameScheduler s(t0, 30s);
  run_owed_frames(s, t0);
  s.repaint_at(t0 + 500ms);
  s.repaint_at(t0 + 200ms);
  s.repaint_at(t0 + 900ms);
  EXPECT_FALSE(s.frame_due(t0 + 199ms));
  EXPECT_EQ(s.wait_time(t0), Duration(200ms));
  EXPECT_TRUE(s.frame_due(t0 + 200ms));
  s.frame_started(t0 + 200ms);
  // The frame answered every request made before it.
  EXPECT_FALSE(s.frame_due(t0 + 10s));
  EXPECT_FALSE(s.repaint_deadline().has_value());
}

TEST(ShellScheduler, AFrameForInputAnswersAPendingDeadline) {
  FrameScheduler s(t0, 30s);
  run_owed_frames(s, t0);
  s.repaint_at(t0 + 1s);
  s.input_arrived();
  run_owed_frames(s, t0 + 10ms);
  EXPECT_FALSE(s.frame_due(t0 + 2s));
}

TEST(ShellScheduler, AbsorbsSignalRequests) {
  FrameScheduler s(t0, 30s);
  run_owed_frames(s, t0);
  s.absorb({false, t0 + 50ms});
  EXPECT_FALSE(s.frame_due(t0));
  EXPECT_TRUE(s.frame_due(t0 + 50ms));
  s.frame_started(t0 + 50ms);
  s.absorb({true, std::nullopt});
  EXPECT_TRUE(s.frame_due(t0 + 50ms));
}

TEST(ShellScheduler, SavesEveryIntervalCountedFromTheLastSave) {
  FrameScheduler s(t0, 30s);
  EXPECT_FALSE(s.save_due(t0));
  EXPECT_FALSE(s.save_due(t0 + 29'999ms));
  EXPECT_TRUE(s.save_due(t0 + 30s));
  // A late save moves the next one: 30 s after it, not after the missed slot.
  s.saved(t0 + 31s);
  EXPECT_FALSE(s.save_due(t0 + 60s));
  EXPECT_TRUE(s.save_due(t0 + 61s));
}

TEST(ShellScheduler, SleepsUntilTheNextSaveWhenNothingElseIsAsked) {
  FrameScheduler s(t0, 30s);
  run_owed_frames(s, t0);
  EXPECT_EQ(s.wait_time(t0 + 10s), Duration(20s));
  s.repaint_at(t0 + 45s);  // later than the save
  EXPECT_EQ(s.wait_time(t0 + 10s), Duration(20s));
  EXPECT_EQ(s.wait_time(t0 + 30s), Duration::zero());  // the save is due
  s.saved(t0 + 30s);
  EXPECT_EQ(s.wait_time(t0 + 30s), Duration(15s));
}

TEST(ShellScheduler, AnIntervalChangeTakesEffectAtOnce) {
  FrameScheduler s(t0, 30s);
  s.set_autosave_interval(5s);
  EXPECT_TRUE(s.save_due(t0 + 5s));
  s.set_autosave_interval(Duration::zero());  // clamped, never a busy loop of saves
  EXPECT_FALSE(s.save_due(t0));
}

}  // namespace
}  // namespace platform::shell
