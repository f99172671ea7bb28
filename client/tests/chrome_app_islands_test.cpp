#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "client/src/app/app.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/chrome/rail.hpp"
#include "client/src/history/history.hpp"
#include "client/src/options_bar/tips.hpp"
#include "client/src/options_bar/toolbox_strip.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/ui/rails.hpp"
#include "client/tests/chrome_app_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::chrome {
namespace {

using namespace app_testing;

std::size_t strokes(const OpenScore& o) { return sidecar::from_doc(*o.app->annotations->doc).strokes.size(); }

// The pen in hand and the page zoomed in until it fills the board under the rail and the pills.
void pen_over_a_full_board(OpenScore& o) {
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  for (int i = 0; i < 4; ++i) {
    o.h.tap_key(sh::Key::Equals, ctrl(true));
    o.frames(2);
  }
  // and scrolled a little, so that its top goes under the pills.
  const Rect page = o.page_rect(0);
  o.h.move_pointer({page.center().x, 400});
  for (int i = 0; i < 30 && o.page_rect(0).min.y > 40; ++i) {
    o.h.scroll({0, -1});
    o.frames(2);
  }
  o.frames(3);
}

// A pen line from `from`, drawn frame by frame down and to the right.
void drag_from(OpenScore& o, theme::Vec2 from) {
  o.h.move_pointer({from.x, from.y});
  o.h.press();
  o.frames(1);
  for (int i = 1; i <= 5; ++i) {
    o.h.move_pointer({from.x + 12.0f * i, from.y + 30.0f * i});
    o.frames(1);
  }
  o.h.release();
  o.frames(6);
}

// The rail's groups stand apart by a divider, 7 points with 2 points on each side: after the
// toolbox keys when instrument keys follow, between the instrument keys and the toolbox keys when
// the instrument leads, and always before Undo; keys of one group are 2 points apart.
TEST(ChromeIslandsInApp, RailDividersStandBetweenTheGroups) {
  struct Case {
    const char* what;
    std::array<bool, 5> shown;
    bool leads_with_instrument;  // the profile puts the instrument's keys first
    std::vector<std::pair<std::string, std::string>> divided, joined;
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
  };
  for (const Case& c : cases) {
    OpenScore o("chrome_rail_dividers_");
    o.app->rails->shown = c.shown;
    o.app->history->config.enable_experimental_audition = false;
    o.app->history->config.instrument_profile.clear();
    if (c.leads_with_instrument)
      o.app->history->config.instrument_profile = {shared::instrument_profile::Instrument::Guitar};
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
    for (const auto& [upper, lower] : c.joined) {
      const auto g = gap(upper, lower);
      ASSERT_TRUE(g) << c.what << ": " << upper << " and " << lower << " are on the rail";
      EXPECT_FLOAT_EQ(*g, 2) << c.what << ": " << upper << " / " << lower;
    }
  }
}

// The rail divider's hairline: 28 points long about the centre of its 36 × 7 place, 1 thick.
TEST(ChromeIslandsInApp, RailDividerLineIsCentredInItsPlace) {
  const struct {
    Rect place;
    Rect line;
  } cases[] = {
      {{{0, 0}, {36, 7}}, {{4, 3}, {32, 4}}},
      {{{12, 100}, {48, 107}}, {{16, 103}, {44, 104}}},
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
// rail's margin over the page draws nothing, one started beside the rail is drawn. A frameless
// island's empty part is no page either: a stroke started on the tip pill's left edge, where it
// has no control and no text, draws nothing.
TEST(ChromeIslandsInApp, ThePageTakesNoPressUnderAnIsland) {
  OpenScore o("chrome_island_press_");
  pen_over_a_full_board(o);
  const auto rail = o.rect("tool_rail"), pen = o.rect("tool:Pen");
  ASSERT_TRUE(rail && pen);
  const theme::Vec2 margin{rail->min.x + 2, pen->center().y};
  ASSERT_TRUE(o.page_rect(0).contains(margin)) << "the page lies under the rail";
  ASSERT_LT(margin.x, pen->min.x) << "left of the keys, on the card's margin";
  drag_from(o, margin);
  EXPECT_EQ(strokes(o), 0u) << "the press on the rail's margin is the rail's";
  const theme::Vec2 open{400, 300};
  ASSERT_TRUE(o.page_rect(0).contains(open));
  ASSERT_FALSE(covers(o.app->chrome->registry, open)) << "no island there";
  drag_from(o, open);
  EXPECT_EQ(strokes(o), 1u) << "a press beside the rail is the page's";

  // The tip pill's own empty left edge, outside its bulb, badge and text.
  const auto pill = o.rect("tip_pill"), area = o.rect(options_bar::kTipClickArea);
  ASSERT_TRUE(pill && area);
  const theme::Vec2 edge{pill->min.x + 1, pill->center().y};
  ASSERT_FALSE(area->contains(edge));
  ASSERT_TRUE(o.page_rect(0).contains(edge)) << "the page lies under the pill";
  drag_from(o, edge);
  EXPECT_EQ(strokes(o), 1u) << "the press on the pill's empty edge is not the page's";
}

// The metronome's bar stands 6 points below the settings and tip pills of the very frame it is
// drawn in: when the tip pill closes the bar rises in the frame that no longer shows the pill.
TEST(ChromeIslandsInApp, TheMetronomeBarFollowsThePillsOfItsOwnFrame) {
  OpenScore o("chrome_metronome_bar_");
  o.app->headless_audio = true;
  o.app->history->config.show_metronome = true;
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  app::practice_calls::metronome(*o.app).bar_open = true;
  o.frames(3);
  const Rect free = rail_free_area({{0, options_bar::kStripHeight}, {800, 600}},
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
}  // namespace client::chrome
