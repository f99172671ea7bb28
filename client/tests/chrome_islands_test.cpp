#include <gtest/gtest.h>

#include "client/src/chrome/islands.hpp"

namespace client::chrome {
namespace {

TEST(ChromeRegistry, EmptyRegistriesCoverNothingAndNameNothing) {
  ChromeRegistry reg;
  for (Vec2 p : {Vec2{0, 0}, Vec2{-5, 3}, Vec2{1e6f, 1e6f}}) EXPECT_FALSE(covers(reg, p));
  EXPECT_FALSE(rect_of(reg, "tool_rail"));
  begin_frame(reg);
  EXPECT_FALSE(covers(reg, {0, 0}));
  EXPECT_FALSE(rect_of(reg, ""));
}

TEST(ChromeRegistry, FirstRecordWinsEdgesCountAndBeginFrameEmpties) {
  ChromeRegistry reg;
  begin_frame(reg);
  const Rect a{{10, 20}, {50, 80}};
  const Rect b{{100, 100}, {120, 130}};
  note_island(reg, "tool_rail", a);
  note_rect(reg, "tool_rail", b);  // a control recorded under the same name later
  note_rect(reg, "tool:Pen", b);   // a named control is not an island
  EXPECT_EQ(rect_of(reg, "tool_rail"), a);
  EXPECT_EQ(rect_of(reg, "tool:Pen"), b);
  EXPECT_FALSE(rect_of(reg, "tool:pen"));  // exact names only
  struct Case {
    Vec2 p;
    bool covered;
  };
  for (const Case& c :
       {Case{{10, 20}, true}, Case{{50, 80}, true}, Case{{10, 80}, true}, Case{{30, 50}, true},
        Case{{9.99f, 50}, false}, Case{{50.01f, 50}, false}, Case{{30, 80.01f}, false}, Case{{110, 110}, false}})
    EXPECT_EQ(covers(reg, c.p), c.covered) << c.p.x << "," << c.p.y;
  begin_frame(reg);
  EXPECT_FALSE(rect_of(reg, "tool_rail"));
  EXPECT_FALSE(covers(reg, {30, 50}));
}

TEST(BoardMotion, FirstReportThresholdAndSettle) {
  BoardMotion m;
  EXPECT_FALSE(note_board_position(m, 500, 900, 1.0));  // the first report never counts
  EXPECT_FALSE(note_board_position(m, 500.05f, 900.05f, 1.1));
  EXPECT_FALSE(m.last_motion);
  // 0.05 past the last reported position in one direction is still too little...
  EXPECT_FALSE(note_board_position(m, 500.05f, 900.1f, 1.2));
  // ...0.06 is movement.
  EXPECT_TRUE(note_board_position(m, 500.05f, 900.16f, 1.3));
  EXPECT_EQ(m.last_motion, 1.3);
  // The board compensates its own offset: the next two reports never count, the third can.
  m.settle = 2;
  EXPECT_FALSE(note_board_position(m, 0, 0, 2.0));
  EXPECT_FALSE(note_board_position(m, 40, 40, 2.1));
  EXPECT_EQ(m.settle, 0);
  EXPECT_TRUE(note_board_position(m, 80, 80, 2.2));
  EXPECT_EQ(m.last_motion, 2.2);
}

TEST(ScrollDim, DimsWhileMovingAndReturnsAfterTheHold) {
  BoardMotion m;
  m.last_motion = 10.0;
  EXPECT_TRUE(board_moving(m, 10.17));
  EXPECT_FALSE(board_moving(m, 10.18));
  EXPECT_FALSE(board_moving(BoardMotion{}, 0));

  ScrollDim d;
  EXPECT_EQ(scroll_dim_or_one(d), 1.0f);  // absent before the first frame
  EXPECT_FLOAT_EQ(set_scrolling(d, m, 10.0), 1.0f);
  EXPECT_TRUE(dim_fading(d));
  EXPECT_FLOAT_EQ(set_scrolling(d, m, 10.075), 0.75f);  // half way down after half the transition
  m.last_motion = 10.15;
  EXPECT_FLOAT_EQ(set_scrolling(d, m, 10.15), 0.5f);
  EXPECT_FALSE(dim_fading(d));
  EXPECT_FLOAT_EQ(set_scrolling(d, m, 10.30), 0.5f);  // 0.15 s after the movement: still moving
  EXPECT_FLOAT_EQ(set_scrolling(d, m, 10.34), 0.5f);  // moving ended at 10.33: the way back starts
  EXPECT_TRUE(dim_fading(d));
  EXPECT_FLOAT_EQ(set_scrolling(d, m, 10.415), 0.75f);  // half way back
  EXPECT_FLOAT_EQ(set_scrolling(d, m, 11.0), 1.0f);
  EXPECT_FALSE(dim_fading(d));
}

// A fade starts from the frame that first sees the board move, however long ago the frame before
// it was: that frame shows the chrome as it was (and the fade does not jump ahead by the time the
// window stood still).
TEST(ScrollDim, AFadeStartsFromTheFrameThatSeesTheMovement) {
  BoardMotion m;
  ScrollDim d;
  EXPECT_FLOAT_EQ(set_scrolling(d, m, 5.0), 1.0f);  // at rest
  m.last_motion = 9.0;  // the next frame, four seconds later, sees a page turn
  EXPECT_FLOAT_EQ(set_scrolling(d, m, 9.0), 1.0f);
  EXPECT_TRUE(dim_fading(d));
  EXPECT_FLOAT_EQ(set_scrolling(d, m, 9.03), 0.9f);
  EXPECT_FLOAT_EQ(set_scrolling(d, m, 9.15), 0.5f);
}

TEST(IslandDividers, PillBarIsCentredAndTenShorter) {
  const Rect bar = pill_divider_bar(Rect{{0, 0}, {kPillDividerWidth, 30}});
  EXPECT_FLOAT_EQ(bar.width(), 1);
  EXPECT_FLOAT_EQ(bar.height(), 20);
  EXPECT_FLOAT_EQ(bar.center().x, 3.5f);
  EXPECT_FLOAT_EQ(bar.center().y, 15);
  EXPECT_EQ(border_color(AppTheme::Nocturn), theme::rgb(0xCC, 0xDA, 0xEA));
  EXPECT_EQ(border_color(AppTheme::DarkRosewood), theme::rgb(0x5A, 0x4A, 0x38));
}

}  // namespace
}  // namespace client::chrome
