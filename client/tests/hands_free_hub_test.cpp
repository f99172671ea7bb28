/*
 * Drives the gesture hub by hand on an invented clock, so holds and cooldowns of seconds are
 * tested without waiting. Feeder turns millisecond offsets into instants counted from the hub's
 * own epoch and passes on face features with a head pitch. Closed eyes come out of take_commands
 * as page turns, and pitches come out of take_head_steps as nods once head tempo is on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "client/src/hands_free/hub.hpp"

namespace client::hands_free::hub {
namespace {

using namespace std::chrono_literals;
using shared::metronome::HeadGesture;

// The same values frame_features gives when it has too few scores for a face, so a feed without
// features tests the pitch alone.
const FaceFeatures kAway{0, 0, 0, 0, 90};

// Feeds pitches at the given milliseconds since the hub's epoch and returns the nods taken.
struct Feeder {
  GestureHub hub;
  // Must stay below hub: members are initialised in declaration order, and this one reads the hub.
  Instant epoch = hub.with_state([](HubState& s) { return s.epoch; });
  void feed(std::uint64_t ms, float pitch, const FaceFeatures& f = kAway) {
    hub.feed_with_pitch(f, epoch + std::chrono::milliseconds(ms), pitch);
  }
};

TEST(GestureHub, HeadNodsCountOncePerHoldAndComeBackToRest) {
  struct Row {
    std::string name;
    std::vector<std::pair<std::uint64_t, float>> pitches;  // the first calibrates the baseline at 0
    std::vector<HeadGesture> steps;
  };
  // The hold runs from the first raised frame: 100 to 349 is 249 ms, 100 to 350 is 250. In the
  // cooldown row the first step falls at 350 and the second is there by 1350, 1000 ms later. The
  // NAN at 200 does not restart the hold begun at 100.
  const std::vector<Row> rows = {
      {"13 degrees up for 249 ms", {{0, 0}, {100, 13}, {349, 13}}, {}},
      {"13 degrees up for 250 ms", {{0, 0}, {100, 13}, {350, 13}}, {HeadGesture::HeadUp}},
      {"held for seconds: one step", {{0, 0}, {100, 13}, {350, 13}, {2000, 13}, {5000, 14}}, {HeadGesture::HeadUp}},
      {"back to rest and up again after the cooldown",
       {{0, 0}, {100, 13}, {350, 13}, {500, 2}, {1200, 13}, {1460, 13}},
       {HeadGesture::HeadUp, HeadGesture::HeadUp}},
      {"up again within the cooldown waits for it", {{0, 0}, {100, 13}, {350, 13}, {500, 2}, {600, 13}, {1349, 13}, {1350, 13}},
       {HeadGesture::HeadUp, HeadGesture::HeadUp}},
      {"lowered", {{0, 0}, {100, -12}, {350, -12}}, {HeadGesture::HeadDown}},
      {"10 degrees for long: no step", {{0, 0}, {100, 10}, {5000, 10}, {9000, 10}}, {}},
      {"not a number changes nothing", {{0, 0}, {100, 13}, {200, NAN}, {350, 13}}, {HeadGesture::HeadUp}},
  };
  for (const Row& r : rows) {
    // A new hub for each row, or the last row's baseline and cooldown would carry over.
    Feeder f;
    f.hub.set_head_tempo(true);
    for (const auto& [t, p] : r.pitches) f.feed(t, p);
    EXPECT_EQ(f.hub.take_head_steps(), r.steps) << r.name;
  }
}

TEST(GestureHub, TheBaselineFollowsOnlyAtRestAndHeadTempoOffDropsNods) {
  Feeder f;
  f.hub.set_head_tempo(true);
  f.feed(0, 0);
  f.feed(4000, 10);  // outside the dead zone: the baseline stays
  EXPECT_EQ(f.hub.with_state([](HubState& s) { return s.head.baseline; }), 0.0f);
  f.feed(8000, 4);  // at rest: 4 s moves it by 1 - 1/e of the way
  // The time counts from the previous frame at 4000, although that one left the baseline alone: 4
  // * (1 - 1/e) is about 2.53. Counted from 0 it would be about 3.46.
  EXPECT_NEAR(f.hub.with_state([](HubState& s) { return s.head.baseline; }), 4 * (1 - std::exp(-1.0f)), 1e-4);
  f.feed(8100, 20);
  f.feed(8400, 20);
  f.hub.set_head_tempo(false);
  EXPECT_TRUE(f.hub.take_head_steps().empty());
  // On again: the next finite pitch is the new baseline.
  f.hub.set_head_tempo(true);
  f.feed(9000, NAN);
  EXPECT_EQ(f.hub.with_state([](HubState& s) { return s.head.state; }), HeadState::Calibrating);
  f.feed(9100, 30);
  EXPECT_EQ(f.hub.with_state([](HubState& s) { return s.head.baseline; }), 30.0f);
  // The metronome's sensitivity is taken while tracking.
  f.hub.set_head_params({100, 500, 8, 3});
  // 9 degrees above the new baseline of 30, held for 100 ms. The table above gives no step even
  // for 10 degrees with the default parameters.
  f.feed(9300, 39);
  f.feed(9400, 39);
  EXPECT_EQ(f.hub.take_head_steps(), std::vector<HeadGesture>{HeadGesture::HeadUp});
}

TEST(GestureHub, CommandsQueueUnlessTheEngineIsOffAndResetDropsThem) {
  Feeder f;
  const FaceFeatures closed{0.9f, 0.9f, 0, 0, 0};
  f.feed(0, NAN, closed);
  f.feed(700, NAN, closed);
  f.hub.reset();
  EXPECT_TRUE(f.hub.take_commands().empty());
  // Open eyes part the two closures, so the second is timed from 900 and lasts 700 ms by 1600.
  f.feed(800, NAN, {0, 0, 0, 0, 0});
  f.feed(900, NAN, closed);
  f.feed(1600, NAN, closed);
  const std::vector<ExecutedScroll> got = f.hub.take_commands();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].action, shared::gesture::NavAction::PageDown);
  EXPECT_TRUE(f.hub.take_commands().empty());
  // With the engine off nods still count.
  f.hub.with_state([](HubState& s) { s.engine_enabled = false; });
  f.hub.set_head_tempo(true);
  // Sets the nod baseline to 0 before the eyes close. They then stay closed for 1000 ms, longer
  // than the 700 that turned a page above.
  f.feed(2000, 0, {0, 0, 0, 0, 0});
  f.feed(3000, NAN, closed);
  f.feed(3100, 13, closed);
  f.feed(4000, 13, closed);
  EXPECT_TRUE(f.hub.take_commands().empty());
  EXPECT_EQ(f.hub.take_head_steps().size(), 1u);
  f.hub.fail("The camera stopped: gone");
  EXPECT_EQ(f.hub.take_failure(), "The camera stopped: gone");
  EXPECT_EQ(f.hub.take_failure(), std::nullopt);
}

}  // namespace
}  // namespace client::hands_free::hub
