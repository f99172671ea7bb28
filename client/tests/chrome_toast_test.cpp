/*
 * Checks the two kinds of toast against a clock passed in as a number, so no test waits. Each
 * frame function takes the toast by reference and clears it once its time is over or its room is
 * left, so the caller's variable doubles as the state and calls must follow in time order.
 */
#include <gtest/gtest.h>

#include "client/src/ui/chrome/toast.hpp"

namespace client::ui::chrome {
namespace {

TEST(GenericToast, ShownUntilThreeSeconds) {
  PendingToast p{"Saved", 100.0};
  EXPECT_EQ(generic_toast_frame(p, 100.0), "Saved");
  EXPECT_EQ(generic_toast_frame(p, 102.99), "Saved");
  EXPECT_EQ(generic_toast_frame(p, 103.0), std::nullopt);
  EXPECT_FALSE(p.message);
  EXPECT_EQ(generic_toast_frame(p, 103.0), std::nullopt);
  // Without a start time the age cannot be known, so the message is not shown at all.
  PendingToast unknown_time{"x", std::nullopt};
  EXPECT_EQ(generic_toast_frame(unknown_time, 0), std::nullopt);
  EXPECT_EQ(generic_toast_origin({1000, 800}), (Vec2{500, 300}));
}

TEST(ParticipantToast, OpacityRiseAndRepaint) {
  struct Case {
    double age;
    float opacity, rise;
    std::optional<double> repaint;
  };
  // The toast fades in and rises over 0.2 s, holds until 3.2 s and fades out by 3.6 s: at 3.4 s,
  // (3.6 - 3.4) / 0.4 = 0.5. While it moves the next repaint is due at once; during the hold it
  // waits for the fade-out, so at 1.0 s that is 2.2 s away.
  for (const Case& c : {Case{0.0, 0, 6, 0.0}, Case{0.1, 0.5f, 3, 0.0}, Case{0.2, 1, 0, 3.0}, Case{1.0, 1, 0, 2.2},
                        Case{3.2, 1, 0, 0.0}, Case{3.4, 0.5f, 0, 0.0}, Case{3.6, 0, 0, std::nullopt}}) {
    EXPECT_NEAR(participant_opacity(c.age), c.opacity, 1e-5) << c.age;
    std::optional<ParticipantToast> t = ParticipantToast{"A joined the stand", {}, 0.0};
    const auto f = participant_toast_frame(t, true, false, c.age, std::nullopt, Rect{{0, 30}, {1200, 800}});
    EXPECT_EQ(f.draw, c.age < 3.6) << c.age;
    EXPECT_NEAR(participant_rise(c.age), c.rise, 1e-5) << c.age;
    // A fresh toast, because the frame call above empties t at 3.6 s.
    const auto r = ParticipantToast{"A joined the stand", {}, 0.0}.next_repaint(c.age);
    ASSERT_EQ(r.has_value(), c.repaint.has_value()) << c.age;
    if (r) {
      EXPECT_NEAR(*r, *c.repaint, 1e-9) << c.age;
    }
  }
}

TEST(ParticipantToast, ClickShortensAnchorFollowsTheRoomPill) {
  const Rect free_area{{0, 30}, {1200, 800}};
  std::optional<ParticipantToast> t = ParticipantToast{"Ana joined the stand", std::nullopt, 10.0};
  // A click at 1 s sends it to its fade-out; it is gone 0.4 s later.
  auto f = participant_toast_frame(t, true, true, 11.0, Rect{{1000, 740}, {1188, 788}}, free_area);
  EXPECT_TRUE(f.draw);
  // Right-aligned with the room pill and 8 above its top edge.
  EXPECT_EQ(f.anchor, (Vec2{1188, 732}));
  // The click moves the start time back so that the age becomes 3.2 s, where the fade-out begins.
  EXPECT_DOUBLE_EQ(t->shown_at, 11.0 - 3.2);
  f = participant_toast_frame(t, true, false, 11.2, std::nullopt, free_area);
  EXPECT_NEAR(participant_opacity(11.2 - t->shown_at), 0.5f, 1e-5);
  EXPECT_EQ(f.anchor, (Vec2{1188, 788}));  // no room pill: 12 in from the free area's corner
  f = participant_toast_frame(t, true, false, 11.4, std::nullopt, free_area);
  EXPECT_FALSE(f.draw);
  EXPECT_FALSE(t);

  // A click at 3.3 s changes nothing.
  t = ParticipantToast{"Ana left the stand", std::string("2 on the stand"), 0.0};
  f = participant_toast_frame(t, true, true, 3.3, std::nullopt, free_area);
  // Already fading at 3.3 s; moving the start to age 3.2 s here would make it jump back to full
  // opacity.
  EXPECT_DOUBLE_EQ(t->shown_at, 0.0);
  EXPECT_NEAR(participant_opacity(3.3 - t->shown_at), 0.75f, 1e-5);

  // Leaving the room drops it.
  f = participant_toast_frame(t, false, false, 3.31, std::nullopt, free_area);
  // At 3.31 s its age alone would still keep it on screen.
  EXPECT_FALSE(f.draw);
  EXPECT_FALSE(t);
}

}  // namespace
}  // namespace client::ui::chrome
