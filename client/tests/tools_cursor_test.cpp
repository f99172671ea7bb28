/*
 * Checks the face drawn beside the pointer for a tool: which one is chosen, where its 20-point box
 * lands and which shapes are painted. Placement runs from cursor_face through face_box_origin,
 * which puts the hot spot on or near the pointer, and then into paint. Ink tools add a radius from
 * nib_width and ink_ring_radius that pushes the face outward. Drawing on pages also shares a
 * CursorRecord, which lets a face out once until new_frame is called.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "client/src/theme/color.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/tools/tool_cursor.hpp"

namespace client::tools::tool_cursor {
namespace {

TEST(ToolCursor, PenTipSitsTwoPointsOutsideTheRingAt45Degrees) {
  const auto face = cursor_face(ToolType::Pen);
  ASSERT_EQ(face.kind, FaceKind::PointerIcon);
  const theme::Vec2 p{200, 300};
  for (float r : {1.0f, 3.0f, 9.0f}) {
    const auto t = face_box_origin(face, p, r);
    // The hot spot is a fraction of the box, so adding 20 times it to the box origin recovers the
    // tip. For r = 3 the tip must be 5 points from p.
    const theme::Vec2 tip{t.x + kFaceBox * face.hot_x, t.y + kFaceBox * face.hot_y};
    EXPECT_NEAR(std::hypot(tip.x - p.x, tip.y - p.y), r + 2, 1e-4);
    EXPECT_NEAR(tip.x - p.x, p.y - tip.y, 1e-4);  // upper right, 45°
    // Equal offsets would also fit a tip at the lower left, so the side is checked too.
    EXPECT_GT(tip.x, p.x);
  }
  theme::Shapes out;
  paint(out, face, {{0, 0}, {20, 20}}, p);
  for (const auto& s : out)
    EXPECT_FALSE(std::holds_alternative<theme::LineShape>(s) &&
                 std::get<theme::LineShape>(s).a.y == p.y);  // no crosshair
}

TEST(ToolCursor, BadgesStandAboveRightWithACrosshair) {
  for (auto tool : {ToolType::PianoPedalStamp, ToolType::ShiftGuide, ToolType::Barre, ToolType::Chords}) {
    const auto face = cursor_face(tool);
    ASSERT_EQ(face.kind, FaceKind::Badge) << tool_name(tool);
    // Without a radius the box starts 3 points right of the pointer, and its bottom, 77 + 20 = 97,
    // ends 3 points above it.
    const auto t = face_box_origin(face, {100, 100}, std::nullopt);
    EXPECT_FLOAT_EQ(t.x, 103);
    EXPECT_FLOAT_EQ(t.y, 77);
  }
  theme::Shapes out;
  const auto face = cursor_face(ToolType::PianoPedalStamp);
  paint(out, face, {{103, 77}, {123, 97}}, {100, 100});
  int texts = 0;
  std::vector<theme::LineShape> lines;
  for (const auto& s : out) {
    if (const auto* t = std::get_if<theme::TextShape>(&s)) {
      ++texts;
      EXPECT_EQ(t->text, "Ped.");
      EXPECT_EQ(t->size, 16);
    }
    if (const auto* l = std::get_if<theme::LineShape>(&s)) lines.push_back(*l);
  }
  EXPECT_EQ(texts, 9);  // eight halo copies and the face
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_FLOAT_EQ(lines[0].b.x - lines[0].a.x, 7);
  EXPECT_EQ(lines[0].stroke.width, 3);
  EXPECT_EQ(lines[3].stroke.width, 1);
  EXPECT_EQ(lines[3].stroke.color, kFaceInk);
  // Fixed indices work only while the nine texts come before the crosshair lines; std::get throws
  // if another shape is there.
  EXPECT_EQ(std::get<theme::TextShape>(out[8]).color, kFaceInk);  // the face after its halo
  EXPECT_EQ(std::get<theme::TextShape>(out[0]).color, kFaceHalo);
}

// The halo is #F6F6F6 at alpha 235: its bytes are that colour premultiplied (in linear light, as
// the toolkit premultiplies), so that made opaque again it is #F6F6F6.
TEST(ToolCursor, TheHaloIsF6F6F6AtAlpha235) {
  // Scaling the sRGB bytes directly would give 246 * 235 / 255, about 227, instead of 237.
  EXPECT_EQ(kFaceHalo, (theme::Color32{237, 237, 237, 235}));
  EXPECT_EQ(kFaceHalo, theme::from_unmultiplied(0xF6, 0xF6, 0xF6, 0xEB));
  EXPECT_EQ(theme::unmultiplied_opaque(kFaceHalo), theme::hex(0xF6F6F6));
}

TEST(ToolCursor, FacesOfTheTable) {
  EXPECT_EQ(cursor_face(ToolType::None).kind, FaceKind::None);
  const auto mover = cursor_face(ToolType::Mover);
  EXPECT_EQ(mover.kind, FaceKind::PointerIcon);
  EXPECT_EQ(std::get<theme::IconPainter>(mover.icon), &theme::icon_mover);
  EXPECT_FLOAT_EQ(mover.hot_y, 0.10f);
  const auto t = face_box_origin(mover, {50, 50}, std::nullopt);
  EXPECT_FLOAT_EQ(t.x, 50 - 20 * 0.24f);
  EXPECT_EQ(std::get<ToolGlyph>(cursor_face(ToolType::LhStamp).icon).text, "1");
  EXPECT_EQ(std::get<ToolGlyph>(cursor_face(ToolType::PianoKeyboardDiagram).icon).text, "\U0001F3B9");
  int faces = 0;
  // A new tool that has a face changes this count.
  for (int i = 1; i < kToolCount; ++i) faces += cursor_face(static_cast<ToolType>(i)).kind != FaceKind::None;
  EXPECT_EQ(faces, 39);
  EXPECT_FLOAT_EQ(nib_width(ToolType::Highlighter, 2, 2), 6);
  // NaN must give the minimum too, or it would spread into the ring radius.
  EXPECT_FLOAT_EQ(nib_width(ToolType::Highlighter, 2, NAN), 6);
  EXPECT_FLOAT_EQ(nib_width(ToolType::MagicPen, 3, 9), 3);
}

TEST(ToolCursor, OneFaceForTwoPages) {
  CursorRecord record;
  theme::Shapes out;
  // The pages leave a gap from x = 500 to 510, and p lies in the right one only.
  const theme::Rect left{{0, 0}, {500, 700}}, right{{510, 0}, {1010, 700}};
  const theme::Vec2 p{600, 300};
  EXPECT_FALSE(draw_face_on_page(out, record, ToolType::Text, p, left, false, true, std::nullopt));
  EXPECT_TRUE(draw_face_on_page(out, record, ToolType::Text, p, right, false, true, std::nullopt));
  const auto n = out.size();
  EXPECT_FALSE(draw_face_on_page(out, record, ToolType::Text, p, right, false, true, std::nullopt));
  EXPECT_EQ(out.size(), n);
  EXPECT_EQ(record.drawn, ToolType::Text);
  // Without this reset the next two calls would return false merely because the face was already
  // drawn, and would prove nothing about their flags.
  record.new_frame();
  EXPECT_FALSE(draw_face_on_page(out, record, ToolType::Text, p, right, false, false, std::nullopt));  // preference off
  EXPECT_FALSE(draw_face_on_page(out, record, ToolType::Text, p, right, true, true, std::nullopt));    // locked
}

TEST(ToolCursor, InkRing) {
  // The ring stands half a point outside the ink the nib lays, its halo 1.75 beyond that ink (1.25
  // beyond the ring), and an ink tool's face 2 points beyond the ring at 45 degrees.
  struct Case {
    ToolType tool;
    float scale, pen, highlighter;
    float ring, halo;
  };
  const Case cases[] = {
      {ToolType::Highlighter, 1, 2, 4, 3.5f, 4.75f},  // a highlighter of width 4 is drawn as 6 wide
      {ToolType::Pen, 2, 6, 9, 6.5f, 7.75f},
      {ToolType::MagicPen, 1.5f, 2, 9, 2.0f, 3.25f},  // the pen's width
  };
  for (const Case& c : cases) {
    theme::Shapes out;
    // r is the radius of the ink itself: scale 2 and width 6 give 6. paint_ink_cursor adds the
    // half point for the ring, giving 6.5.
    const float r = ink_ring_radius(c.scale, nib_width(c.tool, c.pen, c.highlighter));
    paint_ink_cursor(out, {10, 10}, r, {255, 230, 0, 80});
    ASSERT_EQ(out.size(), 2u);
    const auto& inner = std::get<theme::CircleShape>(out[0]);
    const auto& halo = std::get<theme::CircleShape>(out[1]);
    EXPECT_FLOAT_EQ(inner.radius, c.ring) << tool_name(c.tool);
    EXPECT_EQ(inner.stroke.width, 1);
    // The ring drops the ink's alpha of 80, so it stays visible for a translucent highlighter.
    EXPECT_EQ(inner.stroke.color, (theme::Color32{255, 230, 0, 255}));
    // For the pen the ring's outer edge is 6.5 + 0.5 = 7 and the halo's inner edge 7.75 - 0.75 =
    // 7, so they touch without overlapping.
    EXPECT_FLOAT_EQ(halo.radius, c.halo) << tool_name(c.tool);
    EXPECT_EQ(halo.stroke.width, 1.5f);
    EXPECT_EQ(halo.stroke.color, (theme::Color32{239, 239, 239, 220}));
    const auto face = cursor_face(c.tool);
    const auto t = face_box_origin(face, {100, 100}, r);
    // Taking off 0.5 turns the ring back into r. For the pen, (6 + 2) * 0.7071 puts the hot spot
    // about 5.66 points right of and above the pointer.
    EXPECT_FLOAT_EQ(t.x, 100 + (c.ring - 0.5f + 2) * 0.70710677f - 20 * face.hot_x) << tool_name(c.tool);
    EXPECT_FLOAT_EQ(t.y, 100 - (c.ring - 0.5f + 2) * 0.70710677f - 20 * face.hot_y) << tool_name(c.tool);
  }
}

}  // namespace
}  // namespace client::tools::tool_cursor
