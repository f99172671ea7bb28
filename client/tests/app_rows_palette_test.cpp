// The notation palette and the recent symbols of the notation toolbar, through clicks on the
// page and the rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/app/app.hpp"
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
