/*
 * Checks the functions behind one canvas page against tables of inputs and expected results: its
 * scale, scrolling, search highlights, picking up of marks and the placing of its image. They are
 * called directly with plain values, so nothing is painted and no state passes from one test to
 * the next. Two tables are linked: rectangles that pixel_aligned is expected to return, such as
 * 87,27 to 682,868 for the A4 page, are the input from which texel_on_pixel decides whether the
 * image can be copied unfiltered. A change to the rounding therefore concerns both.
 */
#include "client/src/canvas/page_body.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace client::canvas {
namespace {

TEST(CanvasPageBody, ScaleFallsBackToOne) {
  // The scale is the first argument over the second, 300 / 600 = 0.5. A zero on either side or a
  // NaN gives 1, so that neither a zero scale nor a non-finite one reaches the caller.
  EXPECT_EQ(page_scale(300, 600), 0.5f);
  EXPECT_EQ(page_scale(300, 0), 1.0f);
  EXPECT_EQ(page_scale(0, 600), 1.0f);
  EXPECT_EQ(page_scale(300, std::numeric_limits<float>::quiet_NaN()), 1.0f);
  // The optional second number is appended only when present, so the same page can have several
  // distinct ids.
  EXPECT_EQ(page_interaction_id(3, std::nullopt), "pdf_canvas_3");
  EXPECT_EQ(page_interaction_id(3, 1), "pdf_canvas_3_1");
}

TEST(CanvasPageBody, FollowOnlyWhatIsNotWellInView) {
  // The view is shrunk by 32 on each side before the comparison, to 32,32 through 768,568, and a
  // target touching that edge still counts as in view. The fourth row fails on its bottom alone:
  // 590 is beyond 568.
  const Rect visible{{0, 0}, {800, 600}};
  struct Case {
    Rect target;
    bool suppress;
    bool follows;
  };
  const Case cases[] = {
      {{{40, 40}, {200, 100}}, false, false},   // 40 inside: stays
      {{{32, 32}, {768, 568}}, false, false},   // exactly on the shrunk edge: stays
      {{{20, 100}, {200, 150}}, false, true},   // 20 from the edge: follows
      {{{100, 100}, {200, 590}}, false, true},  // its bottom too low
      {{{20, 100}, {200, 150}}, true, false},   // suppressed while dragging
  };
  for (const auto& c : cases) {
    const auto r = follow_target(c.target, visible, c.suppress);
    EXPECT_EQ(r.has_value(), c.follows) << c.target.min.x << "," << c.target.min.y;
    if (r) {
      // The target comes back unchanged, without the margin that decided whether to follow it.
      EXPECT_EQ(*r, c.target);
    }
  }
  // The corners are given in reverse, the right and bottom values first. The result is put in
  // order and then widened by 0.03 across and 0.02 down: 0.2 - 0.03 = 0.17 on the left, 0.4 + 0.02
  // = 0.42 at the bottom.
  const geometry::NormRect bar = playback_follow_rect({0.5f, 0.4f, 0.2f, 0.3f});
  EXPECT_NEAR(bar.left, 0.17f, 1e-6);
  EXPECT_NEAR(bar.top, 0.28f, 1e-6);
  EXPECT_NEAR(bar.right, 0.53f, 1e-6);
  EXPECT_NEAR(bar.bottom, 0.42f, 1e-6);
}

// The rows fix the precedence: a scroll to a page, then a reveal, then the presenter's framing,
// then following. A request for another page is not treated alike in each case: a pending page
// scroll or presenter framing elsewhere yields None, while a reveal on page 3 leaves page 4 free
// to follow.
TEST(CanvasPageBody, APendingScrollToPageStopsEveryOtherRule) {
  struct Case {
    PageScrollInput in;
    PageScroll rule;
  };
  const Case cases[] = {
      {{7, 7, std::nullopt, 7}, PageScroll::ToPage},
      {{3, 7, 3, 3}, PageScroll::None},  // request on page 7 blocks page 3's reveal and presenter
      {{3, std::nullopt, 3, 3}, PageScroll::Reveal},
      {{3, std::nullopt, std::nullopt, 3}, PageScroll::Presenter},
      {{4, std::nullopt, std::nullopt, 3}, PageScroll::None},  // presenter pending elsewhere
      {{4, std::nullopt, 3, std::nullopt}, PageScroll::Follow},
  };
  for (const auto& c : cases) EXPECT_EQ(page_scroll_rule(c.in), c.rule) << c.in.page;
}

TEST(CanvasPageBody, SearchHighlightsTurnWithTheView) {
  const Rect full{{100, 100}, {500, 700}};
  // The outer list holds the matches and each inner list the rectangles of one match, as fractions
  // of the page. The page is 400 by 600 with its corner at 100,100, so the first match starts at
  // 100 + 0.1 × 400 = 140 across and 100 + 0.2 × 600 = 220 down.
  const std::vector<std::vector<geometry::NormRect>> matches = {{{0.1f, 0.2f, 0.3f, 0.25f}}, {{0.5f, 0.5f, 0.6f, 0.55f}}};
  const auto plain = search_highlights(matches, 1, geometry::Rotation{0}, full, 0.05);
  ASSERT_EQ(plain.shapes.size(), 2u);
  const auto& first = std::get<theme::RectShape>(plain.shapes[0]);
  EXPECT_NEAR(first.rect.min.x, 140, 1e-3);
  EXPECT_NEAR(first.rect.min.y, 220, 1e-3);
  EXPECT_EQ(first.fill, theme::rgba(255, 255, 0, 100));
  const auto& current = std::get<theme::RectShape>(plain.shapes[1]);
  // Match 1 is the current one, so it is red and its opacity depends on the time passed in, 0.05
  // here. The other match keeps a fixed yellow.
  EXPECT_EQ(current.fill, theme::rgba(255, 0, 0, current_match_alpha(0.05)));
  ASSERT_TRUE(plain.current);
  EXPECT_EQ(*plain.current, current.rect);

  // A quarter turn: the box of the turned corners.
  const auto turned = search_highlights(matches, std::nullopt, geometry::Rotation{1}, full, 0);
  const auto& r = std::get<theme::RectShape>(turned.shapes[0]).rect;
  // A turn can exchange which corner is the smaller one on an axis, so the expected edges take the
  // minimum and maximum of both turned corners instead of trusting their original order.
  const geometry::NormPoint a = geometry::Rotation{1}.to_view_point(0.1f, 0.2f), b = geometry::Rotation{1}.to_view_point(0.3f, 0.25f);
  EXPECT_NEAR(r.min.x, 100 + std::min(a.x, b.x) * 400, 1e-3);
  EXPECT_NEAR(r.max.y, 100 + std::max(a.y, b.y) * 600, 1e-3);
  EXPECT_FALSE(turned.current);

  // The current match pulses: it is fully transparent at time 0 and reaches 150 at pi / 20, about
  // 0.157.
  EXPECT_EQ(current_match_alpha(0), 0);
  EXPECT_EQ(current_match_alpha(std::acos(-1.0) / 20), 150);
}

// The first number is the middle of a box 20 wide, 190 to 210. The box starts 30 above the second
// number, 100 to 70, and ends 6 below the third, 160 to 166.
TEST(CanvasPageBody, ScoreHandleBox) { EXPECT_EQ(score_handle_box(200, 100, 160), (Rect{{190, 70}, {210, 166}})); }

// A mark the tool may take up becomes the selection on a drag's start or a primary click (a tap
// with the tape tool excepted); a drag's start carries it, and only a primary click where the board
// takes changes makes it the second selection too.
TEST(CanvasPageBody, APickedMarkIsSelectedAndOnAWritableClickAlsoHeld) {
  using tools::ToolType;
  // Hover stands for neither press: clicked and drag_started both stay false. Since hovered is
  // true in every row, the last row shows that being over a mark is not enough to select it.
  enum Press { Click, Drag, Hover };
  struct Case {
    const char* what;
    ToolType tool;
    Press press;
    bool writable;
    bool selected, held, carried;
  };
  const Case cases[] = {
      {"a click on a writable board", ToolType::Mover, Click, true, true, true, false},
      {"a click in a read-only room or on a past moment", ToolType::Mover, Click, false, true, false, false},
      {"a drag's start", ToolType::Mover, Drag, true, true, false, true},
      {"a drag's start on a read-only board", ToolType::Mover, Drag, false, true, false, true},
      {"a drag's start with a placing tool", ToolType::Text, Drag, true, true, false, true},
      {"a tap with the tape tool", ToolType::MaskingTape, Click, true, false, false, false},
      {"the pointer only over it", ToolType::Mover, Hover, true, false, false, false},
  };
  const tools::SelectedItem mark{tools::selected::Stroke{"s1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tools::PageResponse r;
    r.hovered = true;
    r.clicked = c.press == Click;
    r.drag_started = c.press == Drag;
    const PickUp p = pick_up(c.tool, r, mark, c.writable);
    EXPECT_EQ(p.select.has_value(), c.selected);
    EXPECT_EQ(p.hold, c.held);
    EXPECT_EQ(p.carry, c.carried);
  }
}

// A stamp is matched by its kind and its number together. Among violin stamps 4 belongs to the bow
// tool and 5 to the position tool, whose range ends before 13; among piano stamps 4 is a fingering
// and 5 a pedal. Number 21 suits the articulation tool as a violin stamp but not as a piano stamp.
// Guides and piano marks are told apart by their own sub-kind instead.
TEST(CanvasPageBody, WhatEachToolPicksUp) {
  using K = MarkupKind;
  struct Case {
    std::string_view tool;
    PickupItem item;
    bool picked;
  };
  const Case cases[] = {
      {"Mover", {K::Stroke}, true},
      {"Mover", {K::MaskingTape}, true},
      {"Mover", {K::AccidentalStamp}, true},
      {"ZorvStamp", {K::AccidentalStamp}, false},  // accidental stamps: the Mover alone
      {"Text", {K::Text}, true},
      {"Text", {K::Barre}, false},
      {"Chords", {K::ChordStamp}, true},
      {"Pen", {K::Stroke}, false},
      {"BowStamp", {K::ViolinStamp, 4}, true},
      {"BowStamp", {K::ViolinStamp, 5}, false},
      {"ViolinPositionStamp", {K::ViolinStamp, 5}, true},
      {"ViolinPositionStamp", {K::ViolinStamp, 13}, false},
      {"ViolinStringStamp", {K::ViolinStamp, 20}, true},
      {"ViolinArticulationStamp", {K::ViolinStamp, 21}, true},
      {"ViolinArticulationStamp", {K::PianoStamp, 21}, false},
      {"ShiftGuide", {K::ViolinGuide, 0, GuideKind::Shift}, true},
      {"ShiftGuide", {K::ViolinGuide, 0, GuideKind::BowRuler}, false},
      {"BowDivisionRuler", {K::ViolinGuide, 0, GuideKind::BowRuler}, true},
      {"PianoFingeringStamp", {K::PianoStamp, 4}, true},
      {"PianoPedalStamp", {K::PianoStamp, 4}, false},
      {"PianoPedalStamp", {K::PianoStamp, 5}, true},
      {"PianoPedalLine", {K::PianoGuide, 0, GuideKind::PedalLine}, true},
      {"HandDistributionGuide", {K::PianoGuide, 0, GuideKind::PedalLine}, false},
      {"PianoTouchStamp", {K::PianoMark, 0, GuideKind::Other, PianoMarkKind::Touch}, true},
      {"PianoHarmonicVoicing", {K::PianoMark, 0, GuideKind::Other, PianoMarkKind::Touch}, false},
      {"ViolinFingerboardDiagram", {K::ViolinFingerboard}, true},
      {"PianoKeyboardDiagram", {K::PianoKeyboard}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(picks_up(c.tool, c.item), c.picked) << c.tool << " " << int(c.item.kind);
  // A tool that takes up some mark is known to take up any; the inking tools look for none.
  for (const auto& c : cases) {
    // Only rows that pick something up say anything here. A refused row proves nothing about the
    // tool as a whole: Text refuses a barre but takes a text.
    if (c.picked) {
      EXPECT_TRUE(picks_up_any(c.tool)) << c.tool;
    }
  }
  for (std::string_view tool : {"Pen", "Highlighter", "Eraser", "MagicPen", ""}) EXPECT_FALSE(picks_up_any(tool)) << tool;
}

}  // namespace
}  // namespace client::canvas

namespace client::canvas {
namespace {

// A page image lands on whole screen pixels: the corner is rounded, and the size is the image's
// own where it was drawn for this rectangle (within a pixel), else the rectangle's rounded.
TEST(CanvasPageBody, PageImagesFallOnWholePixels) {
  struct Case {
    const char* what;
    Rect r;
    float ppp;
    std::uint32_t w, h;
    Rect want;
  };
  // The A4 row shows why the image's own size wins: the rectangle is 841.89 high, which would
  // round to 842, but the image has 841 rows, so the bottom is 27 + 841 = 868. On the dense screen
  // rounding happens in pixels: 10.3 × 2 = 20.6 becomes 21, or 10.5 points, and the 612 pixel
  // image spans 306 points.
  const Case cases[] = {
      {"an A4 page at 100 %", {{87.4f, 26.6f}, {682.68f, 868.49f}}, 1, 595, 841, {{87, 27}, {682, 868}}},
      {"a dense screen", {{10.3f, 5.2f}, {316.3f, 401.2f}}, 2, 612, 792, {{10.5f, 5}, {316.5f, 401}}},
      {"the placeholder keeps the page's size", {{0.4f, 0.6f}, {612.4f, 792.6f}}, 1, 1, 1, {{0, 1}, {612, 793}}},
      {"an image of another zoom is stretched", {{0, 0}, {734.4f, 950.4f}}, 1, 612, 792, {{0, 0}, {734, 950}}},
      {"no density counts as one", {{1.6f, 2.2f}, {11.6f, 12.2f}}, 0, 10, 10, {{2, 2}, {12, 12}}},
  };
  for (const Case& c : cases) {
    const Rect got = pixel_aligned(c.r, c.ppp, c.w, c.h);
    EXPECT_FLOAT_EQ(got.min.x, c.want.min.x) << c.what;
    EXPECT_FLOAT_EQ(got.min.y, c.want.min.y) << c.what;
    EXPECT_FLOAT_EQ(got.max.x, c.want.max.x) << c.what;
    EXPECT_FLOAT_EQ(got.max.y, c.want.max.y) << c.what;
  }
}

// Only a whole page at its image's own size, on whole pixels, is copied texel for pixel; every
// other image is filtered (a page drawn from an image twice its size, or of another zoom, a crop).
TEST(CanvasPageBody, OnlyAPageAtItsImagesOwnSizeIsCopiedTexelForPixel) {
  struct Case {
    const char* what;
    Rect shown;
    float ppp;
    std::uint32_t w, h;
    std::uint16_t turn;
    bool cropped;
    bool copied;
  };
  // Corner and size are judged in pixels, so 10.5 at density 2 is pixel 21 and passes, while 87.5
  // at density 1 fails even though the size matches. A density of 0 is refused here, unlike in
  // pixel_aligned, which counts it as one.
  const Case cases[] = {
      {"an A4 page at 100 %", {{87, 27}, {682, 868}}, 1, 595, 841, 0, false, true},
      {"a dense screen, half points", {{10.5f, 5}, {316.5f, 401}}, 2, 612, 792, 0, false, true},
      {"turned a half", {{87, 27}, {682, 868}}, 1, 595, 841, 180, false, true},
      {"turned a quarter: the image's sides swap", {{0, 0}, {841, 595}}, 1, 595, 841, 90, false, true},
      {"turned a quarter, sides not swapped", {{0, 0}, {595, 841}}, 1, 595, 841, 90, false, false},
      {"an image twice the size shown", {{0, 0}, {595, 841}}, 1, 1190, 1682, 0, false, false},
      {"an image of another zoom, stretched", {{0, 0}, {734, 950}}, 1, 612, 792, 0, false, false},
      {"a corner between pixels", {{87.5f, 27}, {682.5f, 868}}, 1, 595, 841, 0, false, false},
      {"a cropped page", {{87, 27}, {682, 868}}, 1, 595, 841, 0, true, false},
      {"no density", {{0, 0}, {595, 841}}, 0, 595, 841, 0, false, false},
  };
  for (const Case& c : cases) {
    geometry::DocumentCrop crop;
    crop.rotation_degrees = c.turn;
    // Moving one edge is enough to make the page a cropped one, which rules out the copy although
    // size and position still fit.
    if (c.cropped) crop.left = 0.1f;
    EXPECT_EQ(texel_on_pixel(c.shown, c.ppp, c.w, c.h, crop), c.copied) << c.what;
  }
}

TEST(CanvasPageBody, PageQuadTakesTheCropsCorners) {
  const Rect r{{10, 20}, {110, 220}};
  geometry::DocumentCrop crop;
  crop.left = 0.1f, crop.top = 0.2f, crop.right = 0.9f, crop.bottom = 0.7f;
  // The turn is carried by the texture coordinates alone: the positions expected below are the
  // same for 0 and 90 degrees, while the corners of the image assigned to them come from
  // uv_corners in the same order as the vertices.
  for (std::uint16_t turn : {0, 90}) {
    crop.rotation_degrees = turn;
    const PageQuad q = page_quad(r, crop);
    const auto uv = crop.uv_corners();
    EXPECT_EQ(q.vertices[0], (TexturedVertex{{10, 20}, {uv[0].x, uv[0].y}})) << turn;
    EXPECT_EQ(q.vertices[1].pos, (Vec2{110, 20}));
    EXPECT_EQ(q.vertices[2], (TexturedVertex{{110, 220}, {uv[2].x, uv[2].y}})) << turn;
    EXPECT_EQ(q.vertices[3].pos, (Vec2{10, 220}));
    // The vertices run around the rectangle from its top left corner, so the two triangles share
    // the diagonal from 0 to 2. Reordering the vertices without the indices would leave part of
    // the page uncovered.
    EXPECT_EQ(q.indices, (std::array<std::uint32_t, 6>{0, 1, 2, 0, 2, 3}));
  }
  // The whole page unturned maps corner to corner.
  const PageQuad whole = page_quad(r, geometry::DocumentCrop{});
  EXPECT_EQ(whole.vertices[0].uv, (Vec2{0, 0}));
  EXPECT_EQ(whole.vertices[2].uv, (Vec2{1, 1}));
}

}  // namespace
}  // namespace client::canvas
