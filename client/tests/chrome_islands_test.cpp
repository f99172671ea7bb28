#include <gtest/gtest.h>

#include "client/src/ui/chrome/islands.hpp"
#include "client/tests/theme_harness.hpp"
#include "imgui_internal.h"

namespace client::ui::chrome {
namespace {

using theme::testing::Harness;

TEST(ChromeRects, EmptyRegistriesCoverNothingAndNameNothing) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  // Before the first frame of the window nothing is recorded at all.
  for (Vec2 p : {Vec2{0, 0}, Vec2{-5, 3}, Vec2{1e6f, 1e6f}}) EXPECT_FALSE(covers(gui, p));
  EXPECT_FALSE(rect_of(gui, "tool_rail"));
  EXPECT_FALSE(scroll_dim(gui)) << "no dim before the first frame";
  begin_frame(gui);
  EXPECT_FALSE(covers(gui, {0, 0}));
  EXPECT_FALSE(rect_of(gui, ""));
  EXPECT_TRUE(theme::temp_peek<ChromeRects>(gui, kChromeRectsId)->empty());
}

TEST(ChromeRects, FirstRecordWinsEdgesCountAndBeginFrameEmpties) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  begin_frame(gui);
  const Rect a{{10, 20}, {50, 80}};
  const Rect b{{100, 100}, {120, 130}};
  note_island(gui, "tool_rail", a);
  note_rect(gui, "tool_rail", b);  // a control recorded under the same name later
  note_rect(gui, "tool:Pen", b);   // a named control is not an island
  EXPECT_EQ(rect_of(gui, "tool_rail"), a);
  EXPECT_EQ(rect_of(gui, "tool:Pen"), b);
  EXPECT_FALSE(rect_of(gui, "tool:pen"));  // exact names only
  EXPECT_EQ(theme::temp_peek<ChromeRects>(gui, kChromeRectsId)->size(), 3u) << "duplicates are kept";
  struct Case {
    Vec2 p;
    bool covered;
  };
  for (const Case& c :
       {Case{{10, 20}, true}, Case{{50, 80}, true}, Case{{10, 80}, true}, Case{{30, 50}, true},
        Case{{9.99f, 50}, false}, Case{{50.01f, 50}, false}, Case{{30, 80.01f}, false}, Case{{110, 110}, false}})
    EXPECT_EQ(covers(gui, c.p), c.covered) << c.p.x << "," << c.p.y;
  begin_frame(gui);
  EXPECT_FALSE(rect_of(gui, "tool_rail"));
  EXPECT_FALSE(covers(gui, {30, 50}));
}

// The values live in the toolkit's memory of each context: another window's context sees none.
TEST(ChromeRects, EachContextKeepsItsOwn) {
  Harness first;
  ImGuiContext* one = ImGui::GetCurrentContext();
  begin_frame(one);
  note_island(one, "part_pill", Rect{{0, 0}, {10, 10}});
  Harness second;
  ImGuiContext* two = ImGui::GetCurrentContext();
  ASSERT_NE(one, two);
  EXPECT_FALSE(rect_of(two, "part_pill"));
  EXPECT_FALSE(covers(two, {5, 5}));
  EXPECT_TRUE(rect_of(one, "part_pill"));
}

TEST(BoardMotion, FirstReportThresholdAndSettle) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  struct Report {
    double at;
    float x, y;
    bool settle_first;  // the board shifted its own offset just before
    bool counts;
  };
  const Report reports[] = {
      {1.0, 500, 900, false, false},         // the first report never counts
      {1.1, 500.05f, 900.05f, false, false},  // 0.05 in both directions is too little
      {1.2, 500.05f, 900.1f, false, false},   // 0.05 past the last reported position still is
      {1.3, 500.05f, 900.16f, false, true},   // 0.06 in one direction is movement
      {2.0, 0, 0, true, false},               // the next two reports after a settle never count
      {2.1, 40, 40, false, false},
      {2.2, 80, 80, false, true},  // the third can
  };
  for (const Report& r : reports) {
    gui->Time = r.at;
    if (r.settle_first) settle_board_motion(gui);
    EXPECT_EQ(note_board_position(gui, r.x, r.y), r.counts) << r.at;
    EXPECT_EQ(board_motion(gui).last_position, (Vec2{r.x, r.y})) << r.at;
  }
  EXPECT_EQ(board_motion(gui).last_motion, 2.2);
  EXPECT_EQ(board_motion(gui).settle, 0);
}

TEST(ScrollDim, FollowsTheToolkitsAnimationOfTheHold) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  const auto dim_at = [&](double t) {
    gui->Time = t;
    set_scrolling(gui);
    return scroll_dim_or_one(gui);
  };
  const auto move_at = [&](double t, float y) {
    gui->Time = t;
    return note_board_position(gui, 0, y);
  };
  EXPECT_FLOAT_EQ(dim_at(9.0), 1.0f) << "at rest the first frame";
  ASSERT_FALSE(move_at(9.5, 0));  // the first report
  ASSERT_TRUE(move_at(10.0, 100));
  struct Frame {
    double at;
    float dim;
  };
  // The toolkit's animation moves by the time since its frame before: the frame after a long
  // wait covers the whole way at once; then 0.15 s for a full way back once the hold of 0.18 s
  // after the movement has run out.
  for (const Frame& f : {Frame{10.0, 0.5f}, Frame{10.17, 0.5f}, Frame{10.2, 0.6f}, Frame{10.35, 1.0f}})
    EXPECT_NEAR(dim_at(f.at), f.dim, 1e-4) << f.at;
  ASSERT_FALSE(motion_hold_left(gui));
  // A movement 0.17 s ago keeps the chrome dimming; 0.18 s ago lets it come back.
  EXPECT_FLOAT_EQ(dim_at(11.0), 1.0f);
  ASSERT_TRUE(move_at(11.0, 200));
  EXPECT_NEAR(dim_at(11.075), 0.75f, 1e-4) << "half way down after half the transition";
  EXPECT_NEAR(dim_at(11.15), 0.5f, 1e-4);
  EXPECT_NEAR(dim_at(11.17), 0.5f, 1e-4);
  ASSERT_TRUE(motion_hold_left(gui));
  gui->Time = 11.18;
  EXPECT_FALSE(motion_hold_left(gui));
  EXPECT_NEAR(dim_at(11.18), 0.5f + 0.5f * (0.01f / 0.15f), 1e-4) << "the way back starts";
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
}  // namespace client::ui::chrome
