// The staff bar's notes and the masking tapes' Peek All and Mask All, through clicks on the
// page and the options bar.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/instrument_step.hpp"
#include "client/src/options_bar/widget_kit.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/app_instrument_fixture.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/app_rows_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
using frame_testing::click_control;
using frame_testing::drag_in_frames;
using frame_testing::on_page;
using instrument_testing::chord_player_running;
using instrument_testing::shared_mask_state;
using instrument_testing::staff_note_picked;
using instrument_testing::Stored;
using instrument_testing::stored_ids;
using instrument_testing::stored_staff_bars;
using tools::ToolType;

sh::Harness& rows_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppRowsMarksTest : public instrument_testing::InstrumentApp {
 protected:
  AppRowsMarksTest() : InstrumentApp(rows_harness(), 1) {}
};

// The bar the Staff tool works on is framed and shows its three grips and its play button; with
// another tool in hand it is drawn plain.
TEST_F(AppRowsMarksTest, TheStaffToolsBarShowsItsGripsAndPlayButton) {
  pick(ToolType::Staff);
  h.click(on_page(*app, 0, 0.2f, 0.45f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored_staff_bars(*app).size(), 1u);
  auto discs = [&] {
    const instrument_testing::InstrumentLayers layers(*app);
    std::size_t n = 0, frames = 0;
    for (const auto& shape : layers.paint(16)) {
      n += std::holds_alternative<theme::CircleShape>(shape);
      if (const auto* r = std::get_if<theme::RectShape>(&shape); r && r->stroke.width == 1.0f) ++frames;
    }
    return std::make_pair(n, frames);
  };
  EXPECT_EQ(discs(), std::make_pair(std::size_t{4}, std::size_t{1})) << "three grips and the play button, framed";
  pick(ToolType::Pen);
  EXPECT_EQ(discs(), std::make_pair(std::size_t{0}, std::size_t{0}));
}

TEST_F(AppRowsMarksTest, AStaffBarThatStartsPlayingQuietsASoundingChord) {
  pick(ToolType::Chords);
  h.click(on_page(*app, 0, 0.5f, 0.2f));
  h.run_frames_until_idle(*app, 6);
  const auto chords = stored_ids(*app, Stored::ChordStamps);
  ASSERT_EQ(chords.size(), 1u);
  pick(ToolType::Staff);
  h.click(on_page(*app, 0, 0.2f, 0.45f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored_staff_bars(*app).size(), 1u);
  ASSERT_TRUE(play_chord_stamp(*app, chords.front()));
  ASSERT_TRUE(chord_player_running(*app));
  // The staff row's play button, pressed while the chord sounds.
  options_bar::set_trace(true);
  h.run_frame(*app);
  const options_bar::TracedItem* play = options_bar::traced("\u25b6 Play");
  options_bar::set_trace(false);
  ASSERT_NE(play, nullptr) << "the staff row of the bar in hand";
  const theme::Vec2 at = play->rect.center();
  h.click({at.x, at.y});
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(chord_player_running(*app)) << "the chord stops when the bar starts";
}

TEST_F(AppRowsMarksTest, ClicksOnAPlacedStaffBarWriteTheArmedNotesAndDeleteTakesThePickedOneOff) {
  pick(ToolType::Staff);
  h.click(on_page(*app, 0, 0.2f, 0.45f));
  h.run_frames_until_idle(*app, 6);
  const auto bars = stored_staff_bars(*app);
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
    const auto after = stored_staff_bars(*app).at(bar.id);
    ASSERT_EQ(after.events.size(), c.events_after);
    x += 20.0f / 300;
    ASSERT_FALSE(after.events.back().heads.empty());
    steps.push_back(after.events.back().heads.front().step);
  }
  EXPECT_EQ(steps[1] - steps[0], 2) << "a line higher is two steps up";
  ASSERT_TRUE(staff_note_picked(*app)) << "the new note is picked";
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 6);
  const auto bars_after = stored_staff_bars(*app);
  ASSERT_EQ(bars_after.size(), 1u) << "the bar stays";
  ASSERT_EQ(bars_after.begin()->second.events.size(), 1u);
  EXPECT_EQ(bars_after.begin()->second.events[0].heads.front().step, steps[0]);
  EXPECT_FALSE(staff_note_picked(*app));
}

TEST_F(AppRowsMarksTest, PeekAllUncoversEveryTapeAndMaskAllCoversThemAgain) {
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.4f), on_page(*app, 0, 0.8f, 0.44f), 10);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.65f), on_page(*app, 0, 0.8f, 0.69f), 10);
  const std::vector<std::string> tapes = stored_ids(*app, Stored::Masks);
  ASSERT_EQ(tapes.size(), 2u);
  auto states = [&] {
    std::size_t written = 0;
    for (const std::string& id : tapes)
      if (shared_mask_state(*app, id)) ++written;
    return written;
  };
  ASSERT_EQ(states(), 0u) << "fresh tapes cover the music";
  options_bar::set_trace(true);
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, "Peek All"));
  EXPECT_EQ(states(), 2u) << "each tape has its uncovering written";
  const auto peeked = [&] {
    std::vector<std::vector<std::uint8_t>> out;
    for (const std::string& id : tapes) out.push_back(shared_mask_state(*app, id).value());
    return out;
  }();
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, "Mask All"));
  options_bar::set_trace(false);
  std::size_t i = 0;
  for (const std::string& id : tapes) {
    const std::optional<std::vector<std::uint8_t>> value = shared_mask_state(*app, id);
    const bool covered_again = !value || *value != peeked[i];
    EXPECT_TRUE(covered_again) << "Mask All changed tape " << i;
    ++i;
  }
}

}  // namespace
}  // namespace client::app
