#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

#include "client/src/app/app.hpp"
#include "client/src/app/bars_state.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_state.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/ui/rails.hpp"
#include "client/tests/chrome_app_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::chrome {
namespace {

// The opened score, its harness and the Command chord (chrome_app_support.hpp).
using namespace app_testing;

// The View menu's rows act on the application.
TEST(ChromeInApp, ViewMenuRowsAct) {
  OpenScore o("chrome_view_menu_");
  o.frames(3);
  auto row = [&](ViewAction a, uint8_t index = 0) {
    ViewRow r;
    r.action = a;
    r.index = index;
    o.app->menus->picked_view = r;
    o.frames(2);
  };
  row(ViewAction::SecondaryToolbar, 3);
  EXPECT_TRUE(o.app->rails->shown[3]);
  EXPECT_TRUE(o.app->history->config.show_piano_toolbar);
  row(ViewAction::SecondaryToolbar, 3);
  EXPECT_FALSE(o.app->rails->shown[3]);
  row(ViewAction::ZoomIn);
  EXPECT_FLOAT_EQ(o.app->document->zoom_factor, 1.2f);
  row(ViewAction::ResetZoom);
  EXPECT_FLOAT_EQ(o.app->document->zoom_factor, 1.0f);
  const bool metronome = o.app->history->config.show_metronome;
  row(ViewAction::Metronome);
  EXPECT_NE(o.app->history->config.show_metronome, metronome);
  row(ViewAction::NotationToolbar);
  EXPECT_FALSE(o.app->history->config.show_notation_toolbar);
  o.frames(1);
  EXPECT_FALSE(o.rect("notation_toolbar"));
  row(ViewAction::NotationToolbar);
  o.frames(1);
  EXPECT_TRUE(o.rect("notation_toolbar"));
  o.app->history->config.rail_positions["main"] = {300, 200};
  row(ViewAction::ResetToolbarPositions);
  EXPECT_TRUE(o.app->history->config.rail_positions.empty());

  // The page view's rows: spreads, the lone cover page, and back to single pages, each saved.
  row(ViewAction::TwoPages);
  EXPECT_EQ(o.app->board->page_view.own, canvas::PageViewMode::TwoPage);
  EXPECT_EQ(o.app->history->config.page_view_mode, shared::page_view::PageViewMode::TwoPage);
  row(ViewAction::CoverPageAlone);
  EXPECT_TRUE(o.app->board->page_view.cover_page);
  EXPECT_TRUE(o.app->history->config.two_page_cover_page);
  row(ViewAction::SinglePage);
  EXPECT_EQ(o.app->history->config.page_view_mode, shared::page_view::PageViewMode::Single);
  EXPECT_FALSE(app::menus::view_context(*o.app, false).has_masking_tapes) << "no tape on this score";
  EXPECT_FALSE(app::menus::view_context(*o.app, false).transposition_available) << "nothing read";

  // The Voice Layers submenu solos a voice for this session, and Show All ends it.
  o.app->menus->voice = uint8_t{2};
  o.frames(2);
  EXPECT_EQ(o.app->chrome->voice_solo, std::optional<uint8_t>(2));
  EXPECT_EQ(app::menus::view_context(*o.app, false).voice_solo, std::optional<uint8_t>(2));
  o.app->menus->voice = uint8_t{0};
  o.frames(2);
  EXPECT_FALSE(o.app->chrome->voice_solo);

  // What the other menus read of the application.
  o.app->chrome->current_tool = tools::ToolType::BarFixer;
  MenuBarInput bar;
  app::menus::fill_view_menus(*o.app, bar, false);
  EXPECT_EQ(bar.menu.current_tool.value_or(""), "BarFixer");
  EXPECT_EQ(undo_target(bar.menu), UndoTarget::BarFixerHistory);
  EXPECT_FALSE(bar.menu.mark_selected);
  EXPECT_EQ(bar.menu.experimental_audition, o.app->history->config.enable_experimental_audition);
}

// A mark armed from the notation toolbar (by a click on it or by its digit) is stamped by one
// click on the score, and the tool out before comes back; Escape gives it back at once.
TEST(ChromeInApp, ArmedToolbarMarkStampsOnceAndGivesTheToolBack) {
  OpenScore o("chrome_nt_stamp_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.frames(3);
  ASSERT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
  auto stamps = [&] { return sidecar::from_doc(*o.app->annotations->doc).notation_stamps; };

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
  EXPECT_FALSE(o.app->board->tools->instruments->palette.open()) << "no palette opened";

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

// The View menu's Tip Bar row reads and writes the tip ledger of the rail in view: closing it
// there marks that rail's tips seen, another rail keeps its own bar, and the row opens it again.
TEST(ChromeInApp, TipBarRowClosesAndOpensItOverTheRailInView) {
  OpenScore o("chrome_tip_bar_");
  o.frames(3);
  auto ticked = [&] { return app::menus::view_context(*o.app, false).tip_bar; };
  auto rail = [&](uint8_t i) {
    ASSERT_TRUE(o.app->set_secondary_toolbar(i, true));
    o.frames(1);
  };
  const auto& ledger = o.app->history->config.tip_ledger;
  rail(2);  // violin
  EXPECT_TRUE(ticked()) << "a fresh ledger shows the tips";
  ViewRow r;
  r.action = ViewAction::TipBar;
  o.app->menus->picked_view = r;
  o.frames(2);
  EXPECT_FALSE(ticked());
  ASSERT_TRUE(ledger.contains("violin"));
  EXPECT_FALSE(ledger.at("violin").open);
  EXPECT_FALSE(ledger.at("violin").seen.empty()) << "the rail's tips are marked seen";
  EXPECT_TRUE(o.app->history->config.show_tip_bar);
  rail(0);  // guitar: its tips are still new
  EXPECT_TRUE(ticked());
  rail(2);
  EXPECT_FALSE(ticked());
  o.app->menus->picked_view = r;
  o.frames(2);
  EXPECT_TRUE(ticked());
  EXPECT_TRUE(ledger.at("violin").open);
}

// The toolbar's close key hides it; a middle click on the page brings it back (saved), one on an
// island does not.
TEST(ChromeInApp, MiddleClickOnThePageBringsTheNotationToolbarBack) {
  OpenScore o("chrome_nt_middle_");
  ASSERT_TRUE(o.wait_for_pages());
  o.click("notation_toolbar:close");
  ASSERT_FALSE(o.app->history->config.show_notation_toolbar);
  ASSERT_FALSE(o.rect("notation_toolbar"));
  const Rect rail = *o.rect("tool_rail");
  o.h.click({rail.center().x, rail.center().y}, sh::MouseButton::Middle);
  o.frames(3);
  EXPECT_FALSE(o.rect("notation_toolbar")) << "the click was on the rail";
  o.h.click(o.on_page(0.5f, 0.5f), sh::MouseButton::Middle);
  o.frames(3);
  EXPECT_TRUE(o.app->history->config.show_notation_toolbar);
  EXPECT_TRUE(o.rect("notation_toolbar"));
}

// Before the toolbar's first frame (on the start page) the View menu reads its shown flag from
// the settings, and its row turns it on from there.
TEST(ChromeInApp, NotationToolbarRowReadsTheSettingsBeforeItsFirstFrame) {
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  app.history->config.show_notation_toolbar = false;
  for (int i = 0; i < 2; ++i) h.run_frame(app);
  EXPECT_FALSE(app::menus::view_context(app, false).notation_toolbar);
  ViewRow r;
  r.action = ViewAction::NotationToolbar;
  app.menus->picked_view = r;
  for (int i = 0; i < 2; ++i) h.run_frame(app);
  EXPECT_TRUE(app.history->config.show_notation_toolbar);
  EXPECT_TRUE(app::menus::view_context(app, false).notation_toolbar);
}

// The tip pill shows a tip of the tool in hand under the settings pill; its next key steps the
// deck, and its close key closes the bar over the rail in view, saved in the ledger.
TEST(ChromeInApp, TipPillShowsTheToolsTipAndCloses) {
  OpenScore o("chrome_tip_pill_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.frames(3);
  const auto pill = o.rect("tip_pill");
  const auto settings = o.rect("settings_pill");
  ASSERT_TRUE(pill);
  ASSERT_TRUE(settings);
  EXPECT_FLOAT_EQ(pill->min.y, settings->max.y + 4);
  if (const auto rail = o.rect("tool_rail")) {
    EXPECT_TRUE(pill->max.x <= rail->min.x || pill->min.x >= rail->max.x || pill->max.y <= rail->min.y ||
                pill->min.y >= rail->max.y)
        << "the pill stands clear of the rail";
  }
  const uint32_t index = o.app->bars->bar.tips.index;
  o.click("tip_next");
  EXPECT_NE(o.app->bars->bar.tips.index, index);
  o.click("tip_close");
  EXPECT_FALSE(o.rect("tip_pill"));
  EXPECT_FALSE(app::menus::tip_bar_open_here(*o.app));
  ASSERT_TRUE(o.app->history->config.tip_ledger.contains("main"));
  EXPECT_FALSE(o.app->history->config.tip_ledger.at("main").open);
  // View > Tip Bar brings it back.
  ViewRow r;
  r.action = ViewAction::TipBar;
  o.app->menus->picked_view = r;
  o.frames(3);
  EXPECT_TRUE(o.rect("tip_pill"));
}

// A part map kept with the document gives the View menu its parts: choosing one shows its bands
// alone, "All (Full Score)" the whole score again, and the part-lines entry flips the lines.
TEST(ChromeInApp, ViewMenuChoosesPartsOfTheStoredMap) {
  OpenScore o("chrome_score_map_");
  ASSERT_TRUE(o.wait_for_pages());
  const std::string map =
      R"({"version":1,"page_count":1,"instruments":[{"id":0,"name":"Violin","abbrev":"","staves":1},)"
      R"({"id":1,"name":"Cello","abbrev":"","staves":1}],"pages":[{"index":0,"systems":[{"bounds":)"
      R"({"left":0.1,"top":0.2,"right":0.9,"bottom":0.4},"bands":[{"instrument_id":0,"top":0.2,"bottom":0.3},)"
      R"({"instrument_id":1,"top":0.3,"bottom":0.4}]}]}]})";
  {
    auto& doc = *o.app->annotations->doc;
    auto m = doc.get_or_insert_map("score_map_map");
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn.has_value());
    m.insert(*txn, "map", platform::crdt::Value(map));
    txn->commit();
  }
  o.frames(2);
  ASSERT_TRUE(o.app->menus->map_parts);
  EXPECT_EQ(o.app->menus->map_parts->playable, (std::vector<uint16_t>{0, 1}));
  // The Part pill stands at the board's top right.
  o.frames(1);
  const auto pill = o.rect("part_pill");
  ASSERT_TRUE(pill);
  EXPECT_FLOAT_EQ(pill->max.x, ImGui::GetIO().DisplaySize.x - 12);
  MenuBarInput bar;
  app::menus::fill_view_menus(*o.app, bar, false);
  EXPECT_EQ(part_menu_title(*bar.score_map.map, bar.score_map.shown), "Part: Full Score");
  EXPECT_TRUE(bar.score_map.part_lines);
  EXPECT_EQ(bar.score_map.check, SplitCheck::Unavailable);

  o.app->menus->score_map = ScoreMapPick{ScoreMapPick::Kind::TogglePart, 1};
  o.frames(3);
  EXPECT_EQ(o.app->ticks->score_map.parts, std::vector<uint16_t>{1});
  EXPECT_TRUE(o.app->board->part_plan) << "the board shows the chosen part's bands";
  o.app->menus->score_map = ScoreMapPick{ScoreMapPick::Kind::FullScore, 0};
  o.frames(3);
  EXPECT_TRUE(o.app->ticks->score_map.parts.empty());
  EXPECT_FALSE(o.app->board->part_plan);

  o.app->menus->score_map = ScoreMapPick{ScoreMapPick::Kind::PartLines, 0};
  o.frames(1);
  EXPECT_FALSE(o.app->overlays->show_part_lines);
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
  EXPECT_FALSE(o.app->menus->map_parts);
  EXPECT_FALSE(o.app->ticks->score_map.map);
  EXPECT_FALSE(o.rect("part_pill"));
}

// A mark armed from the notation toolbar follows the pointer over the page, in place of the
// tool's badge, until it is stamped or given back.
TEST(ChromeInApp, TheArmedMarkFollowsThePointerOverThePage) {
  OpenScore o("chrome_armed_glyph_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.frames(2);
  o.h.move_pointer(o.on_page(0.5f, 0.6f));
  o.frames(2);
  EXPECT_FALSE(app::overlays::state(*o.app).armed_glyph);
  o.h.tap_key(sh::Key::Num3);  // Staccato, Natural, Sharp, Flat: the third is the sharp
  o.frames(3);
  ASSERT_EQ(o.app->chrome->notation.armed, NotationSymbol::Sharp);
  const sh::Vec2 at = o.on_page(0.55f, 0.65f);
  o.h.move_pointer(at);
  o.frames(2);
  const auto& glyph = app::overlays::state(*o.app).armed_glyph;
  ASSERT_TRUE(glyph);
  EXPECT_EQ(glyph->text, shared::notation_stamp::glyph(NotationSymbol::Sharp));
  // At the pointer, which the window reports in whole points.
  EXPECT_NEAR(glyph->pos.x, at.x, 1);
  EXPECT_NEAR(glyph->pos.y, at.y, 1);
  // Off the page there is none; Escape gives the pen back and the glyph goes.
  o.h.move_pointer({5, 590});
  o.frames(2);
  EXPECT_FALSE(app::overlays::state(*o.app).armed_glyph);
  o.h.move_pointer(at);
  o.h.tap_key(sh::Key::Escape);
  o.frames(3);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
  EXPECT_FALSE(app::overlays::state(*o.app).armed_glyph);
}

}  // namespace
}  // namespace client::chrome
