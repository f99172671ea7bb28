#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/src/canvas/overlays/viewport_share.hpp"

namespace client::canvas::overlays::viewport_share {
namespace {

namespace rm = shared::room_messages;

const Rect kVisible{{0, 0}, {800, 600}};
const Rect kPage{{100, -200}, {700, 600}};

Report presenting(Vec2 pointer, Vec2 screen = {800, 600}) {
  Report r = frame_report(2, kPage, Rect{{0, 0}, {screen.x, screen.y}}, true, 2, pointer);
  return r;
}

TEST(CanvasOverlaysViewport, ReportOfAFrame) {
  const Report r = frame_report(2, kPage, kVisible, true, std::nullopt, std::nullopt);
  ASSERT_TRUE(r.span);
  EXPECT_FLOAT_EQ(r.span->x, 800.0f / 600);
  EXPECT_FLOAT_EQ(r.span->y, 600.0f / 800);
  EXPECT_FLOAT_EQ(r.centre.x, 0.5f);
  EXPECT_FLOAT_EQ(r.centre.y, 0.625f);
  const Report bare = frame_report(2, std::nullopt, kVisible, true, std::nullopt, std::nullopt);
  EXPECT_FALSE(bare.span);
  EXPECT_EQ(bare.centre, (Vec2{0.5f, 0.5f}));
  const rm::ViewportUpdate u = to_message(frame_report(2, kPage, kVisible, false, 4, Vec2{0.1f, 0.2f}), "R", "ana");
  EXPECT_EQ(u.page_index, 4u);
  EXPECT_FALSE(u.viewport_page);
  EXPECT_FALSE(u.viewport_center);
  EXPECT_TRUE(u.viewport_span);
  EXPECT_EQ(u.client_screen_width, 800.0f);
  EXPECT_EQ(send_line(r), "[vp] send page=2 centre=(0.5000,0.6250) span=(1.3333,0.7500) my_screen=800.0x600.0 framing=real");
}

// The throttle: framing changes go out at once, pointer moves at most every 51 ms and only when
// they exceed 0.005 of the page, a still board every 2 s.
TEST(CanvasOverlaysViewport, Throttle) {
  struct Step {
    std::uint64_t at;
    Report report;
    bool sent;
  };
  const Step steps[] = {
      {0, presenting({0.5f, 0.5f}), true},
      {100, presenting({0.504f, 0.5f}), false},         // 0.004: below 0.005
      {200, presenting({0.5f, 0.5f}, {800.5f, 600}), false},  // half a point of resize
      {230, presenting({0.5f, 0.5f}, {802, 600}), true},      // two points: at once
      {250, presenting({0.6f, 0.5f}, {802, 600}), false},     // 20 ms after the last send
      {281, presenting({0.6f, 0.5f}, {802, 600}), true},      // 51 ms
      {2281, presenting({0.6f, 0.5f}, {802, 600}), false},    // still, 2 s exactly
      {2282, presenting({0.6f, 0.5f}, {802, 600}), true},     // the heartbeat
      {2290, presenting({0.6f, 0.5f}, {802, 600}), false},
  };
  SendThrottle t;
  for (const Step& s : steps) EXPECT_EQ(t.take(s.report, s.at), s.sent) << s.at;
  // A change of span by more than 0.002 goes out at once, even within 51 ms.
  SendThrottle u;
  Report a = presenting({0.5f, 0.5f});
  EXPECT_TRUE(u.take(a, 0));
  a.span->x += 0.0015f;
  EXPECT_FALSE(u.take(a, 10));
  a.span->x += 0.003f;
  EXPECT_TRUE(u.take(a, 20));
  a.span.reset();
  EXPECT_TRUE(u.take(a, 30));
}

rm::ViewportUpdate update(std::string user, std::optional<std::uint64_t> vp_page, std::optional<rm::Point> centre) {
  rm::ViewportUpdate u;
  u.room_code = "R";
  u.user = std::move(user);
  u.page_index = 1;
  u.cursor_pos = rm::Point{0.3f, 0.4f};
  u.viewport_page = vp_page;
  u.viewport_center = centre;
  u.viewport_span = rm::Point{0.5f, 0.25f};
  return u;
}

TEST(CanvasOverlaysViewport, FollowingTakesTheActivePresenterOrAnyoneBeforeOneIsKnown) {
  struct Case {
    const char* from;
    bool following;
    std::optional<std::string_view> presenter;
    bool takes;
  };
  const Case cases[] = {
      {"ana", true, "ana", true},   {"ben", true, "ana", false},     {"ana", false, "ana", false},
      {"ana", true, std::nullopt, true},    // no presenter known yet: the sender's framing is taken
      {"ana", false, std::nullopt, false},  // not following: never moved
      {"me", true, "me", false},    // an echo only refreshes the presence
  };
  for (const Case& c : cases) {
    RoomView room;
    EXPECT_EQ(apply_viewport_update(room, {"me", c.following, c.presenter}, update(c.from, 5, rm::Point{0.2f, 0.7f}), 9),
              c.takes)
        << c.from;
    EXPECT_EQ(room.presence.at(c.from), 9u);
    EXPECT_EQ(room.cursors.contains(c.from), std::string_view(c.from) != "me");
    EXPECT_EQ(room.presenter_viewport.has_value(), c.takes);
    if (c.takes) {
      EXPECT_EQ(*room.presenter_viewport, (PendingFraming{5, {0.2f, 0.7f}, Vec2{0.5f, 0.25f}}));
      EXPECT_EQ(room.followed_page, 5u);
      EXPECT_EQ(room.presenter_frame, (PresenterFrame{c.from, 5, {0.2f, 0.7f}, Vec2{0.5f, 0.25f}}));
    } else {
      EXPECT_FALSE(room.presenter_frame);
    }
  }
  // Presence only: neither page nor centre.
  RoomView room;
  EXPECT_FALSE(apply_viewport_update(room, {"me", true, "ana"}, update("ana", std::nullopt, std::nullopt), 1));
  EXPECT_TRUE(room.cursors.contains("ana"));
  EXPECT_EQ(room.cursors["ana"].pos, (Vec2{0.3f, 0.4f}));
  // A centre without a page takes the pointer's page; a centre that is not finite falls back.
  EXPECT_TRUE(apply_viewport_update(room, {"me", true, "ana"},
                                    update("ana", std::nullopt, rm::Point{std::numeric_limits<float>::quiet_NaN(), 1}), 2));
  EXPECT_EQ(*room.presenter_viewport, (PendingFraming{1, {0.5f, 0.5f}, Vec2{0.5f, 0.25f}}));
}

// The presenter's board reports through the wire format; the follower's page body then centres
// the presenter's centre point.
TEST(CanvasOverlaysViewport, PresenterToFollowerThroughTheWire) {
  const Report r = frame_report(3, Rect{{0, 0}, {1000, 1400}}, Rect{{0, 100}, {1000, 700}}, true, std::nullopt,
                                std::nullopt);
  const auto bytes = rm::encode_message(to_message(r, "ROOM", "ana"));
  const auto back = rm::decode_message(bytes);
  ASSERT_TRUE(back);
  const auto* u = std::get_if<rm::ViewportUpdate>(&*back);
  ASSERT_NE(u, nullptr);
  RoomView room;
  ASSERT_TRUE(apply_viewport_update(room, {"ben", true, "ana"}, *u, 5));
  EXPECT_FALSE(follow_scroll(room, 2, Rect{{0, 0}, {500, 700}}, Rect{{0, 0}, {400, 300}}));
  // The follower shows page 3 at half the size, its top at y = 1000.
  const Rect page{{0, 1000}, {500, 1700}};
  const auto by = follow_scroll(room, 3, page, Rect{{0, 0}, {500, 300}});
  ASSERT_TRUE(by);
  const float focus_y = 1000 + 700 * (400.0f / 1400);
  EXPECT_NEAR(by->y, focus_y - 150, 1e-3);
  EXPECT_NEAR(by->x, 0, 1e-3);
  EXPECT_FALSE(room.presenter_viewport);  // consumed
  ASSERT_TRUE(room.presenter_frame);        // the framing taken over stays known
  EXPECT_EQ(room.presenter_frame->user, "ana");
  EXPECT_EQ(room.presenter_frame->page, 3u);
  EXPECT_NEAR(room.presenter_frame->centre.y, 400.0f / 1400, 1e-6);
}

TEST(CanvasOverlaysViewport, ViewfinderBox) {
  const Rect board{{0, 0}, {1600, 900}};
  FollowerFraming f;
  rm::ViewportUpdate u;
  u.client_screen_width = 800;
  u.client_screen_height = 600;
  f.store(u);
  f.apply({0, 0});
  const auto box = compute_viewfinder_box(f, std::nullopt, board);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->box, (Rect{{200, 0}, {1400, 900}}));
  EXPECT_EQ(box->slack, 0);
  EXPECT_EQ(viewfinder_scroll_pad(true, true, box), 0);
  // The same aspect as the board: the follower sees all of it, no box.
  FollowerFraming same;
  u.client_screen_width = 1600;
  u.client_screen_height = 900;
  same.store(u);
  same.apply({0, 0});
  EXPECT_FALSE(compute_viewfinder_box(same, std::nullopt, board));
  // With spans: the follower sees half of the presenter's width and height.
  FollowerFraming spans;
  u.viewport_span = rm::Point{0.5f, 0.4f};
  spans.store(u);
  spans.apply({0, 0});
  const auto half = compute_viewfinder_box(spans, Vec2{1.0f, 0.8f}, board);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->box, (Rect{{400, 225}, {1200, 675}}));
  EXPECT_FLOAT_EQ(half->slack, 225);
  EXPECT_EQ(viewfinder_scroll_pad(true, true, half), 226);
  EXPECT_EQ(viewfinder_scroll_pad(true, false, half), 0);
  EXPECT_EQ(viewfinder_scroll_pad(false, true, half), 0);
}

// After the first values a follower's report changes the box only when the presenter's board
// moves by more than half a point.
TEST(CanvasOverlaysViewport, FollowerFramingWaitsForTheBoardToMove) {
  FollowerFraming f;
  rm::ViewportUpdate u;
  u.viewport_span = rm::Point{0.5f, 0.5f};
  u.client_screen_width = 400;
  u.client_screen_height = 300;
  f.store(u);
  f.apply({0, 0});
  EXPECT_EQ(f.span, (Vec2{0.5f, 0.5f}));
  u.viewport_span = rm::Point{0.6f, 0.5f};
  u.client_screen_width = 500;
  f.store(u);
  f.apply({0.4f, 0});
  EXPECT_EQ(f.span, (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(f.screen, (Vec2{400, 300}));
  f.apply({1.0f, 0});
  EXPECT_EQ(f.span, (Vec2{0.6f, 0.5f}));
  EXPECT_EQ(f.screen, (Vec2{500, 300}));
  // A span within 0.002 of the applied one is not kept; a non-finite one neither.
  u.viewport_span = rm::Point{0.601f, 0.5f};
  f.store(u);
  EXPECT_FALSE(f.pending_span);
  u.viewport_span = rm::Point{std::numeric_limits<float>::infinity(), 0.5f};
  f.store(u);
  EXPECT_FALSE(f.pending_span);
}

// A follower that comes to see more of the page's height still waits for the presenter's board
// to move before the box and its pad change, like any other span after the first.
TEST(CanvasOverlaysViewport, AFollowerSeeingMoreHeightWaitsForTheBoardToMove) {
  const Rect board{{0, 0}, {1600, 900}};
  const Vec2 own{1.0f, 0.8f};
  FollowerFraming f;
  rm::ViewportUpdate u;
  u.client_screen_width = 1600;
  u.client_screen_height = 900;
  u.viewport_span = rm::Point{0.5f, 0.4f};
  f.store(u);
  f.apply({0, 0});
  EXPECT_EQ(viewfinder_scroll_pad(true, true, compute_viewfinder_box(f, own, board)), 226);
  u.viewport_span = rm::Point{1.0f, 0.8f};
  f.store(u);
  f.apply({0, 0});
  EXPECT_EQ(f.span, (Vec2{0.5f, 0.4f}));
  EXPECT_EQ(viewfinder_scroll_pad(true, true, compute_viewfinder_box(f, own, board)), 226);
  f.apply({0, 10});
  EXPECT_EQ(f.span, (Vec2{1.0f, 0.8f}));
  EXPECT_EQ(viewfinder_scroll_pad(true, true, compute_viewfinder_box(f, own, board)), 0);
}

TEST(CanvasOverlaysViewport, ViewfinderPaint) {
  theme::Shapes out;
  paint_viewfinder(out, {{10, 20}, {110, 120}}, 0.5f, "ben");
  ASSERT_EQ(out.size(), 2u);
  const auto& frame = std::get<theme::RectShape>(out[0]);
  EXPECT_EQ(frame.stroke, (theme::Stroke{2, theme::Color32{128, 30, 24, 128}}));
  const auto& label = std::get<theme::TextShape>(out[1]);
  EXPECT_EQ(label.text, "ben's view");
  EXPECT_EQ(label.pos, (Vec2{18, 28}));
  theme::Shapes faint;
  paint_viewfinder(faint, {{0, 0}, {1, 1}}, 0.001f, std::nullopt);
  EXPECT_TRUE(faint.empty());
}

TEST(CanvasOverlaysViewport, FrameSendAndTheDrain) {
  SendThrottle t;
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  const Report r = frame_report(1, kPage, kVisible, true, std::nullopt, std::nullopt);
  EXPECT_FALSE(frame_send(t, r, 0, "", "ana", log));  // not in a room
  const auto sent = frame_send(t, r, 0, "ROOM", "ana", log);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->viewport_page, 1u);
  EXPECT_FALSE(frame_send(t, r, 10, "ROOM", "ana", log));
  std::rewind(log);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, log), nullptr);
  EXPECT_EQ(std::string(line), send_line(r) + "\n");
  EXPECT_EQ(std::fgets(line, sizeof line, log), nullptr);  // one line for the one message
  std::fclose(log);
  // At the presenter, a follower's report feeds the viewfinder; elsewhere it does not.
  RoomView room;
  FollowerFraming followers;
  rm::ViewportUpdate u = update("ben", std::nullopt, std::nullopt);
  u.client_screen_width = 640;
  u.client_screen_height = 480;
  on_viewport_update(room, followers, {"ana", false, "ana"}, true, u, 1);
  EXPECT_EQ(followers.pending_screen, (Vec2{640, 480}));
  FollowerFraming not_presenting;
  on_viewport_update(room, not_presenting, {"ana", false, "ana"}, false, u, 2);
  EXPECT_FALSE(not_presenting.pending_screen);
  EXPECT_EQ(room.presence.at("ben"), 2u);
}

// In the part view the band stands for its page: spans over the displayed (cropped) page, the
// centre held inside the band.
TEST(CanvasOverlaysViewport, FollowLine) {
  EXPECT_EQ(follow_line(3, {0.5f, 0.25f}, Rect{{0, 1000}, {500, 1700}}, Rect{{0, 0}, {500, 300}}, 0.5f),
            "[vp] follow page=3 centre=(0.5000,0.2500) page_rect=y1000.0 h700.0 focus_y=1175.0 clip=y0.0 h300.0 zoom=0.500");
}

TEST(CanvasOverlaysViewport, BandReport) {
  const Rect full{{0, -100}, {1000, 1300}};
  const Rect band{{0, 300}, {1000, 500}};
  const geometry::NormRect crop{0.1f, 0.1f, 0.9f, 0.9f};
  const Report r = band_report(4, band, full, crop, Rect{{0, 0}, {400, 1000}}, true, std::nullopt, std::nullopt);
  ASSERT_TRUE(r.span);
  EXPECT_NEAR(r.span->x, 400.0f / 800, 1e-6);
  EXPECT_NEAR(r.span->y, 1000.0f / 1120, 1e-6);
  EXPECT_NEAR(r.centre.x, (200 - 100) / 800.0f, 1e-6);
  EXPECT_NEAR(r.centre.y, (500 - 40) / 1120.0f, 1e-6);  // the visible centre 500 is the band's bottom
  EXPECT_EQ(r.page, 4u);
}

}  // namespace
}  // namespace client::canvas::overlays::viewport_share
