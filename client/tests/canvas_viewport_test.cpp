#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/src/canvas/viewport.hpp"

using namespace client::canvas;
using namespace std::chrono_literals;
using platform::shell::Instant;

TEST(CanvasZoom, KeyStepsAreClamped) {
  struct Case {
    float zoom;
    ZoomStep step;
    float want;
  };
  const Case cases[] = {
      {1.0f, ZoomStep::In, 1.2f},    {4.5f, ZoomStep::In, 5.0f},    // 5.4 clamped
      {1.0f, ZoomStep::Out, 0.8f},   {0.3f, ZoomStep::Out, 0.25f},  // 0.24 clamped
      {3.0f, ZoomStep::Reset, 1.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(stepped_zoom(c.zoom, c.step), c.want) << c.zoom;
}

TEST(CanvasZoom, GestureAndCommandWheel) {
  auto zoom_after = [](float zoom, float gesture, bool command, float scroll) {
    return read_zoom_input(zoom, ZoomInput{.gesture_factor = gesture, .command_held = command, .scroll_y = scroll}).zoom;
  };
  EXPECT_EQ(zoom_after(1.0f, 1.0f, true, 0.05f), std::nullopt);  // too small a wheel step
  EXPECT_FLOAT_EQ(*zoom_after(1.0f, 1.0f, true, -3), 0.9f);
  EXPECT_FLOAT_EQ(*zoom_after(1.0f, 1.0f, true, 2), 1.1f);
  EXPECT_EQ(zoom_after(1.0f, 1.0f, false, -3), std::nullopt);  // a plain wheel scrolls
  EXPECT_FLOAT_EQ(*zoom_after(2.0f, 1.5f, true, 2), 3.0f);     // a pinch wins over the wheel
  EXPECT_FLOAT_EQ(*zoom_after(2.0f, 0.0f, true, 2), 2.2f);     // a factor ≤ 0 is ignored
  EXPECT_FLOAT_EQ(*zoom_after(4.0f, 2.0f, false, 0), 5.0f);
  // Any factor above 0 but 1 multiplies, an endless one too, and the clamp then holds the zoom.
  EXPECT_FLOAT_EQ(*zoom_after(2.0f, std::numeric_limits<float>::infinity(), true, 2), 5.0f);
  EXPECT_FLOAT_EQ(*zoom_after(0.5f, std::numeric_limits<float>::min(), false, 0), 0.25f);
  // Not a number is no factor: the wheel's step stands.
  EXPECT_FLOAT_EQ(*zoom_after(2.0f, std::numeric_limits<float>::quiet_NaN(), true, 2), 2.2f);
}

// The keys first, in their order, then a pinch or the wheel, on one zoom clamped once.
TEST(CanvasZoom, KeysThenPinchOrWheelClampedOnce) {
  struct Case {
    const char* what;
    float zoom;
    ZoomInput in;
    std::optional<float> want;
  };
  const Case cases[] = {
      {"in", 1.0f, {.key_in = true}, 1.2f},
      {"in at 4.5: 5.4 clamped", 4.5f, {.key_in = true}, 5.0f},
      {"out at 0.3: 0.24 clamped", 0.3f, {.key_out = true}, 0.25f},
      {"reset", 3.0f, {.key_reset = true}, 1.0f},
      {"in and out", 1.0f, {.key_in = true, .key_out = true}, 1.2f * 0.8f},
      {"in, then reset", 2.0f, {.key_in = true, .key_reset = true}, 1.0f},
      {"in at 4.5 with the wheel down: clamped after both", 4.5f,
       {.key_in = true, .command_held = true, .scroll_y = -3}, 4.5f * 1.2f * 0.9f},
      {"reset with a pinch", 3.0f, {.key_reset = true, .gesture_factor = 1.5f}, 1.5f},
      {"nothing", 3.0f, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<float> got = read_zoom_input(c.zoom, c.in).zoom;
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_FLOAT_EQ(*got, *c.want);
    }
  }
}

TEST(CanvasZoom, ClampAndRoomState) {
  EXPECT_FLOAT_EQ(clamp_zoom(std::numeric_limits<float>::quiet_NaN()), 1.0f);
  EXPECT_FLOAT_EQ(*room_state_zoom(1500, 600), 2.0f);
  EXPECT_EQ(room_state_zoom(1500, 0), std::nullopt);
}

TEST(CanvasZoom, ABurstOfChangesStartsOneRerender) {
  Debounce rerender(kRerenderDelay);
  const Instant t0{};
  int started = 0;
  for (int frame = 0; frame <= 200; ++frame) {  // 10 ms frames over 2 s
    const Instant now = t0 + frame * 10ms;
    if (frame == 0 || frame == 20 || frame == 40) rerender.arm(now);  // 0.2 s apart
    if (rerender.fire(now)) {
      ++started;
      EXPECT_EQ(now - t0, 910ms);  // the first frame more than 0.5 s after the third change
    }
  }
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(rerender.armed());
  EXPECT_EQ(rerender.due(), std::nullopt);
  rerender.arm(t0);
  EXPECT_EQ(rerender.due(), t0 + 500ms);
  EXPECT_FALSE(rerender.fire(t0 + 500ms));
}

TEST(CanvasZoom, SpanWriteAndRerenderEachFireOnceTheyRest) {
  ZoomTimers timers;
  const Instant t0{};
  EXPECT_EQ(timers.tick(t0), ZoomTick{});
  timers.zoom_changed(t0);
  timers.span_changed(t0);
  timers.zoom_changed(t0 + 300ms);  // the user zoomed again
  EXPECT_EQ(timers.due(), t0 + 500ms);  // the span write comes first
  EXPECT_EQ(timers.tick(t0 + 600ms), (ZoomTick{true, false}));
  EXPECT_EQ(timers.due(), t0 + 800ms);
  EXPECT_EQ(timers.tick(t0 + 801ms), (ZoomTick{false, true}));
  EXPECT_EQ(timers.tick(t0 + 2s), ZoomTick{});
  timers.span_changed(t0 + 2s);
  timers.cancel_span_write();
  EXPECT_EQ(timers.tick(t0 + 3s), ZoomTick{});
}

TEST(CanvasZoom, RerenderPlan) {
  // The pages are drawn for the screen's pixels: one a point, or two on a dense screen.
  EXPECT_EQ(rerender_plan(1.5f, true, 1.0f), (RerenderPlan{1.5f, false}));
  EXPECT_EQ(rerender_plan(1.5f, true, 2.0f), (RerenderPlan{3.0f, false}));
  // Zoomed before the first load reported its sizes: the reload reports them.
  EXPECT_EQ(rerender_plan(1.0f, false, 1.0f), (RerenderPlan{1.0f, true}));
  // A screen that reports no density counts as one pixel a point.
  EXPECT_EQ(page_render_scale(2.0f, 0.0f), 2.0f);
}

TEST(CanvasViewerSpan, FollowFit) {
  const std::vector<client::geometry::PageSize> sizes{{600, 800}, {500, 700}};
  const PageSizes pages{sizes, client::geometry::DocumentCrop{}};
  // Own span 0.5 of a page 600 wide on a board 1000 wide.
  auto fit = follow_fit(FollowFitInput{0, 2, 0.5f, std::array{0.8f, 0.6f}, 1000, 1.0f}, pages);
  ASSERT_TRUE(fit.zoom);
  EXPECT_NEAR(*fit.zoom, 3.3333f, 1e-4);
  EXPECT_FALSE(fit.drop_viewport);
  // No own span: the presenter's horizontal span, 80 % of the page width visible.
  fit = follow_fit(FollowFitInput{0, 2, std::nullopt, std::array{0.8f, 0.6f}, 1000, 1.0f}, pages);
  EXPECT_NEAR(1000 / (*fit.zoom * 600), 0.8f, 1e-5);
  // Nothing to fit to; the zoom already fits; a page past the end is dropped.
  EXPECT_EQ(follow_fit(FollowFitInput{0, 2, std::nullopt, std::nullopt, 1000, 1.0f}, pages).zoom, std::nullopt);
  EXPECT_EQ(follow_fit(FollowFitInput{1, 2, 2.0f, std::nullopt, 1000, 1.0f}, pages).zoom, std::nullopt);
  fit = follow_fit(FollowFitInput{5, 2, 0.5f, std::nullopt, 1000, 1.0f}, pages);
  EXPECT_EQ(fit.zoom, std::nullopt);
  EXPECT_TRUE(fit.drop_viewport);
  // A turned page fits by its height.
  client::geometry::DocumentCrop turned;
  turned.rotation_degrees = 270;
  fit = follow_fit(FollowFitInput{0, 2, 1.0f, std::nullopt, 1600, 1.0f}, PageSizes{sizes, turned});
  EXPECT_FLOAT_EQ(*fit.zoom, 2.0f);
}

TEST(CanvasViewerSpan, UserZoomSpan) {
  const std::vector<client::geometry::PageSize> sizes{{600, 800}, {400, 800}};
  const PageSizes pages{sizes, client::geometry::DocumentCrop{}};
  const std::array<float, 2> board{1200, 900};
  EXPECT_FLOAT_EQ(*user_zoom_span(true, board, std::nullopt, 0, 2.0f, pages), 1.0f);
  EXPECT_FLOAT_EQ(*user_zoom_span(true, board, 1, 0, 2.0f, pages), 1.5f);  // the followed page
  EXPECT_EQ(user_zoom_span(false, board, 1, 0, 2.0f, pages), std::nullopt);
  EXPECT_EQ(user_zoom_span(true, std::nullopt, 1, 0, 2.0f, pages), std::nullopt);
  EXPECT_EQ(user_zoom_span(true, board, 7, 0, 2.0f, pages), std::nullopt);  // not reported
}

TEST(CanvasViewerSpan, StoredSpanKeyAndValues) {
  EXPECT_EQ(viewer_zoom_span_key("Ada"), "viewer_zoom_span:Ada");
  EXPECT_FLOAT_EQ(*accept_stored_span(0.75), 0.75f);
  EXPECT_GT(*accept_stored_span(std::ldexp(1.0, -149)), 0.0f);
  // A number that rounds to the largest 32-bit float is finite as one; from halfway to the next
  // power of two it rounds to infinity.
  const double largest = std::numeric_limits<float>::max();
  EXPECT_EQ(accept_stored_span(largest), std::numeric_limits<float>::max());
  EXPECT_EQ(accept_stored_span(largest + std::ldexp(1.0, 102)), std::numeric_limits<float>::max());
  EXPECT_EQ(accept_stored_span(largest + std::ldexp(1.0, 103)), std::nullopt);
  for (double bad : {0.0, -0.5, std::ldexp(1.0, -150), 1e300, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(accept_stored_span(bad), std::nullopt) << bad;
}

// The span lives in the room's metadata under the user's key, as a number of either kind a peer
// may have written; anything that is not a positive finite number gives no span.
TEST(CanvasViewerSpan, ReadAndStoredInTheRoomsMetadata) {
  platform::crdt::Doc doc;
  EXPECT_EQ(read_viewer_zoom_span(doc, "bo"), std::nullopt);
  ASSERT_TRUE(store_viewer_zoom_span(doc, "bo", 0.625f));
  EXPECT_FLOAT_EQ(*read_viewer_zoom_span(doc, "bo"), 0.625f);
  EXPECT_EQ(read_viewer_zoom_span(doc, "ann"), std::nullopt) << "each user has a span of their own";
  {
    auto txn = doc.transact();
    auto map = doc.get_map(kRoomMetadataMap);
    ASSERT_TRUE(map);
    const platform::crdt::Value* v = map->get(*txn, "viewer_zoom_span:bo");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind(), platform::crdt::Value::Kind::Float);
  }
  const platform::crdt::Value stored[] = {platform::crdt::Value(0.0), platform::crdt::Value(-0.5),
                                          platform::crdt::Value("0.5"), platform::crdt::Value(true),
                                          platform::crdt::Value(1e300)};
  for (const platform::crdt::Value& v : stored) {
    {
      auto map = doc.get_or_insert_map(kRoomMetadataMap);
      auto txn = doc.transact_mut();
      map.insert(*txn, "viewer_zoom_span:cy", v);
    }
    EXPECT_EQ(read_viewer_zoom_span(doc, "cy"), std::nullopt) << v.debug_text();
  }
  {
    auto map = doc.get_or_insert_map(kRoomMetadataMap);
    auto txn = doc.transact_mut();
    map.insert(*txn, "viewer_zoom_span:cy", platform::crdt::Value(std::int64_t{2}));
  }
  EXPECT_FLOAT_EQ(*read_viewer_zoom_span(doc, "cy"), 2.0f) << "a whole number a peer wrote";
}

TEST(CanvasViewerSpan, OwnViewportSpan) {
  const std::vector<client::geometry::PageSize> sizes{{600, 800}};
  const PageSizes pages{sizes, client::geometry::DocumentCrop{}};
  const auto span = own_viewport_span(600, 400, 0, 2.0f, pages);
  ASSERT_TRUE(span);
  EXPECT_FLOAT_EQ((*span)[0], 0.5f);
  EXPECT_FLOAT_EQ((*span)[1], 0.25f);
  // An unreported current page takes the first page's size.
  EXPECT_EQ(own_viewport_span(600, 400, 3, 2.0f, pages), span);
  // A crop to the top half halves the displayed height.
  const auto cropped = own_viewport_span(600, 400, 0, 2.0f, PageSizes{sizes, client::geometry::DocumentCrop{0, 0, 1, 0.5f, 0}});
  EXPECT_FLOAT_EQ((*cropped)[1], 0.5f);
  EXPECT_EQ(own_viewport_span(600, 400, 0, 2.0f, PageSizes{{}, client::geometry::DocumentCrop{}}), std::nullopt);
  EXPECT_EQ(own_viewport_span(0, 400, 0, 2.0f, pages), std::nullopt);
}
