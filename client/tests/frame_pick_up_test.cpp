// The board's pick-up step in the frame: a tool clicked or dragged on a mark of its own kind takes
// that mark up instead of placing another, the pointer shows the grab hand over it, and a press
// where nothing may be taken up lets go of the selection.
#include <gtest/gtest.h>

#include <imgui.h>

#include <chrono>
#include <utility>
#include <vector>

#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/tests/app_blank_score_fixture.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/frame_board_support.hpp"
#include "platform/src/shell/cursors.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
using frame_testing::on_page;
using tools::ToolType;

// Each mark of a map as the heights of its start and its end.
using Heights = std::vector<std::pair<float, float>>;
template <typename Map>
Heights heights(const Map& map) {
  Heights out;
  for (const auto& [id, m] : map) out.emplace_back(m.start[1], m.end[1]);
  return out;
}

class FramePickUpTest : public frame_testing::BlankScoreApp {
 protected:
  FramePickUpTest() : BlankScoreApp(frame_testing::shared_harness(), 1) {}

  void click_page(float u, float v) {
    h.click(on_page(*app, 0, u, v));
    h.run_frames_until_idle(*app, 8);
    h.advance(std::chrono::seconds(1));  // no double click with the next one
    h.run_frame(*app);
  }
  // A fingering stamp laid the way a click lays it: the click opens the stamp's dial there a
  // moment later, and a second click 40 points above picks the dial's top value.
  void stamp_page(float u, float v) {
    const sh::Vec2 at = on_page(*app, 0, u, v);
    h.click(at);
    for (int i = 0; i < 12; ++i) h.run_frame(*app);
    h.click({at.x, at.y - 40});
    h.run_frames_until_idle(*app, 8);
    h.advance(std::chrono::seconds(1));  // no double click with the next one
    h.run_frame(*app);
  }
  std::optional<tools::SelectedItem>& selection() { return app->board->tools->selection; }

  ImGuiMouseCursor cursor_over(float u, float v) {
    h.move_pointer(on_page(*app, 0, u, v));
    h.run_frame(*app);
    h.run_frame(*app);
    ImGui::SetCurrentContext(h.imgui());
    return ImGui::GetMouseCursor();
  }
};

// A fingering stamp clicked again with its own tool is taken up, not doubled; the pointer shows
// the grab hand over it and not beside it.
TEST_F(FramePickUpTest, AFingeringStampClickedAgainIsTakenUpNotDoubled) {
  struct Case {
    ToolType tool;
    std::size_t (*count)(const sidecar::SidecarState&);
    tools::SelKind kind;
  };
  const Case cases[] = {
      {ToolType::ZorvStamp, [](const sidecar::SidecarState& s) { return s.zorv_stamps.size(); }, tools::SelKind::ZorvStamp},
      {ToolType::LhStamp, [](const sidecar::SidecarState& s) { return s.lh_stamps.size(); }, tools::SelKind::LhStamp},
      {ToolType::StringStamp, [](const sidecar::SidecarState& s) { return s.string_stamps.size(); },
       tools::SelKind::StringStamp},
  };
  float v = 0.2f;
  for (const Case& c : cases) {
    SCOPED_TRACE(tools::tool_name(c.tool));
    pick(c.tool);
    stamp_page(0.5f, v);
    ASSERT_EQ(c.count(stored()), 1u) << "the dial places a stamp";
    selection().reset();
    EXPECT_EQ(cursor_over(0.5f, v), platform::shell::kCursorGrab) << "the grab hand over a stamp of its own kind";
    click_page(0.5f, v);
    EXPECT_EQ(c.count(stored()), 1u) << "the click on the stamp places no second one";
    ASSERT_TRUE(selection());
    EXPECT_EQ(selection()->kind(), c.kind);
    EXPECT_NE(cursor_over(0.5f, v + 0.3f), platform::shell::kCursorGrab) << "away from it, no grab hand";
    v += 0.2f;
  }
}

// A drag that starts on a stamp with its own tool carries the stamp along: no pie opens, no second
// stamp is placed, and the stamp ends where the drag let go.
TEST_F(FramePickUpTest, ADragStartedOnAStampOfItsOwnKindMovesIt) {
  pick(ToolType::ZorvStamp);
  stamp_page(0.3f, 0.3f);
  ASSERT_EQ(stored().zorv_stamps.size(), 1u);
  const auto before = stored().zorv_stamps.begin()->second.pos;
  selection().reset();
  frame_testing::drag_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.3f), on_page(*app, 0, 0.6f, 0.5f), 12);
  const auto stamps = stored().zorv_stamps;
  ASSERT_EQ(stamps.size(), 1u) << "the drag placed no stamp of its pie";
  const auto after = stamps.begin()->second.pos;
  EXPECT_GT(after[0], before[0] + 0.2f);
  EXPECT_GT(after[1], before[1] + 0.1f);
  ASSERT_TRUE(selection());
  EXPECT_EQ(selection()->kind(), tools::SelKind::ZorvStamp);
  EXPECT_FALSE(app->board->tools->page.carrying) << "let go with the button";
  EXPECT_FALSE(app->board->tools->page.held) << "a drag's start makes no second selection";
}

// A primary click on a mark makes it the selection and, on a board that takes changes, the second
// selection too; a press on bare paper lets go of both.
TEST_F(FramePickUpTest, AClickTakesUpBothSelectionsAndAPressOnPaperLetsGoOfBoth) {
  pick(ToolType::ZorvStamp);
  stamp_page(0.3f, 0.3f);
  ASSERT_EQ(stored().zorv_stamps.size(), 1u);
  const std::string id = stored().zorv_stamps.begin()->first;
  selection().reset();
  auto& held = app->board->tools->page.held;
  held.reset();
  pick(ToolType::Mover);
  click_page(0.3f, 0.3f);
  ASSERT_TRUE(selection());
  EXPECT_EQ(selection()->id(), id);
  ASSERT_TRUE(held) << "the second selection outlives the click";
  EXPECT_EQ(held->id(), id);
  click_page(0.8f, 0.8f);
  EXPECT_FALSE(selection());
  EXPECT_FALSE(held);
}

// The tools that lay a mark by a drag take up their own mark when a drag starts on it: the drag
// moves it down the page and lays no second one (each kind keeps to its own map, so the cases
// share one page).
TEST_F(FramePickUpTest, ADragStartedOnAGuideOfItsOwnKindMovesItInsteadOfLayingAnother) {
  struct Case {
    ToolType tool;
    Heights (*marks)(const sidecar::SidecarState&);
  };
  const Case cases[] = {
      {ToolType::ShiftGuide, [](const sidecar::SidecarState& s) { return heights(s.violin_guides); }},
      {ToolType::PianoPedalLine, [](const sidecar::SidecarState& s) { return heights(s.piano_guides); }},
      {ToolType::HairpinGuide, [](const sidecar::SidecarState& s) { return heights(s.hairpin_guides); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tools::tool_name(c.tool));
    pick(c.tool);
    frame_testing::drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.7f, 0.3f), 10);
    h.advance(std::chrono::seconds(1));
    const Heights laid = c.marks(stored());
    ASSERT_EQ(laid.size(), 1u) << "a drag lays one";
    selection().reset();
    frame_testing::drag_in_frames(h, *app, on_page(*app, 0, 0.45f, laid[0].first), on_page(*app, 0, 0.45f, 0.6f), 10);
    h.advance(std::chrono::seconds(1));
    const Heights moved = c.marks(stored());
    ASSERT_EQ(moved.size(), 1u) << "the drag on it lays no second one";
    EXPECT_GT(moved[0].first, laid[0].first + 0.2f);
    EXPECT_GT(moved[0].second, laid[0].second + 0.2f);
  }
}

// A press where the tool takes nothing up lets go of the selection; on a mark the click only does
// that, and the next one places a stamp there.
TEST_F(FramePickUpTest, APressWhereNothingIsTakenUpLetsGoOfTheSelection) {
  pick(ToolType::ZorvStamp);
  stamp_page(0.3f, 0.3f);
  ASSERT_EQ(stored().zorv_stamps.size(), 1u);
  // The left-hand tool takes up no right-hand stamp: a click on it lets go of the selection and
  // places nothing.
  pick(ToolType::LhStamp);
  selection() = tools::SelectedItem{tools::selected::ZorvStamp{stored().zorv_stamps.begin()->first}};
  click_page(0.3f, 0.3f);
  EXPECT_FALSE(selection());
  EXPECT_EQ(stored().lh_stamps.size(), 0u);
  stamp_page(0.3f, 0.3f);
  EXPECT_EQ(stored().lh_stamps.size(), 1u) << "with nothing selected, the next click opens the dial that places";
  // A drag the Mover starts on bare paper lets go of it too, and moves nothing.
  pick(ToolType::Mover);
  const auto id = stored().zorv_stamps.begin()->first;
  const auto at = stored().zorv_stamps.begin()->second.pos;
  selection() = tools::SelectedItem{tools::selected::ZorvStamp{id}};
  frame_testing::drag_in_frames(h, *app, on_page(*app, 0, 0.5f, 0.1f), on_page(*app, 0, 0.8f, 0.1f), 8);
  EXPECT_FALSE(selection());
  EXPECT_EQ(stored().zorv_stamps.at(id).pos, at);
}

}  // namespace
}  // namespace client::app
