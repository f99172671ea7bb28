/*
 * Drives a gesture engine with made-up face scores and explicit times, so holds and cooldowns are
 * checked to the millisecond without a clock. Each script runs on a fresh engine, because an
 * engine carries its running attempt, its arming and its cooldown from one update to the next.
 * Further tests cover readings, pause and reset, the clamping of the scroll amount, and the JSON
 * form of the settings, where omitted keys keep their defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/src/json_codec.hpp"
#include "shared/src/gesture/gesture_engine.hpp"

TESSALINE_JSON_CODEC(shared::gesture::GestureConfig)

namespace shared::gesture {
namespace {

FaceFeatures eyes(float score) { return {score, score, 0, 0, 0}; }
// The right score is stored before the left, the reverse of the parameters; mixing them up would
// exchange ScrollUp and ScrollDown in the scripts.
FaceFeatures lips(float left, float right, float yaw = 0) { return {0, 0, right, left, yaw}; }

// One frame of a script: the features at a time, and what the engine must answer.
struct Frame {
  std::uint64_t t;
  FaceFeatures f;
  // Empty means that update must return nothing for this frame.
  std::optional<NavAction> fires;
};
struct Case {
  std::string name;
  GestureConfig config;
  std::vector<Frame> frames;
};

GestureConfig inverted() {
  GestureConfig c;
  // Inversion swaps the action but not the timing. Low is set on the left side alone, so its 350
  // ms hold can be told from the 250 ms of the right side.
  c.mapping.invert_lips = true;
  c.sensitivity.lip_left = GestureSensitivity::Low;  // hold 350, cooldown 1000
  return c;
}

TEST(GestureEngine, ScriptsOfFramesFireAsTheSensitivityTableSays) {
  const auto PD = NavAction::PageDown, SD = NavAction::ScrollDown;
  // At Medium a blink must hold for 700 ms and a lip for 250 ms, and firing starts a 1000 ms
  // cooldown. Firing also disarms the gesture: in the second script 0.3 is not open enough to
  // re-arm it, so 4000 gives nothing although 3200 + 700 has passed. After the head turn, timing
  // starts afresh at 1000, hence the blink at 1700.
  const std::vector<Case> cases = {
      {"closed 699 ms then open: nothing", {}, {{0, eyes(0.9f), {}}, {699, eyes(0.9f), {}}, {700, eyes(0.1f), {}}}},
      {"closed 700 ms: one page down, then nothing until the eyes open",
       {},
       {{0, eyes(0.9f), {}}, {700, eyes(0.9f), PD}, {3000, eyes(0.9f), {}}, {3100, eyes(0.3f), {}},
        {3200, eyes(0.9f), {}}, {4000, eyes(0.9f), {}}}},
      {"open to 0.20, closed again: a second blink", {},
       {{0, eyes(0.9f), {}}, {700, eyes(0.9f), PD}, {1800, eyes(0.2f), {}}, {1900, eyes(0.9f), {}},
        {2600, eyes(0.9f), PD}}},
      {"between the thresholds the attempt keeps running", {},
       {{0, eyes(0.6f), {}}, {300, eyes(0.35f), {}}, {699, eyes(0.21f), {}}, {700, eyes(0.49f), PD}}},
      {"a not-a-number eye gives way to the other", {},
       {{0, {NAN, 0.9f, 0, 0, 0}, {}}, {700, {NAN, 0.9f, 0, 0, 0}, PD}}},
      {"both lips 0.5: a tie is the right side, after 250 ms", {},
       {{0, lips(0.5f, 0.5f), {}}, {249, lips(0.5f, 0.5f), {}}, {250, lips(0.5f, 0.5f), SD}}},
      {"a lip side that changes restarts its timing", {},
       {{0, lips(0.0f, 0.5f), {}}, {200, lips(0.5f, 0.0f), {}}, {400, lips(0.5f, 0.0f), {}},
        {450, lips(0.5f, 0.0f), NavAction::ScrollUp}}},
      {"lips re-arm only once both scores fell back", {},
       {{0, lips(0.5f, 0), {}}, {250, lips(0.5f, 0), NavAction::ScrollUp}, {1300, lips(0.5f, 0), {}},
        {1600, lips(0.5f, 0), {}}, {1700, lips(0.1f, 0.1f), {}}, {1800, lips(0.5f, 0), {}},
        {2050, lips(0.5f, 0), NavAction::ScrollUp}}},
      {"inverted lips: the mouth left fires the right action with the left side's hold", inverted(),
       {{0, lips(0.6f, 0), {}}, {349, lips(0.6f, 0), {}}, {350, lips(0.6f, 0), SD}}},
      {"a head turned 31 degrees clears the timing until it is back within 20", {},
       {{0, eyes(0.9f), {}}, {600, {0.9f, 0.9f, 0, 0, 31}, {}}, {700, {0.9f, 0.9f, 0, 0, 21}, {}},
        {1000, {0.9f, 0.9f, 0, 0, 20}, {}}, {1699, eyes(0.9f), {}}, {1700, eyes(0.9f), PD}}},
      {"a cooldown blocks every gesture; a blink is timed from the first frame after it", {},
       {{0, lips(0, 0.5f), {}}, {250, lips(0, 0.5f), SD}, {300, eyes(0.9f), {}}, {1249, eyes(0.9f), {}},
        {1250, eyes(0.9f), {}}, {1949, eyes(0.9f), {}}, {1950, eyes(0.9f), PD}}},
      {"a disabled gesture fires inside (its cooldown holds) but gives nothing",
       [] {
         // The unseen firing at 700 blocks until 1700, so lips held since 800 are timed only from
         // 1700 and fire at 1950.
         GestureConfig c;
         c.mapping.long_blink = NavAction::Disabled;
         return c;
       }(),
       {{0, eyes(0.9f), {}}, {700, eyes(0.9f), {}}, {800, lips(0, 0.5f), {}}, {1699, lips(0, 0.5f), {}},
        {1700, lips(0, 0.5f), {}}, {1950, lips(0, 0.5f), SD}}},
  };
  for (const Case& c : cases) {
    GestureEngine e(c.config);
    for (const Frame& fr : c.frames) {
      const std::optional<ExecutedScroll> got = e.update(fr.f, fr.t);
      // Asserted so that both optionals hold a value when they are dereferenced below. A mismatch
      // ends the whole test, later cases included.
      ASSERT_EQ(got.has_value(), fr.fires.has_value()) << c.name << " at " << fr.t;
      if (got) {
        EXPECT_EQ(got->action, *fr.fires) << c.name << " at " << fr.t;
      }
    }
  }
}

TEST(GestureEngine, ReadingsPauseAndReset) {
  GestureEngine e;
  e.update(eyes(0.9f), 0);
  e.update({0.9f, 0.95f, 0.1f, 0.2f, 0}, 350);
  // The blink score is 0.9, neither 0.95 nor the mean of the two eyes, and 350 of the 700 ms gives
  // a progress of 0.5.
  EXPECT_EQ(e.readings(), (GestureReadings{0.9f, 0.2f, 0.1f, 0.5f, 0.5f, 0.4f, 0.4f, false}));
  // Paused: the attempt is dropped; resumed, the hold counts again from the next closed frame.
  e.set_paused(true);
  // 800 is past the hold begun at 0, so without the pause this frame would fire.
  EXPECT_FALSE(e.update(eyes(0.9f), 800));
  EXPECT_EQ(e.readings().blink_progress, 0);
  e.set_paused(false);
  EXPECT_FALSE(e.update(eyes(0.9f), 900));
  EXPECT_FALSE(e.update(eyes(0.9f), 1599));
  EXPECT_TRUE(e.update(eyes(0.9f), 1600));
  // Reset keeps the pause and the settings, and re-arms a blink whose eyes never opened.
  e.set_paused(true);
  e.reset();
  EXPECT_TRUE(e.paused());
  EXPECT_EQ(e.readings(), GestureReadings{});
  e.set_paused(false);
  EXPECT_FALSE(e.update(eyes(0.9f), 1700));
  // The blink at 1600 would block until 2600. Firing at 2400 shows that reset drops the cooldown
  // as well.
  EXPECT_TRUE(e.update(eyes(0.9f), 2400));
}

TEST(GestureEngine, TheScrollShareIsClamped) {
  // Stored share, then the share handed out: the limits are 0.05 and 1, and not-a-number falls
  // back to the default 0.3.
  const std::pair<float, float> rows[] = {{0.01f, 0.05f}, {2.0f, 1.0f}, {NAN, 0.3f}, {0.33f, 0.33f}};
  for (const auto& [stored, handed] : rows) {
    GestureConfig c;
    c.mapping.scroll_percent = stored;
    c.mapping.lip_right = NavAction::ScrollDown;
    GestureEngine e(c);
    e.update(lips(0, 0.5f), 0);
    const auto got = e.update(lips(0, 0.5f), 250);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->amount, handed) << stored;
  }
}

TEST(GestureConfigJson, PartialAndOddFormsRead) {
  struct Row {
    std::string name, json;
    std::optional<std::string> error;
  };
  // Rows without an error must all give the same record: the defaults with the long blink
  // disabled. In the array form the first inner list fills sensitivity and the second mapping, and
  // values left off the end keep their defaults.
  const std::vector<Row> rows = {
      {"only the long blink's action", R"({"mapping": {"long_blink": "Disabled"}})", {}},
      {"a variant as a one-key object", R"({"mapping": {"long_blink": {"Disabled": null}}})", {}},
      {"as arrays of values in key order", R"([["Medium"], ["Disabled"]])", {}},
      {"a name outside the list", R"({"mapping": {"lip_left": "Jump"}})", "unknown variant"},
      {"a key given twice", R"({"mapping": {"long_blink": "Disabled", "long_blink": "PageUp"}})",
       "duplicate field `long_blink`"},
      {"invert_lips not a bool", R"({"mapping": {"invert_lips": 1}})", "invalid type"},
      {"surplus values", R"([{}, {}, 3])", "trailing characters"},
  };
  for (const Row& r : rows) {
    const auto got = base::json::read<GestureConfig>(r.json);
    if (r.error) {
      ASSERT_FALSE(got) << r.name;
      EXPECT_NE(got.error().find(*r.error), std::string::npos) << r.name << ": " << got.error();
      continue;
    }
    // The message is streamed only on failure, so error() is not called on a result that holds a
    // value.
    ASSERT_TRUE(got) << r.name << ": " << got.error();
    GestureConfig want;
    want.mapping.long_blink = NavAction::Disabled;
    EXPECT_EQ(*got, want) << r.name;
  }
  // Key order matters because the array form reads by position: lip_left precedes lip_right under
  // sensitivity but follows it under mapping.
  EXPECT_EQ(base::json::write(GestureConfig{}),
            R"({"sensitivity":{"long_blink":"Medium","lip_left":"Medium","lip_right":"Medium"},)"
            R"("mapping":{"long_blink":"PageDown","lip_right":"ScrollDown","lip_left":"ScrollUp",)"
            R"("invert_lips":false,"scroll_percent":0.3}})");
}

}  // namespace
}  // namespace shared::gesture
