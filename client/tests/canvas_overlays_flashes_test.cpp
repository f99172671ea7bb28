/*
 * Checks the short-lived marks that point a viewer at a spot on a page: red flash discs, arrival
 * beacons, the glow along the board's edge, and the toast. Flashes enter a PresenterFlashes list
 * through an ingest or trigger call and are painted per page through a PageFrame built by the
 * placement helper. Markup arrivals go into an ArrivalFlashState, which is then asked for its
 * beacons, glow level and toast. Times are passed in as milliseconds, so the cases test exact ages
 * without waiting. Most checks read the emitted shapes and vertices directly, while the toast's
 * position needs real ImGui frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/src/canvas/overlays/arrival_toast.hpp"
#include "client/src/canvas/overlays/flashes.hpp"
#include "client/src/canvas/overlays/layers.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "shared/src/room_messages/room_messages.hpp"
#include "client/tests/theme_harness.hpp"
#include "imgui_internal.h"

namespace client::canvas::overlays {
namespace {

using sync::markup_flash::ArrivalFlashState;
using sync::markup_flash::MarkupArrivalEvent;
using model::MarkupArrivalFlashStyle;

// The visible rectangle equals the page rectangle, so no part of the page is off screen. The scale
// is independent of the rectangle's size: a 200 × 400 rectangle at scale 2 stands for a page of
// 100 × 200 points.
paint::PagePlacement placement(std::uint16_t page, Rect r, float scale) {
  paint::PagePlacement p;
  p.page_index = page;
  p.page_rect = r;
  p.visible = r;
  p.scale = scale;
  return p;
}

TEST(CanvasOverlaysFlashes, StrengthOverTime) {
  struct Case {
    std::uint64_t age;
    float presenter, jump;
  };
  const Case cases[] = {
      {0, 0.5f, 0.5f},       {700, 0.5f, 0.5f},  {800, 0.5f, 0.5f * 200 / 300},
      {900, 0.25f, 0.5f * 100 / 300}, {999, 0.0025f, 0.5f / 300}, {1000, 0, 0},
      {1150, 0, 0},          {1299, 0, 0},       {1300, 0, 0.5f},
      {2000, 0, 0.5f},       {2150, 0, 0.25f},   {2299, 0, 0.5f / 300},
      {2300, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(presenter_flash_strength(c.age), c.presenter, 1e-6) << c.age;
    EXPECT_NEAR(comment_jump_strength(c.age), c.jump, 1e-6) << c.age;
  }
}

// A flash is kept from whoever the view filter shows, and from nobody it hides; the radius and the
// point are made safe before a flash is kept.
TEST(CanvasOverlaysFlashes, IntakeFollowsTheViewFilterAndIsSanitised) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  PresenterFlashes f;
  // The flag beside the name says whether the view shows that author. A hidden author's flash is
  // refused outright and leaves the list empty, rather than being stored and skipped when
  // painting.
  EXPECT_FALSE(f.ingest_presenter_flash({"ana", false}, 0, 10, 0.5f, 0.5f, 20));
  EXPECT_TRUE(f.live.empty());
  EXPECT_TRUE(f.ingest_presenter_flash({"ben", true}, 0, 10, 0.5f, 0.5f, 20));
  ASSERT_EQ(f.live.size(), 1u);
  EXPECT_EQ(f.live[0].author, "ben");
  struct Case {
    float x, y, radius;
    std::optional<Vec2> pos;
    float kept;
  };
  // An unusable radius (zero, negative, infinite or NaN) falls back to the default and the flash
  // is still kept, whereas 200 is cut to the largest radius. A finite point off the page is
  // clamped, (1.4, -0.2) becoming (1, 0), but a non-finite coordinate has no sensible place and
  // rejects the whole flash.
  const Case cases[] = {
      {0.5f, 0.5f, 0, Vec2{0.5f, 0.5f}, kFlashDefaultRadius},
      {0.5f, 0.5f, -3, Vec2{0.5f, 0.5f}, kFlashDefaultRadius},
      {0.5f, 0.5f, inf, Vec2{0.5f, 0.5f}, kFlashDefaultRadius},
      {0.5f, 0.5f, nan, Vec2{0.5f, 0.5f}, kFlashDefaultRadius},
      {0.5f, 0.5f, 200, Vec2{0.5f, 0.5f}, kFlashLargestRadius},
      {0.5f, 0.5f, 50, Vec2{0.5f, 0.5f}, 50},
      {1.4f, -0.2f, 50, Vec2{1, 0}, 50},
      {nan, 0.5f, 50, std::nullopt, 0},
      {0.5f, inf, 50, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    PresenterFlashes g;
    EXPECT_EQ(g.ingest_presenter_flash({"ana", true}, 3, 10, c.x, c.y, c.radius), c.pos.has_value());
    // A rejected flash leaves no entry to inspect, so reading live[0] below would be out of
    // bounds.
    if (!c.pos) continue;
    ASSERT_EQ(g.live.size(), 1u);
    EXPECT_EQ(g.live[0].pos, *c.pos);
    EXPECT_FLOAT_EQ(g.live[0].radius, c.kept);
    EXPECT_EQ(g.live[0].author, "ana");
    EXPECT_FALSE(g.live[0].comment_jump);
  }
}

// The two kinds expire at different ages, so removal can happen in the middle of the list: the
// jump started at 100 outlives the presenter's flash started at 500. Survivors keep their relative
// order.
TEST(CanvasOverlaysFlashes, ExpiryKeepsOrder) {
  PresenterFlashes f;
  ASSERT_TRUE(f.ingest_presenter_flash({"ana", true}, 0, 0, 0.1f, 0.1f, 10));
  ASSERT_TRUE(f.trigger_comment_jump_flash("me", 1, 100, 0.2f, 0.2f));
  ASSERT_TRUE(f.ingest_presenter_flash({"ana", true}, 2, 500, 0.3f, 0.3f, 10));
  // The result tells whether flashes remain, not whether some were removed: it is true here, where
  // nothing expires, and false at 2400, where the last one goes.
  EXPECT_TRUE(f.prune_presenter_flashes(999));
  EXPECT_EQ(f.live.size(), 3u);
  EXPECT_TRUE(f.prune_presenter_flashes(1000));
  ASSERT_EQ(f.live.size(), 2u);
  EXPECT_EQ(f.live[0].page, 1u);
  EXPECT_EQ(f.live[1].page, 2u);
  // The flash from 500 is now 1000 old and goes; the jump from 100 is 1400 old, in its second
  // pulse, and stays until age 2300.
  EXPECT_TRUE(f.prune_presenter_flashes(1500));
  ASSERT_EQ(f.live.size(), 1u);
  EXPECT_TRUE(f.live[0].comment_jump);
  EXPECT_FLOAT_EQ(f.live[0].radius, kFlashDefaultRadius);
  EXPECT_FALSE(f.prune_presenter_flashes(2400));
}

TEST(CanvasOverlaysFlashes, MeshIsASolidDiscFadingOut) {
  const theme::MeshShape m = flash_mesh({100, 50}, 20, 0.5f);
  // One centre vertex plus 48 inner and outer pairs makes 97. Each of the 48 sectors has one
  // triangle in the core and two in the ring, hence 144 triangles.
  ASSERT_EQ(m.vertices.size(), 97u);
  ASSERT_EQ(m.indices.size(), 144u * 3);
  EXPECT_EQ(m.vertices[0].pos, (Vec2{100, 50}));
  EXPECT_EQ(m.vertices[0].color, theme::from_unmultiplied(255, 0, 0, 128));
  // Pairs are interleaved after the centre: inner at 1 + 2i, outer at 2 + 2i. The inner ring lies
  // at 0.65 of the radius (13 of 20), and the outer one is fully transparent, so the red fades
  // across the ring between them.
  for (std::size_t i = 0; i < 48; ++i) {
    const Vec2 in = m.vertices[1 + 2 * i].pos - Vec2{100, 50}, out = m.vertices[2 + 2 * i].pos - Vec2{100, 50};
    EXPECT_NEAR(std::hypot(in.x, in.y), 13, 1e-4);
    EXPECT_NEAR(std::hypot(out.x, out.y), 20, 1e-4);
    EXPECT_EQ(m.vertices[2 + 2 * i].color.a, 0);
  }
  for (std::uint32_t i : m.indices) EXPECT_LT(i, 97u);
  EXPECT_TRUE(flash_mesh({0, 0}, 0, 0.5f).vertices.empty());
  EXPECT_TRUE(flash_mesh({0, 0}, 10, 0).vertices.empty());
}

// The disc's red takes the byte nearest 255 × the strength, the strength held to 1: at strengths
// whose single-precision product lands on a half the true product does not reach, the lower byte.
TEST(CanvasOverlaysFlashes, TheDiscsAlphaIsTheByteNearestTheStrength) {
  struct Row {
    float strength;
    std::uint8_t alpha;
  };
  // For example, 0.1 × 255 is just over 25.5 and gives 26, while 0.503921568 × 255 stays just
  // under 128.5 and gives 128. A tiny positive strength may round to alpha 0 yet still yields a
  // mesh; a strength of exactly 0 yields none.
  const Row rows[] = {{0.5f, 128},         {0.25f, 64},         {0.1f, 26},          {1.0f, 255},
                      {3.0f, 255},         {0.503921568f, 128}, {0.00196078f, 0},    {0.00196079f, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.strength);
    const theme::MeshShape m = flash_mesh({0, 0}, 10, r.strength);
    ASSERT_FALSE(m.vertices.empty());
    EXPECT_EQ(m.vertices[0].color, theme::from_unmultiplied(255, 0, 0, r.alpha));
    EXPECT_EQ(m.vertices[1].color, m.vertices[0].color) << "the inner ring in the same red";
  }
}

TEST(CanvasOverlaysFlashes, FlashOnItsOwnPageAtZoom) {
  PresenterFlashes f;
  ASSERT_TRUE(f.ingest_presenter_flash({"ana", true}, 3, 0, 0.5f, 0.25f, 10));
  const Rect page{{0, 0}, {200, 400}};
  theme::Shapes on2, on3;
  paint_flashes(on2, PageFrame(placement(2, page, 2)), f, 100);
  paint_flashes(on3, PageFrame(placement(3, page, 2)), f, 100);
  EXPECT_TRUE(on2.empty());
  ASSERT_EQ(on3.size(), 1u);
  const auto& m = std::get<theme::MeshShape>(on3[0]);
  // The normalised point scales with the page rectangle: 0.5 × 200 and 0.25 × 400 give (100, 100).
  // Vertex 2 is the first outer vertex, lying straight to the right of the centre, so its x offset
  // is the radius itself.
  EXPECT_EQ(m.vertices[0].pos, (Vec2{100, 100}));
  EXPECT_NEAR(m.vertices[2].pos.x - 100, 20, 1e-4);  // radius 10 page points at scale 2
  theme::Shapes late;
  // Nothing has pruned the list, so the flash is still in it; painting skips it because its
  // strength has reached 0 at age 1000.
  paint_flashes(late, PageFrame(placement(3, page, 2)), f, 1000);
  EXPECT_TRUE(late.empty());
}

// Nine arrivals come 100 ms apart and eight beacons are left, each painted as two shapes, the
// second being the ring. A half turn maps (0.2, 0.3) to (0.8, 0.7), which on a 100 × 200 page is
// (80, 140).
TEST(CanvasOverlaysFlashes, BeaconsTurnWithThePageAndKeepTheLastEight) {
  ArrivalFlashState s;
  for (int i = 0; i < 9; ++i) {
    auto e = MarkupArrivalEvent::from_wire("ben", 0, "Text", 0.2f, 0.3f);
    ASSERT_TRUE(e);
    s.ingest(*e, true, MarkupArrivalFlashStyle::subtle, std::uint64_t(i) * 100);
  }
  EXPECT_EQ(s.vignette_level(850), 0);  // subtle never glows
  const auto live = s.active_beacons(850);
  ASSERT_EQ(live.size(), 8u);
  theme::Shapes out;
  paint_beacons(out, PageFrame(placement(0, {{0, 0}, {100, 200}}, 1)), live, geometry::Rotation{2}, false);
  ASSERT_EQ(out.size(), 16u);
  const auto& ring = std::get<theme::CircleShape>(out[1]);
  EXPECT_NEAR(ring.center.x, 80, 1e-4);
  EXPECT_NEAR(ring.center.y, 140, 1e-4);
  EXPECT_FLOAT_EQ(ring.stroke.width, 2);
  theme::Shapes other_page;
  paint_beacons(other_page, PageFrame(placement(1, {{0, 0}, {100, 200}}, 1)), live, geometry::Rotation{2}, false);
  EXPECT_TRUE(other_page.empty());
}

TEST(CanvasOverlaysFlashes, VignetteAndSparkle) {
  const Rect board{{0, 0}, {300, 40}};
  // The band is half the board's shorter side, up to 28: a height of 40 gives 20, and 600 gives
  // the full 28. Bands from opposite edges therefore meet at most in the middle.
  EXPECT_FLOAT_EQ(vignette_band(board), 20);
  EXPECT_FLOAT_EQ(vignette_band({{0, 0}, {800, 600}}), 28);
  EXPECT_TRUE(vignette_mesh(board, false, 0).vertices.empty());
  const theme::MeshShape m = vignette_mesh(board, false, 1.05f);
  // Four edge strips of four vertices and two triangles each. Vertex 2 is an inner corner, inset
  // by the band of 20 from the right and top edges, and is transparent so that the glow fades
  // inwards.
  ASSERT_EQ(m.vertices.size(), 16u);
  ASSERT_EQ(m.indices.size(), 24u);
  EXPECT_EQ(m.vertices[0].color, theme::from_unmultiplied(245, 158, 11, std::uint8_t(std::lround(255 * 0.45 * 1.05))));
  EXPECT_EQ(m.vertices[2].pos, (Vec2{280, 20}));
  EXPECT_EQ(m.vertices[2].color.a, 0);
  // A level of 3 does not saturate the alpha: 168 is what a factor of 0.55 and a level held to 1.2
  // give (168.3, rounded).
  EXPECT_EQ(vignette_mesh(board, true, 3).vertices[0].color, theme::from_unmultiplied(251, 191, 36, 168));
  // Levels where the single-precision k × level × 255 crossed a half the true value does not reach,
  // or fell short of one it passes.
  EXPECT_EQ(vignette_mesh(board, true, 0.0249554366f).vertices[0].color, theme::from_unmultiplied(251, 191, 36, 3));
  // 0.45 × 255 × this level is just above 8.5, so the byte must be 9.
  EXPECT_EQ(vignette_mesh(board, false, 0.0740740746f).vertices[0].color, theme::from_unmultiplied(245, 158, 11, 9));
  const theme::PathShape star = sparkle({{0, 0}, {16, 16}}, false);
  ASSERT_EQ(star.points.size(), 8u);
  // The star's first point is the top one, 7 from the centre (8, 8). The next is an inner point at
  // 0.28 of that, 1.96.
  EXPECT_NEAR(star.points[0].x, 8, 1e-5);
  EXPECT_NEAR(star.points[0].y, 1, 1e-5);
  EXPECT_NEAR(std::hypot(star.points[1].x - 8, star.points[1].y - 8), 1.96, 1e-5);
}

// A presenter's flash through the room's wire format lands on its page only.
TEST(CanvasOverlaysFlashes, PresenterFlashThroughTheWire) {
  namespace rm = shared::room_messages;
  // The radius of 0 travels through the encoding and is replaced by the default at intake, so the
  // flash is still accepted.
  const rm::PresenterFlash sent{"ROOM", "ana", 3, {0.25f, 0.75f}, 0};
  const auto back = rm::decode_message(rm::encode_message(sent));
  ASSERT_TRUE(back);
  const auto* f = std::get_if<rm::PresenterFlash>(&*back);
  ASSERT_NE(f, nullptr);
  PresenterFlashes flashes;
  ASSERT_TRUE(flashes.ingest_presenter_flash({f->user, true}, f->page_index, 0, f->pos.x, f->pos.y, f->radius_pts));
  const Rect page{{0, 0}, {400, 400}};
  for (std::uint16_t p : {2, 3, 4}) {
    theme::Shapes out;
    paint_flashes(out, PageFrame(placement(p, page, 1)), flashes, 400);
    EXPECT_EQ(out.size(), p == 3 ? 1u : 0u) << p;
    if (p == 3) {
      EXPECT_EQ(std::get<theme::MeshShape>(out[0]).vertices[0].pos, (Vec2{100, 300}));
    }
  }
}

TEST(CanvasOverlaysFlashes, ArrivalIntake) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ArrivalIntake in;
  // The spaces and capital are deliberate: names are compared trimmed and without regard to case,
  // so "ANA" counts as the local user. The author_is_local flag rejects independently of the name,
  // as the "ana2" case shows.
  in.local_display_name = " Ana ";
  in.visible_pages = {2, 3};
  struct Case {
    MarkupArrivalFlashStyle style;
    const char* author;
    bool is_local, shown;
    float x;
    bool taken;
  };
  const Case cases[] = {
      {MarkupArrivalFlashStyle::vibrant, "ben", false, true, 0.5f, true},
      {MarkupArrivalFlashStyle::off, "ben", false, true, 0.5f, false},
      {MarkupArrivalFlashStyle::vibrant, "ANA", false, true, 0.5f, false},  // the local user, another case
      {MarkupArrivalFlashStyle::vibrant, "\u00a0ana\u3000", false, true, 0.5f, false},  // Unicode spaces
      {MarkupArrivalFlashStyle::vibrant, "ana2", true, true, 0.5f, false},  // the account's own name
      {MarkupArrivalFlashStyle::vibrant, "ben", false, false, 0.5f, false},
      {MarkupArrivalFlashStyle::vibrant, "ben", false, true, nan, false},
  };
  for (const Case& c : cases) {
    ArrivalFlashState s;
    in.style = c.style;
    in.author_is_local = c.is_local;
    in.author_shown = c.shown;
    // Page 2 is among the visible pages, so an accepted arrival leaves a beacon here; a refused
    // one leaves none.
    EXPECT_EQ(ingest_markup_arrival(s, in, c.author, 2, "Text", c.x, 0.5f, 10), c.taken) << c.author;
    EXPECT_EQ(s.beacons.size(), c.taken ? 1u : 0u);
  }
  // Off screen: a toast; two arrivals 200 ms apart show the second's text, ending 3.5 s after the
  // first.
  ArrivalFlashState s;
  in.style = MarkupArrivalFlashStyle::vibrant;
  in.author_is_local = false;
  in.author_shown = true;
  ASSERT_TRUE(ingest_markup_arrival(s, in, "ben", 0, "Text", 0.5f, 0.5f, 1000));
  // The second arrival replaces the toast's text but does not extend its time: 1000 + 3500 = 4500
  // is the first moment without a toast. Page index 7 reads as "Page 8" because pages are shown
  // counting from one.
  ASSERT_TRUE(ingest_markup_arrival(s, in, "cy", 7, "Barre", 0.5f, 0.5f, 1200));
  EXPECT_TRUE(s.beacons.empty());
  ASSERT_TRUE(s.current_toast(4499));
  EXPECT_EQ(s.current_toast(4499)->message(), "cy added Barre on Page 8");
  EXPECT_FALSE(s.current_toast(4500));
  EXPECT_EQ(toast_anchor({{0, 40}, {1000, 700}}), (Vec2{500, 104}));
}

// The toast hangs by its top centre 64 points below the board's top and holds the star, the text
// and a full-height "Jump" chip (34 points high), which takes the board to the page.
TEST(CanvasOverlaysFlashes, TheToastHangsBelowTheBoardsTopWithAJumpChip) {
  theme::testing::Harness h;
  ArrivalFlashState s;
  ArrivalIntake in;
  // No visible pages are set, so page 4 counts as off screen and the arrival becomes a toast
  // instead of a beacon.
  in.style = MarkupArrivalFlashStyle::vibrant;
  in.author_shown = true;
  ASSERT_TRUE(ingest_markup_arrival(s, in, "ben", 4, "Text", 0.5f, 0.5f, 1000));
  const Rect board{{0, 40}, {1000, 700}};
  ImGuiContext* gui = ImGui::GetCurrentContext();
  const IslandFrame island = [&](std::string_view name, Vec2 at, Vec2, const std::function<void()>& content) {
    ui::chrome::show_island(gui, name, ui::chrome::Pivot::CenterTop, at, 1, theme::AppTheme::SonataGold, content);
  };
  // Several frames run before measuring, since ImGui fits a window to contents laid out in an
  // earlier frame and centring depends on that size. The toast returns false because nobody
  // presses Jump.
  for (int i = 0; i < 3; ++i) h.frame([&] {
    ui::chrome::begin_frame(gui);
    EXPECT_FALSE(render_markup_arrival_toast(s, board, false, 1100, island));
  });
  const std::optional<Rect> card = ui::chrome::rect_of(gui, "markup_arrival_toast");
  ASSERT_TRUE(card);
  EXPECT_NEAR(card->center().x, 500, 1);
  EXPECT_FLOAT_EQ(card->min.y, 104);
  EXPECT_GE(card->height(), 34);
}

}  // namespace
}  // namespace client::canvas::overlays
