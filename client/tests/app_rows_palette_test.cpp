// The notation palette and the recent symbols of the notation toolbar, through clicks on the
// page and the rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/chrome/islands.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_blank_score_fixture.hpp"
#include "client/tests/app_frame_support.hpp"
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

sh::Harness& rows_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppRowsPaletteTest : public frame_testing::BlankScoreApp {
 protected:
  AppRowsPaletteTest() : BlankScoreApp(rows_harness(), 1) {}
};

TEST_F(AppRowsPaletteTest, TheFirstClickOnThePageAfterThePaletteClosesIsTaken) {
  namespace ns = shared::notation_stamp;
  pick(ToolType::NotationStamp);
  h.click(on_page(*app, 0, 0.4f, 0.25f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(app->board->tools->instruments->palette.open());
  ASSERT_TRUE(click_palette_cell(h, *app, ns::name(ns::NotationSymbol::Accent)));
  sh::FrameResult last = h.run_frames_until_idle(*app, 6);
  ASSERT_FALSE(app->board->tools->instruments->palette.open());
  ASSERT_EQ(stored().notation_stamps.size(), 1u);
  app->board->tools->selection.reset();
  // The window's shell draws the frames asked for before it waits for the next input.
  for (int i = 0; i < 8 && last.repaint_requested; ++i) last = h.run_frame(*app);
  // Straight from the palette's button to the page, with no motion over the page between.
  // Where the palette's window was, with no motion over the page between.
  h.click(on_page(*app, 0, 0.6f, 0.35f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_TRUE(app->board->tools->instruments->palette.open()) << "the click opened the palette again";
}

TEST_F(AppRowsPaletteTest, ARecentSymbolArmedFromTheRowIsStampedByTheNextClick) {
  namespace ns = shared::notation_stamp;
  pick(ToolType::NotationStamp);
  h.click(on_page(*app, 0, 0.4f, 0.25f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(click_palette_cell(h, *app, ns::name(ns::NotationSymbol::Fermata)));
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored().notation_stamps.size(), 1u);
  EXPECT_EQ(app->history->config.notation_recent,
            shared::notation_palette::recent_to_string({ns::NotationSymbol::Fermata}))
      << "the recents reach the settings";
  app->board->tools->selection.reset();
  h.run_frame(*app);
  const auto cell = chrome::rect_of(app->chrome->registry, "notation_tool:recent:Fermata");
  ASSERT_TRUE(cell) << "the recents row of the notation toolbar's module";
  EXPECT_FLOAT_EQ(cell->width(), 26);
  h.move_pointer({cell->center().x, cell->center().y});
  h.run_frame(*app);
  h.click({cell->center().x, cell->center().y});
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(app->board->tools->instruments->notation_armed, static_cast<std::uint8_t>(ns::NotationSymbol::Fermata));
  h.move_pointer(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frame(*app);
  h.click(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(app->board->tools->instruments->palette.open()) << "no palette for an armed symbol";
  const auto stamps = stored().notation_stamps;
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
