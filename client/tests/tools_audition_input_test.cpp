#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/tools/audition_input.hpp"
#include "client/src/tools/verdict_rows.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::tools {
namespace {

struct Recorder final : AuditionOps {
  std::vector<std::string> calls;
  bool note_under = false;
  std::array<float, 4> selected{};
  void select_audition(Vec2 a, Vec2 e, uint16_t) override {
    calls.push_back("select");
    selected = {a[0], a[1], e[0], e[1]};
  }
  void clear_audition() override { calls.push_back("clear"); }
  void toggle_audition_playback() override { calls.push_back("toggle"); }
  bool click_audition_note(uint16_t, Vec2, float) override { return false; }
  void bar_fixer_click(uint16_t, Vec2) override { calls.push_back("bar_fixer_click"); }
  bool note_taken_up = true;
  bool bar_fixer_drag_start(uint16_t, Vec2) override {
    calls.push_back("fixer_start");
    return note_taken_up;
  }
  void bar_fixer_drag_to(float) override { calls.push_back("fixer_to"); }
  bool bar_fixer_hit(uint16_t, Vec2) override { return note_under; }
  bool fix_opens = true;
  bool open_fixer_on(uint16_t, uint32_t staff, uint32_t bar) override {
    calls.push_back("fix " + std::to_string(bar));
    fixed_staves.push_back(staff);
    return fix_opens;
  }
  void verdict_thumb(const VerdictThumb& t) override {
    calls.push_back(std::string(t.up ? "up " : "down ") + std::to_string(t.bar));
    thumbs.push_back(t);
  }
  std::vector<VerdictThumb> thumbs;
  std::vector<uint32_t> fixed_staves;
};

PageToolInput page() {
  PageToolInput in;
  in.page_rect = {0, 0, 1000, 1000};
  return in;
}

void drag(AuditionInput& s, Recorder& ops, Vec2 from, std::optional<Vec2> to) {
  auto in = page();
  in.response.drag_started = true;
  in.response.press_origin = from;
  page_audition(ToolType::PassageAudition, in, true, s, ops);
  if (to) {
    in.response = {};
    in.response.dragged = true;
    in.response.interact_pos = *to;
    page_audition(ToolType::PassageAudition, in, true, s, ops);
  }
  in.response = {};
  in.response.drag_stopped = true;
  page_audition(ToolType::PassageAudition, in, true, s, ops);
}

TEST(AuditionInput, DragSelectsAndAPressWithoutMovementDoesNot) {
  AuditionInput s;
  Recorder ops;
  drag(s, ops, {100, 100}, std::nullopt);
  EXPECT_TRUE(ops.calls.empty());
  drag(s, ops, {100, 100}, Vec2{400, 300});
  ASSERT_EQ(ops.calls, std::vector<std::string>{"select"});
  EXPECT_EQ(ops.selected, (std::array<float, 4>{0.1f, 0.1f, 0.4f, 0.3f}));
}

TEST(AuditionInput, RightEdgeWidensAndKeepsTopAndBottom) {
  AuditionInput s;
  Recorder ops;
  s.selection = std::pair{uint16_t{0}, NormRect4{0.1f, 0.1f, 0.4f, 0.3f}};
  drag(s, ops, {405, 200}, Vec2{600, 260});
  ASSERT_EQ(ops.calls, std::vector<std::string>{"select"});
  EXPECT_FLOAT_EQ(ops.selected[0], 0.1f);  // the anchor: the opposite corner
  EXPECT_FLOAT_EQ(ops.selected[1], 0.1f);
  EXPECT_FLOAT_EQ(ops.selected[2], 0.6f);
  EXPECT_FLOAT_EQ(ops.selected[3], 0.3f);
}

TEST(AuditionInput, ClicksToggleOrClear) {
  AuditionInput s;
  Recorder ops;
  auto click = [&](Vec2 p) {
    auto in = page();
    in.response.clicked = true;
    in.response.interact_pos = p;
    page_audition(ToolType::PassageAudition, in, true, s, ops);
  };
  s.selection = std::pair{uint16_t{0}, NormRect4{0.1f, 0.1f, 0.4f, 0.3f}};
  click({390, 80});   // the badge above the top-right corner
  click({200, 200});  // inside
  click({800, 800});  // outside: cleared
  click({200, 200});  // nothing selected on this page: cleared again
  EXPECT_EQ(ops.calls, (std::vector<std::string>{"toggle", "toggle", "clear", "clear"}));
}

TEST(AuditionInput, TheRowsAboveTheSelectionTakeTheirClicks) {
  AuditionInput s;
  Recorder ops;
  auto click = [&](Vec2 p) {
    auto in = page();
    in.response.clicked = true;
    in.response.interact_pos = p;
    page_audition(ToolType::PassageAudition, in, true, s, ops);
  };
  // The buttons the last paint kept in the toolkit's memory.
  theme::testing::Harness gui;
  namespace av = audition_verdict;
  s.selection = std::pair{uint16_t{0}, NormRect4{0.1f, 0.1f, 0.4f, 0.3f}};
  av::store_shown(nullptr, {{av::Verdict::Up, 0, 3, {120, 60, 138, 78}}, {av::Verdict::Down, 0, 3, {142, 60, 160, 78}, 1}},
                  {{0, 3, {164, 60, 182, 78}, 2}, {1, 5, {200, 60, 218, 78}}});
  click({129, 69});  // up
  click({140, 79});  // within 2 of both thumbs: the first
  click({151, 69});  // down
  click({173, 69});  // Fix it
  click({209, 69});  // another page's button: outside the selection, cleared
  EXPECT_EQ(ops.calls, (std::vector<std::string>{"up 3", "up 3", "down 3", "fix 3", "clear"}));
  // The thumb says which staff's bar it is and where it stands: its left edge and bottom.
  ASSERT_EQ(ops.thumbs.size(), 3u);
  EXPECT_EQ(ops.thumbs[2].staff, 1u);
  EXPECT_EQ(ops.thumbs[2].at, (Vec2{142, 78}));
  EXPECT_EQ(ops.fixed_staves, (std::vector<uint32_t>{2}));
  // A Fix it button whose fixer does not open still takes the click: nothing under it plays.
  ops.calls.clear();
  ops.fix_opens = false;
  ASSERT_TRUE(s.fixer_return);  // kept by the Fix it that opened
  s.fixer_return.reset();
  s.selection = std::pair{uint16_t{0}, NormRect4{0.1f, 0.05f, 0.4f, 0.3f}};
  click({173, 69});
  EXPECT_EQ(ops.calls, (std::vector<std::string>{"fix 3"}));
  EXPECT_FALSE(s.fixer_return);
  // One that opens keeps the selection, to be brought back when the fixer closes.
  ops.fix_opens = true;
  click({173, 69});
  ASSERT_TRUE(s.fixer_return);
  EXPECT_EQ(s.fixer_return->second, (NormRect4{0.1f, 0.05f, 0.4f, 0.3f}));
}

TEST(AuditionInput, FixerMenuNotWithFingerStamps) {
  Recorder ops;
  ops.note_under = true;
  for (auto [tool, opens] : {std::pair{ToolType::Pen, true}, std::pair{ToolType::LhStamp, false}}) {
    AuditionInput s;
    auto in = page();
    in.response.secondary_clicked = true;
    in.response.interact_pos = Vec2{300, 300};
    page_audition(tool, in, true, s, ops);
    EXPECT_EQ(s.fixer_menu.has_value(), opens) << tool_name(tool);
  }
  // Nothing happens through the stand-in while the fixer is not here.
  AuditionInput s;
  auto in = page();
  in.response.secondary_clicked = true;
  in.response.interact_pos = Vec2{300, 300};
  page_audition(ToolType::Pen, in, true, s, audition_not_available());
  EXPECT_FALSE(s.fixer_menu);
}

// While the bar fixer drags a note up or down the pointer is the vertical arrow, from the drag's
// start to its end; a drag that took up no note leaves the pointer alone.
TEST(AuditionInput, AFixerDragShowsTheVerticalArrowUntilItEnds) {
  for (const bool taken : {true, false}) {
    Recorder ops;
    ops.note_taken_up = taken;
    AuditionInput s;
    auto in = page();
    in.response.drag_started = true;
    in.response.press_origin = Vec2{300, 300};
    page_audition(ToolType::BarFixer, in, true, s, ops);
    EXPECT_EQ(s.fixer_dragging, taken);
    const auto vertical = [&] {
      return s.resize_pointer && s.resize_pointer->top && !s.resize_pointer->left && !s.resize_pointer->right;
    };
    EXPECT_EQ(vertical(), taken);
    s.resize_pointer.reset();
    in.response = {};
    in.response.dragged = true;
    in.response.interact_pos = Vec2{300, 340};
    page_audition(ToolType::BarFixer, in, true, s, ops);
    EXPECT_EQ(vertical(), taken);
    s.resize_pointer.reset();
    in.response = {};
    in.response.drag_stopped = true;
    page_audition(ToolType::BarFixer, in, true, s, ops);
    EXPECT_FALSE(s.fixer_dragging);
    EXPECT_FALSE(s.resize_pointer);
    EXPECT_EQ(ops.calls, (std::vector<std::string>{"fixer_start", "fixer_to"}));
  }
}

}  // namespace
}  // namespace client::tools
