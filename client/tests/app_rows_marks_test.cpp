// The staff bar's notes and the masking tapes' Peek All and Mask All, through clicks on the
// page and the options bar.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/options_bar/widget_kit.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_blank_score_fixture.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/app_rows_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
using frame_testing::click_control;
using frame_testing::drag_in_frames;
using frame_testing::on_page;
using tools::ToolType;

sh::Harness& rows_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppRowsMarksTest : public frame_testing::BlankScoreApp {
 protected:
  AppRowsMarksTest() : BlankScoreApp(rows_harness(), 1) {}
};

TEST_F(AppRowsMarksTest, ClicksOnAPlacedStaffBarWriteTheArmedNotesAndDeleteTakesThePickedOneOff) {
  pick(ToolType::Staff);
  h.click(on_page(*app, 0, 0.2f, 0.45f));
  h.run_frames_until_idle(*app, 6);
  const auto bars = stored().staff_bars;
  ASSERT_EQ(bars.size(), 1u);
  const auto bar = bars.begin()->second;
  ASSERT_TRUE(bar.events.empty());
  // Page points to page fractions (the page is 300 by 400 points).
  const float along = (bar.pos[0] * 300 + 0.55f * bar.length) / 300;
  struct NoteClick {
    const char* name;
    float dy_spaces;  // above the middle line, in staff spaces
    std::size_t events_after;
  };
  const std::vector<NoteClick> clicks = {
      {"on the middle line", 0.0f, 1},
      {"a line higher, further on", 1.0f, 2},
  };
  std::vector<std::int8_t> steps;
  float x = along;
  for (const NoteClick& c : clicks) {
    SCOPED_TRACE(c.name);
    const float y = (bar.pos[1] * 400 - c.dy_spaces * bar.space) / 400;
    h.click(on_page(*app, 0, x, y));
    h.run_frames_until_idle(*app, 6);
    const auto after = stored().staff_bars.at(bar.id);
    ASSERT_EQ(after.events.size(), c.events_after);
    x += 20.0f / 300;
    ASSERT_FALSE(after.events.back().heads.empty());
    steps.push_back(after.events.back().heads.front().step);
  }
  EXPECT_EQ(steps[1] - steps[0], 2) << "a line higher is two steps up";
  ASSERT_TRUE(app->board->tools->instruments->staff.pick.has_value()) << "the new note is picked";
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 6);
  const auto bars_after = stored().staff_bars;
  ASSERT_EQ(bars_after.size(), 1u) << "the bar stays";
  ASSERT_EQ(bars_after.begin()->second.events.size(), 1u);
  EXPECT_EQ(bars_after.begin()->second.events[0].heads.front().step, steps[0]);
  EXPECT_FALSE(app->board->tools->instruments->staff.pick.has_value());
}

TEST_F(AppRowsMarksTest, PeekAllUncoversEveryTapeAndMaskAllCoversThemAgain) {
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.4f), on_page(*app, 0, 0.8f, 0.44f), 10);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.65f), on_page(*app, 0, 0.8f, 0.69f), 10);
  const auto tapes = stored().masks;
  ASSERT_EQ(tapes.size(), 2u);
  auto states = [&] {
    std::size_t written = 0;
    auto txn = app->annotations->doc->transact();
    auto map = app->annotations->doc->get_map("mask_states_map");
    if (!txn || !map) return written;
    for (const auto& [id, _] : tapes)
      if (const auto* value = map->get(*txn, id); value && value->is_bytes()) ++written;
    return written;
  };
  ASSERT_EQ(states(), 0u) << "fresh tapes cover the music";
  options_bar::set_trace(true);
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, "Peek All"));
  EXPECT_EQ(states(), 2u) << "each tape has its uncovering written";
  const auto peeked = [&] {
    std::vector<std::vector<std::uint8_t>> out;
    auto txn = app->annotations->doc->transact();
    auto map = app->annotations->doc->get_map("mask_states_map");
    for (const auto& [id, _] : tapes) {
      const auto& b = map->get(*txn, id)->as_bytes();
      out.emplace_back(b.begin(), b.end());
    }
    return out;
  }();
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, "Mask All"));
  options_bar::set_trace(false);
  auto txn = app->annotations->doc->transact();
  auto map = app->annotations->doc->get_map("mask_states_map");
  std::size_t i = 0;
  for (const auto& [id, _] : tapes) {
    const auto* value = map->get(*txn, id);
    const bool covered_again =
        !value || std::vector<std::uint8_t>(value->as_bytes().begin(), value->as_bytes().end()) != peeked[i];
    EXPECT_TRUE(covered_again) << "Mask All changed tape " << i;
    ++i;
  }
}

}  // namespace
}  // namespace client::app
