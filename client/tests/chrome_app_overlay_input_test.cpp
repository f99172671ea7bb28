// The floating bars over the board and the keys of the menus and fields, through the whole
// application in the headless harness: a score opens with its first page below the bars; a
// stroke started on the tip pill where it has no control is drawn on the page beneath; Escape
// closes an open menu and nothing else; Control+A typed in one burst selects the whole field.
#include <gtest/gtest.h>

#include "client/src/app/app.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/ui/toolbar/bars_options_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/theme/menu_state.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/chrome_app_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/style.hpp"
#include "client/tests/theme_harness.hpp"
#include "imgui_internal.h"

#include <algorithm>
#include <cmath>

namespace client::ui::chrome::app_testing {
namespace {

using app::documents_test::stroke_count;

bool menu_open(const sh::Harness& h) { return theme::bar_menu_open(h.imgui()); }

TEST(ChromeInApp, AScoreOpensWithItsFirstPageBelowTheBars) {
  OpenScore o("chrome_opens_below_bars_");
  ASSERT_TRUE(o.wait_for_pages());
  o.frames(3);
  const auto tip = o.rect("tip_pill");
  ASSERT_TRUE(tip) << "the tip bar is open on a first start";
  EXPECT_GE(o.page_rect(0).min.y, tip->max.y);
  // With a tool in hand its options bar shows too; the page stays below both.
  o.h.tap_key(sh::Key::P);
  o.frames(4);
  const auto settings = o.rect("settings_pill");
  ASSERT_TRUE(settings);
  const auto tip_now = o.rect("tip_pill");
  ASSERT_TRUE(tip_now);
  EXPECT_GE(o.page_rect(0).min.y, std::max(settings->max.y, tip_now->max.y));
}

TEST(ChromeInApp, AStrokeStartedOnTheTipPillWhereItHasNoControlIsDrawn) {
  OpenScore o("chrome_stroke_under_tip_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.frames(4);
  // The page is scrolled up until its top lies under the bars.
  for (int i = 0; i < 20 && o.page_rect(0).min.y > 20; ++i) {
    o.h.move_pointer(o.on_page(0.5f, 0.5f));
    o.h.scroll({0, -1});
    o.frames(2);
  }
  const auto tip = o.rect("tip_pill");
  ASSERT_TRUE(tip);
  ASSERT_LT(o.page_rect(0).min.y, tip->min.y) << "the page lies under the tip pill";
  const std::size_t before = stroke_count(*o.app);
  // A stroke down and to the right from a point, a frame a step.
  const auto stroke = [&](sh::Vec2 from) {
    o.h.move_pointer(from);
    o.frames(1);
    o.h.press();
    o.frames(1);
    for (int i = 1; i <= 5; ++i) {
      o.h.move_pointer({from.x + 10.0f * i, from.y + 20.0f * i});
      o.frames(1);
    }
    o.h.release();
    o.frames(6);
  };
  // The pill's top margin, above its text: no control of the pill lies there.
  const sh::Vec2 start{tip->center().x, tip->min.y + 2};
  stroke(start);
  EXPECT_EQ(stroke_count(*o.app), before + 1) << "the press where the pill has no control is the page's";
  // A press on the pill's own key is still the key's: the tip changes and nothing is drawn.
  ASSERT_TRUE(o.rect("tip_next"));
  const uint32_t tip_before = o.app->bars->options->bar.tips.index;
  o.click("tip_next");
  EXPECT_NE(o.app->bars->options->bar.tips.index, tip_before) << "the key turned the tip";
  EXPECT_EQ(stroke_count(*o.app), before + 1);
  // The same stroke started on the page beside the pill is drawn.
  const sh::Vec2 beside{start.x, tip->max.y + 30};
  ASSERT_TRUE(o.page_rect(0).contains({beside.x, beside.y}));
  stroke(beside);
  EXPECT_EQ(stroke_count(*o.app), before + 2);
}

// A click on the tip's text turns to the next tip; a click on a row of a menu that lies over the
// text is the menu's alone: the row acts and the tip stays.
TEST(ChromeInApp, AClickOnAMenuRowOverTheTipsTextLeavesTheTip) {
  OpenScore o("chrome_menu_over_tip_");
  ASSERT_TRUE(o.wait_for_pages());
  o.frames(3);
  const auto click_at = [&](sh::Vec2 at) {
    o.h.move_pointer(at);
    o.frames(1);
    o.h.press();
    o.frames(1);
    o.h.release();
    o.frames(3);
  };
  auto text = o.rect("tip_text");
  ASSERT_TRUE(text) << "the tip bar is open on a first start";
  uint32_t before = o.app->bars->options->bar.tips.index;
  click_at({text->min.x + 10, text->center().y});
  EXPECT_NE(o.app->bars->options->bar.tips.index, before) << "the text's own click turns the tip";

  text = o.rect("tip_text");
  ASSERT_TRUE(text);
  ASSERT_TRUE(o.h.click_item("View"));
  o.frames(4);
  ASSERT_TRUE(menu_open(o.h));
  const ImGuiContext& g = *o.h.imgui();
  ASSERT_FALSE(g.OpenPopupStack.empty());
  const ImGuiWindow* menu = g.OpenPopupStack.back().Window;
  ASSERT_NE(menu, nullptr);
  // A point of the text that the open menu covers, away from the menu's edges.
  const float left = std::max(text->min.x, menu->Pos.x + 20), right = std::min(text->max.x, menu->Pos.x + menu->Size.x - 20);
  const float y = text->center().y;
  ASSERT_LT(left, right) << "the menu lies over the tip's text";
  ASSERT_GT(y, menu->Pos.y + 8);
  ASSERT_LT(y, menu->Pos.y + menu->Size.y - 8);
  before = o.app->bars->options->bar.tips.index;
  click_at({(left + right) / 2, y});
  EXPECT_FALSE(menu_open(o.h)) << "the row under the click was chosen";
  EXPECT_EQ(o.app->bars->options->bar.tips.index, before) << "the tip stays";
}

TEST(ChromeInApp, EscapeClosesAnOpenMenuAndLeavesTheToolInHand) {
  OpenScore o("chrome_escape_menu_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.frames(4);
  ASSERT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
  ASSERT_TRUE(o.h.click_item("File"));
  o.frames(4);
  ASSERT_TRUE(menu_open(o.h));
  o.h.tap_key(sh::Key::Escape);
  o.frames(4);
  EXPECT_FALSE(menu_open(o.h));
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
  // With no menu open, Escape puts the tool away as before.
  o.h.tap_key(sh::Key::Escape);
  o.frames(4);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::None);
}

// A menu row's action is carried out in the frame of the click: Tools > Pencil puts the pen in
// hand by the end of the frame whose release chose it, the menu closed.
TEST(ChromeInApp, AMenuRowActsInTheFrameOfTheClick) {
  OpenScore o("chrome_menu_same_frame_");
  ASSERT_TRUE(o.wait_for_pages());
  ASSERT_EQ(o.app->chrome->current_tool, tools::ToolType::None);
  ASSERT_TRUE(o.h.click_item("Tools"));
  o.frames(4);
  ASSERT_TRUE(menu_open(o.h));
  // The menu's rows follow its title among the frame's widgets: the first wide one is the Pencil's.
  const auto& items = o.h.last_items();
  const auto title = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.label == "Tools"; });
  ASSERT_NE(title, items.end());
  const auto first = std::find_if(title, items.end(), [](const auto& i) {
    return i.rect.max_x - i.rect.min_x > 100 && i.rect.max_y - i.rect.min_y > 20;
  });
  ASSERT_NE(first, items.end());
  const sh::Vec2 at{(first->rect.min_x + first->rect.max_x) / 2, (first->rect.min_y + first->rect.max_y) / 2};
  o.h.move_pointer(at);
  o.frames(2);
  o.h.press();
  o.h.run_frame(*o.app);
  ASSERT_EQ(o.app->chrome->current_tool, tools::ToolType::None);
  o.h.release();
  o.h.run_frame(*o.app);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen) << "the pen is in hand in the frame of the release";
  o.frames(2);
  EXPECT_FALSE(menu_open(o.h));
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
}

// Help > About Tessaline sets the About window's flag that the Help menu is given, in the frame of
// the release; the menu closes and the About window is drawn from the next frame.
TEST(ChromeInApp, HelpAboutSetsTheAboutFlagTheMenuIsGiven) {
  OpenScore o("chrome_help_about_");
  ASSERT_TRUE(o.wait_for_pages());
  const bool& about = o.app->modals->windows.show_about_window;
  ASSERT_FALSE(about);
  ASSERT_TRUE(o.h.click_item("Help"));
  o.frames(4);
  ASSERT_TRUE(menu_open(o.h));
  // The menu's rows follow its title among the frame's widgets, each a wide one: the story's
  // row, then About's.
  const auto& items = o.h.last_items();
  const auto wide = [](const auto& i) { return i.rect.max_x - i.rect.min_x > 100 && i.rect.max_y - i.rect.min_y > 20; };
  const auto title = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.label == "Help"; });
  ASSERT_NE(title, items.end());
  const auto story = std::find_if(title, items.end(), wide);
  ASSERT_NE(story, items.end());
  const auto row = std::find_if(std::next(story), items.end(), wide);
  ASSERT_NE(row, items.end());
  o.h.move_pointer({(row->rect.min_x + row->rect.max_x) / 2, (row->rect.min_y + row->rect.max_y) / 2});
  o.frames(2);
  o.h.press();
  o.h.run_frame(*o.app);
  ASSERT_FALSE(about);
  o.h.release();
  o.h.run_frame(*o.app);
  EXPECT_TRUE(about) << "set in the frame of the release";
  o.frames(2);
  EXPECT_FALSE(menu_open(o.h));
  EXPECT_EQ(o.app->frame_slots.modal_windows_open(), std::vector<std::string>{"About"});
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(o.h.imgui());
  const ImGuiWindow* window = ImGui::FindWindowByName("about_modal");
  ImGui::SetCurrentContext(previous);
  ASSERT_NE(window, nullptr) << "the About window was drawn";
  EXPECT_TRUE(window->WasActive) << "and is drawn in the last frame";
}

// The menu bar's popups open below the bar, never over their own titles (where there is room
// below: a menu taller than the space under the bar is kept on the screen by the toolkit).
TEST(ChromeInApp, AMenuBarsPopupOpensBelowItsTitle) {
  OpenScore o("chrome_menu_below_title_");
  ASSERT_TRUE(o.wait_for_pages());
  for (const char* title : {"Edit", "Navigation", "Help"}) {
    SCOPED_TRACE(title);
    ASSERT_TRUE(o.h.click_item(title));
    o.frames(4);
    ASSERT_TRUE(menu_open(o.h));
    const auto& items = o.h.last_items();
    const auto t = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.label == title; });
    ASSERT_NE(t, items.end());
    const ImGuiWindow* popup = nullptr;
    for (const ImGuiPopupData& p : o.h.imgui()->OpenPopupStack)
      if (p.Window && (p.Window->Flags & ImGuiWindowFlags_ChildMenu)) popup = p.Window;
    ASSERT_TRUE(popup);
    EXPECT_GE(popup->Pos.y, t->rect.max_y - 0.5f) << "the popup starts below the title";
    EXPECT_NEAR(popup->Pos.x, t->rect.min_x, 8) << "under the title";
    o.h.tap_key(sh::Key::Escape);
    o.frames(4);
    ASSERT_FALSE(menu_open(o.h));
  }
}

// Each menu keeps its own width: the File menu is as wide after the wider View menu was opened as
// it was on its first opening, though the toolkit opens both in the one window it keeps for menus
// of the bar.
TEST(ChromeInApp, EachBarMenuKeepsItsOwnWidth) {
  OpenScore o("chrome_menu_own_width_");
  ASSERT_TRUE(o.wait_for_pages());
  const auto open_width = [&](const char* title) -> float {
    EXPECT_TRUE(o.h.click_item(title)) << title;
    o.frames(6);
    EXPECT_TRUE(menu_open(o.h)) << title;
    float width = 0;
    for (const ImGuiPopupData& p : o.h.imgui()->OpenPopupStack)
      if (p.Window && (p.Window->Flags & ImGuiWindowFlags_ChildMenu)) width = p.Window->Size.x;
    o.h.tap_key(sh::Key::Escape);
    o.frames(4);
    EXPECT_FALSE(menu_open(o.h)) << title;
    return width;
  };
  const float file = open_width("File");
  const float view = open_width("View");
  ASSERT_GT(file, 0);
  ASSERT_GT(view, file + 1) << "the View menu's widest row is wider than the File menu's";
  EXPECT_FLOAT_EQ(open_width("File"), file);
  EXPECT_FLOAT_EQ(open_width("View"), view);
}

// In Spruce the board behind the pages is light wood (grain at strength 1.4) and the toolbox strip
// carries a finer horizontal grain at strength 2.0: the first grain line of each at its own alpha.
TEST(ChromeInApp, InSpruceTheBoardAndTheToolboxStripAreGrained) {
  OpenScore o("chrome_spruce_grain_");
  ASSERT_TRUE(o.wait_for_pages());
  o.app->history->config.theme = theme::AppTheme::Spruce;
  theme::apply_style(o.h.imgui(), theme::AppTheme::Spruce);
  o.frames(3);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(o.h.imgui());
  // The first grain line's alpha: (11 + 10 frac(0.67)) times the strength.
  const auto line = [](float strength) {
    return theme::premultiply_bytes(150, 96, 40, static_cast<uint8_t>(std::lround(17.7f * strength)));
  };
  const float strip = 26;
  EXPECT_GT(theme::testing::vertices_in(line(1.4f), {0, strip}, {800, 600}), 0) << "the board";
  EXPECT_GT(theme::testing::vertices_in(line(2.0f), {0, 0}, {800, strip}), 0) << "the strip";
  ImGui::SetCurrentContext(previous);
}

TEST(ChromeInApp, ControlATypedInOneBurstSelectsTheWholeSearchText) {
  OpenScore o("chrome_select_all_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::F, ctrl());
  o.frames(4);
  auto& bar = o.app->modals->windows.search;
  ASSERT_TRUE(bar.search_open);
  o.h.push(sh::ModifiersChanged{sh::Modifiers{}});
  o.frames(2);
  o.h.text("adagio");
  o.frames(2);
  ASSERT_EQ(bar.search_query, "adagio");
  // Control goes down, A is pressed, Control comes up before A, all before the next frame: the
  // order X reports a quick Control+A in.
  o.h.push(sh::ModifiersChanged{ctrl()});
  o.h.push(sh::KeyEvent{sh::Key::A, true, false, ctrl()});
  o.h.push(sh::ModifiersChanged{sh::Modifiers{}});
  o.h.push(sh::KeyEvent{sh::Key::A, false, false, sh::Modifiers{}});
  o.frames(4);
  o.h.text("lento");
  o.frames(2);
  EXPECT_EQ(bar.search_query, "lento");
}

}  // namespace
}  // namespace client::ui::chrome::app_testing
