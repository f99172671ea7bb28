// The chrome inside the whole application with the notation toolbar's armed marks and the
// part view: an armed mark stamped once and following the pointer, and the View menu's parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>
#include <unistd.h>

#include "imgui_internal.h"

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/chrome_app_part_view_support.hpp"
#include "client/tests/chrome_app_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"

namespace client::ui::chrome {
namespace {

// The opened score, its harness and the Command chord (chrome_app_support.hpp).
using namespace app_testing;

// A mark armed from the notation toolbar (by a click on it or by its digit) is stamped by one
// click on the score, and the tool out before comes back; Escape gives it back at once.
TEST(ChromeInApp, ArmedToolbarMarkStampsOnceAndGivesTheToolBack) {
  OpenScore o("chrome_nt_stamp_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.frames(3);
  ASSERT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
  auto stamps = [&] { return app::instrument_testing::stored_notation_stamps(*o.app); };

  o.h.tap_key(sh::Key::Num2);  // Staccato, Natural, Sharp, Flat: the second is the natural
  o.frames(3);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::NotationStamp);
  EXPECT_EQ(o.app->chrome->notation.armed, NotationSymbol::Natural);
  o.h.click(o.on_page(0.5f, 0.4f));
  o.frames(4);
  const auto placed = stamps();
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed.begin()->second.symbol, NotationSymbol::Natural);
  EXPECT_NEAR(placed.begin()->second.pos[0], 0.5f, 0.01f);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen) << "the pen comes back after one stamp";
  EXPECT_FALSE(o.app->chrome->notation.armed_now());
  EXPECT_FALSE(app::instrument_testing::palette_open(*o.app)) << "no palette opened";

  // A click on the toolbar's own mark arms it too; Escape hands the pen back without stamping.
  o.click("notation_toolbar:item:Flat");
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::NotationStamp);
  o.h.tap_key(sh::Key::Escape);
  o.frames(3);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen) << "not put away: given back";
  EXPECT_FALSE(o.app->chrome->notation.armed_now());
  EXPECT_EQ(stamps().size(), 1u);

  // A digit past the marks on the bar does nothing; in full screen the digits arm nothing.
  o.h.tap_key(sh::Key::Num7);
  o.frames(3);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
  o.h.tap_key(sh::Key::F11);
  o.frames(3);
  o.h.tap_key(sh::Key::Num1);
  o.frames(3);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
}

// A notation toolbar key and a tool letter pressed in one frame: the toolbar's Escape or digit acts
// first, then the letter toggles from the tool it left (the digit's notation stamp, or the tool
// given back), whatever order the two went down in.
TEST(ChromeInApp, AToolbarKeyActsBeforeAToolLetterOfTheSameFrame) {
  OpenScore o("chrome_nt_two_keys_");
  ASSERT_TRUE(o.wait_for_pages());
  using sh::Key;
  using tools::ToolType;
  struct Case {
    const char* what;
    bool armed_before;  // the first mark (the staccato) armed by its digit over the Mover
    std::vector<Key> presses;
    ToolType tool;
    std::optional<NotationSymbol> armed;  // with the Mover kept to give back
  };
  const Case cases[] = {
      {"2 with P: the natural armed, then P takes the pen from the stamp", false, {Key::Num2, Key::P}, ToolType::Pen,
       NotationSymbol::Natural},
      {"P with 2, P down first: the same", false, {Key::P, Key::Num2}, ToolType::Pen, NotationSymbol::Natural},
      {"2 with M: M puts the digit's stamp down", false, {Key::Num2, Key::M}, ToolType::None, NotationSymbol::Natural},
      {"Escape with P: the Mover given back, then P takes the pen", true, {Key::Escape, Key::P}, ToolType::Pen,
       std::nullopt},
      {"Escape with V: the Mover given back, then V puts it down", true, {Key::Escape, Key::V}, ToolType::None,
       std::nullopt},
      {"Escape with M: the Mover given back, then M takes the stamp up", true, {Key::Escape, Key::M},
       ToolType::NotationStamp, std::nullopt},
      {"2 alone arms the natural", false, {Key::Num2}, ToolType::NotationStamp, NotationSymbol::Natural},
      {"Escape alone gives the Mover back", true, {Key::Escape}, ToolType::Mover, std::nullopt},
      {"P alone takes the pen", false, {Key::P}, ToolType::Pen, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NotationToolbarState& bar = o.app->chrome->notation;
    bar.armed.reset();
    bar.saved_tool.reset();
    o.app->chrome->current_tool = ToolType::Mover;
    if (c.armed_before) {
      o.h.tap_key(Key::Num1);
      o.frames(3);
      ASSERT_EQ(o.app->chrome->current_tool, ToolType::NotationStamp);
      ASSERT_EQ(bar.saved_tool, "Mover");
    }
    for (Key k : c.presses) o.h.key(k, true);
    o.frames(1);
    for (Key k : c.presses) o.h.key(k, false);
    o.frames(2);
    EXPECT_EQ(o.app->chrome->current_tool, c.tool);
    if (c.armed) {
      EXPECT_EQ(bar.armed, c.armed);
      EXPECT_EQ(bar.saved_tool, "Mover") << "the tool the digit found is the one kept";
    } else {
      EXPECT_FALSE(bar.armed_now());
    }
  }
  // Ctrl+R with a digit: Ctrl+R goes back from the digit's stamp to the tool before the last change
  // (the Mover, put down for the pen), and the pen the digit found stays kept.
  NotationToolbarState& bar = o.app->chrome->notation;
  bar.armed.reset();
  bar.saved_tool.reset();
  o.app->chrome->current_tool = ToolType::Mover;
  o.frames(2);
  o.h.tap_key(Key::P);
  o.frames(3);
  ASSERT_EQ(o.app->chrome->current_tool, ToolType::Pen);
  o.h.key(Key::Num2, true);
  o.h.key(Key::R, true, ctrl());
  o.frames(1);
  o.h.key(Key::R, false, ctrl());
  o.h.key(Key::Num2, false);
  o.frames(2);
  EXPECT_EQ(o.app->chrome->current_tool, ToolType::Mover);
  EXPECT_EQ(bar.armed, NotationSymbol::Natural);
  EXPECT_EQ(bar.saved_tool, "Pen");
}

// A click on a mark's remove badge over the mark is a click on the mark as well: the mark is armed,
// which lets go of the board's selection, and then taken off the bar, which gives the tool back.
TEST(ChromeInApp, ARemoveBadgeClickArmsTheMarkThenTakesItOffTheBar) {
  OpenScore o("chrome_nt_badge_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.frames(3);
  ASSERT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
  o.app->board->tools->selection = tools::SelectedItem{tools::selected::Stroke{"s"}};
  const auto sharp = o.rect("notation_toolbar:item:Sharp");
  ASSERT_TRUE(sharp);
  o.h.move_pointer({sharp->center().x, sharp->center().y});
  o.frames(12);
  ASSERT_TRUE(o.app->board->tools->selection) << "the selection stands until the click";
  const auto badge = o.rect("notation_toolbar:remove:Sharp");
  ASSERT_TRUE(badge);
  const Vec2 on{badge->center().x, badge->center().y};
  ASSERT_TRUE(sharp->contains(on)) << "the badge's middle lies over the mark";
  o.click("notation_toolbar:remove:Sharp");
  EXPECT_FALSE(NotationToolbarItems::decode(o.app->history->config.notation_toolbar_items).contains(NotationSymbol::Sharp));
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen) << "the tool comes back with the mark gone";
  EXPECT_FALSE(o.app->chrome->notation.armed_now());
  EXPECT_FALSE(o.app->board->tools->selection) << "arming the mark let go of the selection";
}

// A part map kept with the document gives the View menu its parts: choosing one shows its bands
// alone, "All (Full Score)" the whole score again, and the part-lines entry flips the lines.
TEST(ChromeInApp, ViewMenuChoosesPartsOfTheStoredMap) {
  OpenScore o("chrome_score_map_");
  ASSERT_TRUE(o.wait_for_pages());
  ASSERT_TRUE(o.store_two_part_map());
  o.frames(2);
  ASSERT_TRUE(score_map_read(*o.app));
  // The Part pill stands at the board's top right.
  o.frames(1);
  const auto pill = o.rect("part_pill");
  ASSERT_TRUE(pill);
  EXPECT_FLOAT_EQ(pill->max.x, ImGui::GetIO().DisplaySize.x - 12);
  MenuBarInput bar;
  ui::menu::fill_view_menus(app::menus_calls::deps(*o.app), bar, false);
  ASSERT_TRUE(bar.score_map.map);
  EXPECT_EQ(bar.score_map.map->playable_ids(), (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(part_menu_title(*bar.score_map.map, bar.score_map.shown), "Part: Full Score");
  EXPECT_TRUE(bar.score_map.part_lines);

  // The pill's list: each row carries its part, so "Cello" shows that part alone and
  // "All (Full Score)" the whole score again; the list stays open between the two.
  auto part_row = [&](std::size_t i) -> std::optional<sh::Vec2> {
    if (!theme::open_popup()) return std::nullopt;
    char name[32];
    std::snprintf(name, sizeof name, "##dropdown_%08x", *theme::open_popup());
    for (ImGuiWindow* w : o.h.imgui()->Windows)
      if (std::string_view(w->Name) == name && w->Active)
        return sh::Vec2{w->Pos.x + 40, w->Pos.y + 6 + 30.0f * static_cast<float>(i) + 14};
    return std::nullopt;
  };
  o.h.click({pill->center().x, pill->center().y});
  o.frames(2);
  ASSERT_TRUE(part_row(2));
  o.h.click(*part_row(2));
  o.frames(2);
  EXPECT_EQ(shown_parts(*o.app), std::vector<uint16_t>{1});
  ASSERT_TRUE(part_row(0)) << "the list stays open";
  o.h.click(*part_row(0));
  o.frames(2);
  EXPECT_TRUE(shown_parts(*o.app).empty());
  o.h.tap_key(sh::Key::Escape);
  o.frames(2);
  EXPECT_FALSE(part_row(0));

  // Each change of the parts shown asks the board to keep the page being read in view; a
  // choice that changes nothing asks nothing.
  const std::uint64_t asked = o.app->board->page_scrolls_asked;
  o.app->menus->score_map = ScoreMapPick{ScoreMapPick::Kind::TogglePart, 1};
  o.frames(3);
  EXPECT_EQ(shown_parts(*o.app), std::vector<uint16_t>{1});
  EXPECT_TRUE(part_plan_laid(*o.app)) << "the board shows the chosen part's bands";
  EXPECT_EQ(o.app->board->page_scrolls_asked, asked + 1);
  o.app->menus->score_map = ScoreMapPick{ScoreMapPick::Kind::FullScore, 0};
  o.frames(3);
  EXPECT_TRUE(shown_parts(*o.app).empty());
  EXPECT_FALSE(part_plan_laid(*o.app));
  EXPECT_EQ(o.app->board->page_scrolls_asked, asked + 2);
  o.app->menus->score_map = ScoreMapPick{ScoreMapPick::Kind::FullScore, 0};
  o.frames(1);
  EXPECT_EQ(o.app->board->page_scrolls_asked, asked + 2);

  o.app->menus->score_map = ScoreMapPick{ScoreMapPick::Kind::PartLines, 0};
  o.frames(1);
  EXPECT_FALSE(part_lines_on(*o.app));
  // The map taken out of the document takes its entries with it.
  {
    auto& doc = *o.app->annotations->doc;
    auto m = doc.get_or_insert_map("score_map_map");
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn.has_value());
    m.remove(*txn, "map");
    txn->commit();
  }
  o.frames(2);
  EXPECT_FALSE(score_map_read(*o.app));
  EXPECT_FALSE(o.rect("part_pill"));
}

// A mark armed from the notation toolbar follows the pointer over the page, in place of the
// tool's badge, until it is stamped or given back.
TEST(ChromeInApp, TheArmedMarkFollowsThePointerOverThePage) {
  OpenScore o("chrome_armed_glyph_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.frames(2);
  o.h.move_pointer(o.on_page(0.5f, 0.4f));
  o.frames(2);
  EXPECT_FALSE(overlays::frame_state(*o.app).armed_glyph);
  o.h.tap_key(sh::Key::Num3);  // Staccato, Natural, Sharp, Flat: the third is the sharp
  o.frames(3);
  ASSERT_EQ(o.app->chrome->notation.armed, NotationSymbol::Sharp);
  const sh::Vec2 at = o.on_page(0.55f, 0.45f);  // on the screen, below the bars
  o.h.move_pointer(at);
  o.frames(2);
  const auto& glyph = overlays::frame_state(*o.app).armed_glyph;
  ASSERT_TRUE(glyph);
  EXPECT_EQ(glyph->text, shared::notation_stamp::glyph(NotationSymbol::Sharp));
  // At the pointer, which the window reports in whole points.
  EXPECT_NEAR(glyph->pos.x, at.x, 1);
  EXPECT_NEAR(glyph->pos.y, at.y, 1);
  // On a board that takes no changes (a past moment of the timeline) the mark still shows where a
  // click would stamp it.
  o.app->ticks->timeline.scrubber.cutoff = 1;
  o.frames(2);
  ASSERT_TRUE(overlays::frame_state(*o.app).armed_glyph);
  EXPECT_EQ(overlays::frame_state(*o.app).armed_glyph->text, shared::notation_stamp::glyph(NotationSymbol::Sharp));
  o.app->ticks->timeline.scrubber.cutoff.reset();
  o.frames(2);
  // Off the page there is none; Escape gives the pen back and the glyph goes.
  o.h.move_pointer({5, 590});
  o.frames(2);
  EXPECT_FALSE(overlays::frame_state(*o.app).armed_glyph);
  o.h.move_pointer(at);
  o.h.tap_key(sh::Key::Escape);
  o.frames(3);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
  EXPECT_FALSE(overlays::frame_state(*o.app).armed_glyph);
}

}  // namespace
}  // namespace client::ui::chrome
