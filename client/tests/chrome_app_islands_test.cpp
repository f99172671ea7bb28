#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "client/src/theme/style.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/rail.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/toolbar/tips.hpp"
#include "client/src/ui/toolbar/tool_buttons.hpp"
#include "client/src/ui/toolbar/toolbox_strip.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/ui/rails.hpp"
#include "client/tests/chrome_app_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::ui::chrome {
namespace {

using namespace app_testing;

std::size_t strokes(const OpenScore& o) { return sidecar::from_doc(*o.app->annotations->doc).strokes.size(); }

// The rail's groups stand apart by a divider, 7 points with 2 points on each side: after the
// toolbox keys when instrument keys follow, between the instrument keys and the toolbox keys when
// the instrument leads, and always before Undo; keys of one group are 2 points apart. A divider's
// place is 36 points wide whatever the keys' size: the rail is as wide as its keys of 36 points, and
// as wide as its dividers when a low window makes the keys smaller.
TEST(ChromeIslandsInApp, RailDividersStandBetweenTheGroups) {
  struct Case {
    const char* what;
    std::array<bool, 5> shown;
    bool leads_with_instrument;  // the profile puts the instrument's keys first
    std::vector<std::pair<std::string, std::string>> divided, joined;
    bool low_window = false;  // 1280 × 400: keys under 36 points
  };
  const std::vector<Case> cases = {
      {"main rail", {false, false, false, false, false}, false, {{"tool:Mover", "undo"}}, {{"undo", "redo"}}},
      {"music rail",
       {false, true, false, false, false},
       false,
       {{"tool:Mover", "tool:Ligado"}, {"tool:Staff", "undo"}},
       {{"tool:Ligado", "tool:VoiceHighlighter"}}},
      {"guitar rail", {true, false, false, false, false}, false, {{"tool:Mover", "hub:0"}, {"hub:2", "undo"}},
       {{"hub:0", "hub:1"}}},
      {"guitar rail, the instrument first",
       {true, false, false, false, false},
       true,
       {{"hub:2", "tool:MagicPen"}, {"tool:Mover", "undo"}},
       {{"tool:MagicPen", "tool:Pen"}}},
      {"main rail in a low window", {false, false, false, false, false}, false, {{"tool:Mover", "undo"}},
       {{"undo", "redo"}}, true},
  };
  for (const Case& c : cases) {
    OpenScore o("chrome_rail_dividers_");
    o.app->rails->shown = c.shown;
    o.app->history->config.enable_experimental_audition = false;
    o.app->history->config.instrument_profile.clear();
    if (c.leads_with_instrument)
      o.app->history->config.instrument_profile = {shared::instrument_profile::Instrument::Guitar};
    if (c.low_window) o.h.resize({1280, 400});
    o.frames(4);
    const auto gap = [&](const std::string& upper, const std::string& lower) -> std::optional<float> {
      const auto a = o.rect(upper), b = o.rect(lower);
      if (!a || !b) return std::nullopt;
      return b->min.y - a->max.y;
    };
    for (const auto& [upper, lower] : c.divided) {
      const auto g = gap(upper, lower);
      ASSERT_TRUE(g) << c.what << ": " << upper << " and " << lower << " are on the rail";
      EXPECT_FLOAT_EQ(*g, 2 + kRailDividerSize.y + 2) << c.what << ": " << upper << " / " << lower;
    }
    const auto rail = o.rect("tool_rail"), undo = o.rect("undo");
    ASSERT_TRUE(rail && undo);
    if (c.low_window) {
      ASSERT_LT(undo->width(), kRailDividerSize.x) << c.what << ": the keys are smaller";
    }
    EXPECT_FLOAT_EQ(rail->width(), std::max(undo->width(), kRailDividerSize.x) + 8) << c.what;
    for (const auto& [upper, lower] : c.joined) {
      const auto g = gap(upper, lower);
      ASSERT_TRUE(g) << c.what << ": " << upper << " and " << lower << " are on the rail";
      EXPECT_FLOAT_EQ(*g, 2) << c.what << ": " << upper << " / " << lower;
    }
  }
}

// The rail divider's hairline: 28 points long about the centre of its place, 1 thick.
TEST(ChromeIslandsInApp, RailDividerLineIsCentredInItsPlace) {
  const struct {
    Rect place;
    Rect line;
  } cases[] = {
      {{{0, 0}, {36, 7}}, {{4, 3}, {32, 4}}},
      {{{12, 100}, {48, 107}}, {{16, 103}, {44, 104}}},
      {{{0, 0}, {26, 7}}, {{-1, 3}, {27, 4}}},  // a rail of 26-point keys
  };
  for (const auto& c : cases) {
    const Rect r = rail_divider_line(c.place);
    EXPECT_FLOAT_EQ(r.min.x, c.line.min.x);
    EXPECT_FLOAT_EQ(r.min.y, c.line.min.y);
    EXPECT_FLOAT_EQ(r.max.x, c.line.max.x);
    EXPECT_FLOAT_EQ(r.max.y, c.line.max.y);
  }
}

// An island's card takes the pointer all over, its empty margin included: a stroke started on the
// rail's margin over the page draws nothing, one started on the open page is drawn.
TEST(ChromeIslandsInApp, ThePageTakesNoPressUnderAnIsland) {
  OpenScore o("chrome_island_press_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.page_under_the_bars();
  const auto rail = o.rect("tool_rail"), pen = o.rect("tool:Pen");
  ASSERT_TRUE(rail && pen);
  const theme::Vec2 margin{rail->min.x + 2, pen->center().y};
  ASSERT_TRUE(o.page_rect(0).contains(margin)) << "the page lies under the rail";
  ASSERT_LT(margin.x, pen->min.x) << "left of the keys, on the card's margin";
  o.stroke_from(margin);
  EXPECT_EQ(strokes(o), 0u) << "the press on the rail's margin is the rail's";
  const theme::Vec2 open{400, 300};
  ASSERT_TRUE(o.page_rect(0).contains(open));
  ASSERT_FALSE(covers(ImGui::GetCurrentContext(), open)) << "no island there";
  o.stroke_from(open);
  EXPECT_EQ(strokes(o), 1u) << "a press beside the rail is the page's";
}

// The metronome's bar stands 6 points below the settings and tip pills of the very frame it is
// drawn in: when the tip pill closes the bar rises in the frame that no longer shows the pill.
TEST(ChromeIslandsInApp, TheMetronomeBarFollowsThePillsOfItsOwnFrame) {
  OpenScore o("chrome_metronome_bar_");
  o.app->audio_output_mode = 1;
  o.app->history->config.show_metronome = true;
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  app::practice_calls::metronome(*o.app).bar_open = true;
  o.frames(3);
  const Rect free = rail_free_area({{0, ui::toolbar::kStripHeight}, {800, 600}},
                                   o.app->history->config.show_bottom_bar, false);
  const auto placed_now = [&] {
    const auto bar = o.rect("metronome_bar");
    if (!bar) return false;
    const float top = metronome_bar_top(free, o.rect("settings_pill"), o.rect("tip_pill"));
    return std::abs(bar->min.y - top) < 0.5f && std::abs(bar->center().x - free.center().x) < 0.5f;
  };
  ASSERT_TRUE(o.rect("settings_pill") && o.rect("tip_pill"));
  EXPECT_TRUE(placed_now()) << "under the pills";
  const auto close = o.rect("tip_close");
  ASSERT_TRUE(close);
  o.h.click({close->center().x, close->center().y});
  for (int i = 0; i < 6; ++i) {
    o.frames(1);
    EXPECT_TRUE(placed_now()) << "frame " << i << " after the click";
  }
  EXPECT_FALSE(o.rect("tip_pill"));
  const auto bar = o.rect("metronome_bar");
  ASSERT_TRUE(bar);
  EXPECT_FLOAT_EQ(bar->min.y, o.rect("settings_pill")->max.y + 6) << "under the settings pill alone";
}

}  // namespace
// The frame draws the options bar and the metronome bar before the tool rail
// with its keys, and the notation toolbar after it; the pills drawn before the rail stand beside
// where the rail stands in that same frame, wherever it is moved to.
TEST(ChromeIslandsInApp, TheRailIsDrawnAfterTheBarsAndThePillsBeforeItKnowItsPlace) {
  OpenScore o("chrome_rail_order_");
  o.app->audio_output_mode = 1;
  o.app->history->config.show_metronome = true;
  o.app->rails->shown = {false, false, false, false, false};  // the main rail
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);  // a tool in hand, for its settings pill
  app::practice_calls::metronome(*o.app).bar_open = true;
  o.frames(4);
  const auto drawn_at = [&](std::string_view name) -> std::optional<std::size_t> {
    const ChromeRects rects = *theme::temp_peek<ChromeRects>(o.h.imgui(), kChromeRectsId);
    for (std::size_t i = 0; i < rects.size(); ++i)
      if (rects[i].name == name) return i;
    return std::nullopt;
  };
  const std::pair<std::string_view, std::string_view> order[] = {
      {"settings_pill", "tool_rail"}, {"tip_pill", "tool_rail"}, {"metronome_bar", "tool_rail"},
      {"tool_rail", "metronome_key"}, {"tool_rail", "notation_toolbar"}};
  for (const auto& [first, then] : order) {
    const auto a = drawn_at(first), b = drawn_at(then);
    ASSERT_TRUE(a && b) << first << " and " << then;
    EXPECT_LT(*a, *b) << first << " before " << then;
  }
  // The rail moved at the top left, a little further each frame: the pills keep 6 points right of
  // it in every frame.
  for (int step = 0; step < 5; ++step) {
    o.app->history->config.rail_positions["main"] = {4.0f + 4.0f * static_cast<float>(step),
                                                     ui::toolbar::kStripHeight + 8};
    o.frames(1);
    const auto rail = o.rect("tool_rail"), settings = o.rect("settings_pill"), tip = o.rect("tip_pill");
    ASSERT_TRUE(rail && settings && tip) << "step " << step;
    EXPECT_FLOAT_EQ(settings->min.x, rail->max.x + 6) << "step " << step;
    EXPECT_FLOAT_EQ(tip->min.x, rail->max.x + 6) << "step " << step;
  }
}

// The settings pill stands 12 points in from the board's left edge and 12 below its top (the
// board: the window below the toolbox strip) wherever the rail leaves that place free; a low
// window that stretches the rail docked at the left edge up into the pill's band would hide the
// start of the row under the rail (and under the metronome key set beside it), and the pill
// stands 6 points right of them instead.
TEST(ChromeIslandsInApp, TheSettingsPillStandsAtTheBoardsTopLeftClearOfTheRail) {
  struct Case {
    const char* what;
    sh::Vec2 window;
    bool rail_in_band;
  };
  for (const Case& c : {Case{"a window the rail stands low in", {1280, 800}, false},
                        Case{"a low window", {1280, 400}, true}}) {
    SCOPED_TRACE(c.what);
    OpenScore o("chrome_settings_pill_");
    o.app->rails->shown = {false, false, false, false, false};  // the main rail
    o.h.resize(c.window);
    ASSERT_TRUE(o.wait_for_pages());
    o.h.tap_key(sh::Key::P);
    o.frames(4);
    const auto settings = o.rect("settings_pill"), rail = o.rect("tool_rail");
    ASSERT_TRUE(settings && rail);
    EXPECT_FLOAT_EQ(settings->min.y, ui::toolbar::kStripHeight + 12);
    EXPECT_FLOAT_EQ(rail->min.x, 12) << "the rail docked at the board's left edge";
    if (!c.rail_in_band) {
      EXPECT_GT(rail->min.y, settings->max.y) << "the rail starts below the pill";
      EXPECT_FLOAT_EQ(settings->min.x, 12);
    } else {
      EXPECT_LT(rail->min.y, settings->max.y) << "the rail reaches up into the pill's band";
      // And the metronome key, set beside such a rail at its top.
      const auto key = o.rect("metronome_key");
      ASSERT_TRUE(key);
      EXPECT_LT(key->min.y, settings->max.y);
      EXPECT_FLOAT_EQ(settings->min.x, std::max(rail->max.x, key->max.x) + 6);
    }
  }
}

// A dragged rail is kept inside the window, the toolbox strip's band included: a place above or
// left of the window puts its top-left corner at the window's, one past the bottom right its
// bottom-right corner at the window's; a place inside is kept as it is.
TEST(ChromeIslandsInApp, ADraggedRailIsKeptInsideTheWholeWindow) {
  OpenScore o("chrome_rail_kept_inside_");
  o.app->rails->shown = {false, false, false, false, false};  // the main rail
  o.h.resize({1280, 800});
  ASSERT_TRUE(o.wait_for_pages());
  o.frames(3);
  const auto docked = o.rect("tool_rail");
  ASSERT_TRUE(docked);
  const Vec2 size = docked->max - docked->min;
  struct Case {
    const char* what;
    std::array<float, 2> stored;
    Vec2 top_left;
  };
  for (const Case& c : {Case{"above and left of the window", {-40, -30}, {0, 0}},
                        Case{"over the toolbox strip", {300, 2}, {300, 2}},
                        Case{"past the bottom right", {5000, 5000}, {1280 - size.x, 800 - size.y}},
                        Case{"inside the board", {300, 200}, {300, 200}}}) {
    SCOPED_TRACE(c.what);
    o.app->history->config.rail_positions["main"] = c.stored;
    o.frames(2);
    const auto rail = o.rect("tool_rail");
    ASSERT_TRUE(rail);
    EXPECT_NEAR(rail->min.x, c.top_left.x, 0.5f);
    EXPECT_NEAR(rail->min.y, c.top_left.y, 0.5f);
  }
}

}  // namespace client::ui::chrome
