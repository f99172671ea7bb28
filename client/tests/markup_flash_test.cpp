/*
 * Feeds timed arrivals of remote marks into the flash state and checks what it would show at
 * chosen clock values. Raw wire fields first pass through a validating step; accepted events are
 * then ingested with a style and a millisecond time, and beacons, the toast and the vignette level
 * are read back for a given moment. No real clock runs, so each expected level follows from the
 * times passed in. The presenter's flash input is checked separately at the end.
 */
#include "client/src/sync/markup_flash.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace client::sync::markup_flash {
namespace {

// The position is finite, so from_wire yields a value and the dereference holds.
MarkupArrivalEvent event(uint16_t page = 0, std::string user = "bob") {
  return *MarkupArrivalEvent::from_wire(std::move(user), page, "Pen stroke", 0.5f, 0.5f);
}

TEST(MarkupFlash, WireEventsAreMadeSafe) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(MarkupArrivalEvent::from_wire("bob", 0, "x", nan, 0.5f));
  EXPECT_FALSE(MarkupArrivalEvent::from_wire("bob", 0, "x", 0.5f, inf));
  auto e = MarkupArrivalEvent::from_wire("bob", 3, "Text", -0.5f, 1.7f);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->pos, (Point{0, 1}));
  // Control characters and blanks leave nothing to show, so the label falls back to "Mark".
  EXPECT_EQ(sanitize_kind("\x01\x1f\u0085 \t"), "Mark");
  EXPECT_EQ(sanitize_kind(std::string(60, 'k')), std::string(40, 'k'));
  EXPECT_EQ(sanitize_kind("Fingering\n é"), "Fingering é");
  // Page indexes count from 0 and the message from 1.
  EXPECT_EQ((ArrivalToast{event(0), 0}).message(), "bob added Pen stroke on Page 1");
}

TEST(MarkupFlash, BeaconsToastsAndTheVignette) {
  ArrivalFlashState s;
  for (int i = 0; i < 9; ++i)
    s.ingest(event(static_cast<uint16_t>(i)), true, model::MarkupArrivalFlashStyle::vibrant, 100u * i);
  ASSERT_EQ(s.beacons.size(), 8u);
  EXPECT_EQ(s.beacons.front().page_index, 1) << "the first one dropped";

  ArrivalFlashState t;
  t.ingest(event(1, "ann"), false, model::MarkupArrivalFlashStyle::subtle, 1000);
  t.ingest(event(2, "cy"), false, model::MarkupArrivalFlashStyle::subtle, 1100);
  ASSERT_TRUE(t.current_toast(1100));
  EXPECT_EQ(t.current_toast(1100)->event.user, "cy");
  EXPECT_EQ(t.current_toast(1100)->shown_at, 1000u) << "a burst does not restart the toast";
  // The toast lasts 3500 ms from shown_at: 1000 + 3500 = 4500, the first moment without it, even
  // though the second arrival came at 1100.
  EXPECT_TRUE(t.current_toast(4499));
  EXPECT_FALSE(t.current_toast(4500));
  EXPECT_EQ(t.vignette_level(1050), 0.0f) << "subtle never glows";
  auto jumped = t.jump(2000);
  ASSERT_TRUE(jumped);
  EXPECT_EQ(jumped->page_index, 2);
  EXPECT_FALSE(t.current_toast(2000));
  EXPECT_EQ(t.beacons.size(), 1u);

  ArrivalFlashState v;
  v.ingest(event(), true, model::MarkupArrivalFlashStyle::vibrant, 0);
  EXPECT_FLOAT_EQ(v.vignette_level(0), 0.0f);
  // The rise takes 120 ms on a cubic ease-out: halfway, 1 - 0.5^3 = 0.875. A 200 ms hold and a 480
  // ms fade follow, which is why the level is 0 at 120 + 200 + 480 = 800.
  EXPECT_FLOAT_EQ(v.vignette_level(60), 1.0f - 0.125f);
  EXPECT_FLOAT_EQ(v.vignette_level(170), 1.05f);  // a quarter into the pulse
  EXPECT_EQ(v.vignette_level(800), 0.0f);
  EXPECT_FALSE(v.is_idle(799));
  v.ingest(event(), true, model::MarkupArrivalFlashStyle::vibrant, 200);  // during the pulse: only extended
  // An arrival during the hold moves its end to 200 ms after itself, 200 + 200, without a new
  // rise.
  EXPECT_EQ(v.vignette->hold_until, 400u);
  v.prune(2000);
  EXPECT_TRUE(v.is_idle(2000));
  EXPECT_FALSE(v.vignette);
  EXPECT_TRUE(v.beacons.empty());

  auto b = s.active_beacons(850);
  ASSERT_FALSE(b.empty());
  EXPECT_GT(b.back().core_alpha, 0.0f);
}

// A pulse that ends on the shimmer's crest fades from 1.05; an arrival early in that fade rises
// again from the level it had reached, over 1, down to 1, and the edges glow by that level.
TEST(MarkupFlash, AnArrivalInTheFadeRisesFromTheLevelReached) {
  ArrivalFlashState v;
  v.ingest(event(), true, model::MarkupArrivalFlashStyle::vibrant, 0);
  v.ingest(event(), true, model::MarkupArrivalFlashStyle::vibrant, 170);  // holds to 370: 250 ms of shimmer
  ASSERT_EQ(v.vignette->hold_until, 370u);
  // One millisecond into the squared 480 ms fade: 1.05 * (479/480)^2, about 1.0456.
  const float reached = v.vignette_level(371);
  EXPECT_NEAR(reached, 1.05f * (1 - 1 / 480.0f) * (1 - 1 / 480.0f), 1e-5f);
  v.ingest(event(), true, model::MarkupArrivalFlashStyle::vibrant, 371);
  ASSERT_TRUE(v.vignette);
  struct Case {
    uint64_t at;
    float level;
  };
  // The new rise covers 0.875 of the distance to 1 after 60 ms, about 1.0057, and ends at 1 after
  // 120 ms.
  for (const Case& c : {Case{371, reached}, Case{431, reached + (1 - reached) * 0.875f}, Case{491, 1.0f}})
    EXPECT_NEAR(v.vignette_level(c.at), c.level, 1e-5f) << c.at;
  // Over a fully faded pulse an arrival starts from nothing.
  v.ingest(event(), true, model::MarkupArrivalFlashStyle::vibrant, 2000);
  EXPECT_EQ(v.vignette_level(2000), 0.0f);
}

TEST(MarkupFlash, PresenterFlashRadius) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Zero, negative and NaN radii get the default; oversized ones are capped at four times that.
  for (float r : {0.0f, -3.0f, nan}) EXPECT_FLOAT_EQ(presenter_flash::sanitize(0.5f, 0.5f, r)->second, 28.3465f);
  EXPECT_FLOAT_EQ(presenter_flash::sanitize(0.5f, 0.5f, 500.0f)->second, 113.386f);
  EXPECT_FALSE(presenter_flash::sanitize(nan, 0.5f, 10.0f));
  EXPECT_EQ(presenter_flash::sanitize(2.0f, -1.0f, 10.0f)->first, (Point{1, 0}));
}

}  // namespace
}  // namespace client::sync::markup_flash
