// The notation palette and the recent symbols of the notation toolbar, through clicks on the
// page and the rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/app_instrument_fixture.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/app_palette_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "shared/src/notation_palette/recent.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
using frame_testing::click_palette_cell;
using frame_testing::on_page;
using tools::ToolType;
using namespace instrument_testing;

sh::Harness& rows_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppRowsPaletteTest : public InstrumentApp {
 protected:
  AppRowsPaletteTest() : InstrumentApp(rows_harness(), 1) {}
};

TEST_F(AppRowsPaletteTest, TheFirstClickOnThePageAfterThePaletteClosesIsTaken) {
  namespace ns = shared::notation_stamp;
  pick(ToolType::NotationStamp);
  h.click(on_page(*app, 0, 0.4f, 0.25f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(palette_open(*app));
  ASSERT_TRUE(click_palette_cell(h, *app, ns::name(ns::NotationSymbol::Accent)));
  sh::FrameResult last = h.run_frames_until_idle(*app, 6);
  ASSERT_FALSE(palette_open(*app));
  ASSERT_EQ(stored_notation_stamps(*app).size(), 1u);
  clear_selection(*app);
  // The window's shell draws the frames asked for before it waits for the next input.
  for (int i = 0; i < 8 && last.repaint_requested; ++i) last = h.run_frame(*app);
  // Straight from the palette's button to the page, with no motion over the page between.
  // Where the palette's window was, with no motion over the page between.
  h.click(on_page(*app, 0, 0.6f, 0.35f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_TRUE(palette_open(*app)) << "the click opened the palette again";
}

// The palette's "Recent" section holds only what was stamped: none before the first stamp (the
// options row's own fallback symbols are not recents), the stamped symbol after it.
TEST_F(AppRowsPaletteTest, ThePalettesRecentSectionHoldsOnlyStampedSymbols) {
  namespace ns = shared::notation_stamp;
  const auto recent_cells = [&] {
    std::vector<std::string> out;
    for (const auto& d : h.last_items())
      if (d.full_label.size() > 7 && d.full_label.ends_with("##cell1"))
        out.push_back(d.full_label.substr(0, d.full_label.size() - 7));
    return out;
  };
  pick(ToolType::NotationStamp);
  h.click(on_page(*app, 0, 0.4f, 0.25f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(palette_open(*app));
  EXPECT_EQ(recent_cells(), std::vector<std::string>{}) << "nothing stamped yet";
  ASSERT_TRUE(click_palette_cell(h, *app, ns::name(ns::NotationSymbol::Fermata)));
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored_notation_stamps(*app).size(), 1u);
  clear_selection(*app);
  h.run_frames_until_idle(*app, 6);
  h.click(on_page(*app, 0, 0.6f, 0.6f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(palette_open(*app));
  EXPECT_EQ(recent_cells(), std::vector<std::string>{"Fermata"});
}

// The notation row's hint says what a click on the score does: open the palette, stamp the held
// mark as often as one likes, or stamp the toolbar's armed mark once. With no recents stored yet,
// the row offers Staccato, Natural, Sharp and Flat to hold.
TEST_F(AppRowsPaletteTest, TheNotationRowsHintFollowsTheHeldAndTheArmedMark) {
  namespace ns = shared::notation_stamp;
  const auto hint_shown = [&](const std::string& start) {
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    bool found = false;
    for (const auto& t : ui::toolbar::trace()) found = found || t.label.rfind(start, 0) == 0;
    ui::toolbar::set_trace(false);
    return found;
  };
  const std::string palette = "\u2139 Click the score to open the palette";
  pick(ToolType::NotationStamp);
  h.run_frames_until_idle(*app, 4);
  EXPECT_TRUE(hint_shown(palette));
  for (const char* name : {"Staccato", "Natural", "Sharp", "Flat"})
    EXPECT_TRUE(island_rect(*app, std::string("notation_tool:recent:") + name)) << name;
  const auto click_island = [&](const std::string& name) {
    const auto r = island_rect(*app, name);
    ASSERT_TRUE(r) << name;
    h.move_pointer({r->center().x, r->center().y});
    h.run_frame(*app);
    h.click({r->center().x, r->center().y});
    h.run_frames_until_idle(*app, 6);
  };
  click_island("notation_tool:recent:Sharp");
  EXPECT_EQ(armed_notation_symbol(*app), static_cast<std::uint8_t>(ns::NotationSymbol::Sharp));
  EXPECT_TRUE(hint_shown("\u2139 Click the score to stamp a " + std::string(ns::label(ns::NotationSymbol::Sharp)) +
                         ", as often as you like."));
  // The toolbar's one-shot mark comes first in the hint.
  click_island("notation_toolbar:item:Natural");
  EXPECT_TRUE(hint_shown("\u2139 Click the score to stamp a " + std::string(ns::label(ns::NotationSymbol::Natural)) +
                         "; then your tool comes back."));
  click_island("notation_toolbar:item:Natural");  // given back
  click_island("notation_tool:recent:Sharp");      // released
  EXPECT_EQ(armed_notation_symbol(*app), 255);
  EXPECT_TRUE(hint_shown(palette));
}

TEST_F(AppRowsPaletteTest, ARecentSymbolArmedFromTheRowIsStampedByTheNextClick) {
  namespace ns = shared::notation_stamp;
  pick(ToolType::NotationStamp);
  h.click(on_page(*app, 0, 0.4f, 0.25f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(click_palette_cell(h, *app, ns::name(ns::NotationSymbol::Fermata)));
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored_notation_stamps(*app).size(), 1u);
  EXPECT_EQ(settings_notation_recent(*app),
            shared::notation_palette::recent_to_string({ns::NotationSymbol::Fermata}))
      << "the recents reach the settings";
  clear_selection(*app);
  h.run_frame(*app);
  {
    // The rehearsal timeline open at the present moment (no past moment shown) locks no pick: a
    // click holds the symbol and a second click releases it.
    app->toggle_rehearsal_timeline();
    h.run_frames_until_idle(*app, 4);
    ASSERT_TRUE(app->chrome->timeline_open);
    ASSERT_FALSE(app->chrome->timeline_past);
    const auto open_cell = island_rect(*app, "notation_tool:recent:Fermata");
    ASSERT_TRUE(open_cell);
    for (const std::uint8_t held : {static_cast<std::uint8_t>(ns::NotationSymbol::Fermata), std::uint8_t{255}}) {
      h.move_pointer({open_cell->center().x, open_cell->center().y});
      h.run_frame(*app);
      h.click({open_cell->center().x, open_cell->center().y});
      h.run_frames_until_idle(*app, 6);
      EXPECT_EQ(armed_notation_symbol(*app), held) << "the timeline at the present locks nothing";
    }
    app->toggle_rehearsal_timeline();
    h.run_frames_until_idle(*app, 4);
  }
  const auto cell = island_rect(*app, "notation_tool:recent:Fermata");
  ASSERT_TRUE(cell) << "the recents row of the notation toolbar's module";
  EXPECT_FLOAT_EQ(cell->width(), 26);
  h.move_pointer({cell->center().x, cell->center().y});
  h.run_frame(*app);
  h.click({cell->center().x, cell->center().y});
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(armed_notation_symbol(*app), static_cast<std::uint8_t>(ns::NotationSymbol::Fermata));
  h.move_pointer(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frame(*app);
  h.click(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(palette_open(*app)) << "no palette for an armed symbol";
  const auto stamps = stored_notation_stamps(*app);
  ASSERT_EQ(stamps.size(), 2u);
  std::size_t near_click = 0;
  for (const auto& [id, st] : stamps)
    if (std::abs(st.pos[0] - 0.6f) < 0.02f && std::abs(st.pos[1] - 0.7f) < 0.02f) {
      ++near_click;
      EXPECT_EQ(st.symbol, ns::NotationSymbol::Fermata);
    }
  EXPECT_EQ(near_click, 1u);
}

}  // namespace
}  // namespace client::app
