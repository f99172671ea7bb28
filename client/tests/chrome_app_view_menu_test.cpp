#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <unistd.h>

#include "client/src/app/tip_ledger.hpp"
#include "client/src/app/app.hpp"
#include "client/src/ui/toolbar/bars_options_state.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/notation_toolbar.hpp"
#include "client/src/theme/menu_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/ui/toolbar/tips.hpp"
#include "client/src/ui/toolbar/tool_buttons.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/ui/rails.hpp"
#include "client/tests/chord_support.hpp"
#include "client/tests/chrome_app_support.hpp"
#include "client/tests/view_menu_listing.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/support/eventually.hpp"

namespace client::ui::chrome {
namespace {

// The opened score, its harness and the Command chord (chrome_app_support.hpp).
using namespace app_testing;
using view_menu_testing::view_menu;

// The View menu's rows act on the application.
// Each object starts its tip bar at an index drawn from 0 to 7, the one the bar's first pick
// steps away from: over two dozen objects the draws stay below 8 and are not all the same.
TEST(ChromeInApp, EachObjectDrawsItsTipBarsStartingIndex) {
  sh::Harness h;
  std::set<std::uint32_t> drawn;
  for (int i = 0; i < 24; ++i) {
    auto holder = h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
    const auto& a = static_cast<const app::PdfViewerApp&>(*holder);
    const std::uint32_t index = a.bars->options->bar.tips.index;
    EXPECT_LT(index, 8u);
    drawn.insert(index);
  }
  EXPECT_GE(drawn.size(), 2u) << "the starting index is drawn, not fixed";
}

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
  EXPECT_EQ(o.app->board->page_view.own_page_view_mode, canvas::PageViewMode::TwoPage);
  EXPECT_EQ(o.app->history->config.page_view_mode, shared::page_view::PageViewMode::TwoPage);
  row(ViewAction::CoverPageAlone);
  EXPECT_TRUE(o.app->board->page_view.cover_page);
  EXPECT_TRUE(o.app->history->config.two_page_cover_page);
  row(ViewAction::SinglePage);
  EXPECT_EQ(o.app->history->config.page_view_mode, shared::page_view::PageViewMode::Single);
  EXPECT_FALSE(ui::menu::view_context(app::menus_calls::deps(*o.app), false).has_masking_tapes) << "no tape on this score";
  EXPECT_FALSE(ui::menu::view_context(app::menus_calls::deps(*o.app), false).transposition_available) << "nothing read";

  // The Voice Layers submenu solos a voice for this session, and Show All ends it.
  o.app->menus->voice = uint8_t{2};
  o.frames(2);
  EXPECT_EQ(o.app->chrome->voice_solo, std::optional<uint8_t>(2));
  EXPECT_EQ(ui::menu::view_context(app::menus_calls::deps(*o.app), false).voice_solo, std::optional<uint8_t>(2));
  o.app->menus->voice = uint8_t{0};
  o.frames(2);
  EXPECT_FALSE(o.app->chrome->voice_solo);

  // What the other menus read of the application.
  o.app->chrome->current_tool = tools::ToolType::BarFixer;
  MenuBarInput bar;
  ui::menu::fill_view_menus(app::menus_calls::deps(*o.app), bar, false);
  EXPECT_EQ(bar.menu.current_tool.value_or(""), "BarFixer");
  EXPECT_EQ(undo_target(bar.menu), UndoTarget::BarFixerHistory);
  EXPECT_FALSE(bar.menu.mark_selected);
  EXPECT_EQ(bar.menu.experimental_audition, o.app->history->config.enable_experimental_audition);
}

// The View menu's filter submenus carried out by the application: a score view and a recency
// last for the session and hide marks on the board; the printed-fingering filter is stored and saved
// only when its byte changes: "Hide All" stores 7, "Show All" 0, a second "Show All" nothing.
TEST(ChromeInApp, TheViewMenusFiltersAreCarriedOut) {
  namespace ma = shared::markup_access;
  OpenScore o("chrome_view_filters_");
  o.frames(3);
  history::HistoryConfig& config = o.app->history->config;
  const std::filesystem::path file = o.app->history->path;
  auto stored = [&] {
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = text.find("\"guitar_fingering_filter\":");
    return at == std::string::npos ? std::string() : text.substr(at, text.find_first_of(",}", at) - at);
  };
  struct Case {
    const char* name;
    std::function<void()> pick;
    std::function<bool()> holds;
  };
  const Case cases[] = {
      {"Clean Score", [&] { o.app->menus->score_view = uint8_t{3}; },
       [&] { return o.app->chrome->score_filter.view == ma::MarkupView::Clean; }},
      {"Mine Only", [&] { o.app->menus->score_view = uint8_t{1}; },
       [&] { return o.app->chrome->score_filter.view == ma::MarkupView::Mine; }},
      {"Older than 30 Days", [&] { o.app->menus->recency = uint8_t{3}; },
       [&] { return o.app->chrome->score_filter.recency == ma::MarkupRecency::Archive; }},
      {"Hide Left Hand", [&] { o.app->menus->fingering = FingeringClick::Left; },
       [&] { return config.guitar_fingering_filter == 1 && stored() == "\"guitar_fingering_filter\": 1"; }},
      {"Hide All", [&] { o.app->menus->fingering = FingeringClick::HideAll; },
       [&] { return config.guitar_fingering_filter == 7 && stored() == "\"guitar_fingering_filter\": 7"; }},
      {"Show All", [&] { o.app->menus->fingering = FingeringClick::ShowAll; },
       [&] { return config.guitar_fingering_filter == 0 && stored() == "\"guitar_fingering_filter\": 0"; }},
      {"Hide String Numbers", [&] { o.app->menus->fingering = FingeringClick::Strings; },
       [&] { return config.guitar_fingering_filter == 4 && stored() == "\"guitar_fingering_filter\": 4"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.pick();
    o.frames(2);
    EXPECT_TRUE(c.holds());
  }
  // With nothing hidden "Show All" is disabled, so a second one stores nothing; "Hide All" is
  // offered again.
  o.app->menus->fingering = FingeringClick::ShowAll;
  o.frames(2);
  ASSERT_EQ(config.guitar_fingering_filter, 0);
  MenuBarInput bar;
  ui::menu::fill_view_menus(app::menus_calls::deps(*o.app), bar, false);
  const std::vector<MenuRow> rows = fingering_rows(bar.fingering, bar.has_vector_fingerings);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows.back().label, "Show All");
  EXPECT_FALSE(rows.back().enabled);
  EXPECT_TRUE(rows[rows.size() - 2].enabled);
}

// The rows of the menu opened under `title`, top to bottom, as the last frame laid them out.
std::vector<sh::PaintRect> menu_rows(OpenScore& o, std::string_view title) {
  const auto& items = o.h.last_items();
  auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.label == title; });
  std::vector<sh::PaintRect> rows;
  if (it == items.end()) return rows;
  for (++it; it != items.end(); ++it)
    if (it->rect.max_x - it->rect.min_x > 100 && it->rect.max_y - it->rect.min_y > 20) rows.push_back(it->rect);
  return rows;
}

void click_row(OpenScore& o, const sh::PaintRect& r) {
  o.h.move_pointer({(r.min_x + r.max_x) / 2, (r.min_y + r.max_y) / 2});
  o.frames(2);
  o.h.press();
  o.h.run_frame(*o.app);
  o.h.release();
  o.h.run_frame(*o.app);
}

// The File menu in the real window: Open File, the forScore import, then the application's two
// library entries drawn into the open menu, then Add Pages and Insert Blank Page. A click on the
// fourth row, "Import Library…", takes the path a test run queued for the next file choice
// (emptying the queue) and closes the menu.
TEST(ChromeInApp, TheFileMenusLibraryEntriesAreDrawnIntoTheOpenMenuAfterTheForscoreImport) {
  OpenScore o("chrome_file_menu_drawn_");
  ASSERT_TRUE(o.wait_for_pages());
  ASSERT_TRUE(o.h.click_item("File"));
  o.frames(4);
  ASSERT_TRUE(theme::bar_menu_open(o.h.imgui()));
  // Open File, Import forScore, Export Library, Import Library, Add Pages, Insert Blank Page, Save,
  // Save As, Export to PDF, Export Score, Quit.
  const std::vector<sh::PaintRect> rows = menu_rows(o, "File");
  ASSERT_GE(rows.size(), 11u);
  o.app->library->runtime.queued_import_path = o.score.pdf.parent_path() / "chrome_file_menu_none.tspak";
  click_row(o, rows[3]);
  o.frames(2);
  EXPECT_FALSE(o.app->library->runtime.queued_import_path) << "the queued file was taken for the import";
  EXPECT_FALSE(theme::bar_menu_open(o.h.imgui())) << "the entry closes the menu";
}

// The View menu's split entry is drawn into the open menu by the application's score map item,
// right after "Crop & Rotate Margins…": with no map held and a PDF the probe found splittable it
// is enabled, and a click starts the analysis and closes the menu.
TEST(ChromeInApp, TheViewMenusSplitEntryIsDrawnAfterTheCropEntryAndAsksForTheSplit) {
  OpenScore o("chrome_view_menu_split_");
  ASSERT_TRUE(o.wait_for_pages());
  auto& sm = o.app->ticks->score_map;
  ASSERT_FALSE(sm.map.has_value());
  // The open PDF's own probe answers on a worker: its verdict is waited for, so that it cannot
  // land after the one given here.
  test_support::eventually([&] {
    if (sm.probe_key && !sm.probe) return true;
    o.frames(1);
    return sm.probe_key && !sm.probe;
  });
  ASSERT_TRUE(sm.probe_key && !sm.probe) << "the open PDF's probe answered";
  sm.eligibility = document_actions::Eligibility{0, 4};
  ASSERT_FALSE(sm.job.has_value());
  ASSERT_TRUE(o.h.click_item("View"));
  o.frames(4);
  ASSERT_TRUE(theme::bar_menu_open(o.h.imgui()));
  // Zoom In, Zoom Out, Reset Zoom, Single Page, Two Pages, Cover Page Alone, Crop & Rotate, then
  // the split entry.
  const std::vector<sh::PaintRect> rows = menu_rows(o, "View");
  ASSERT_GE(rows.size(), 8u);
  click_row(o, rows[7]);
  EXPECT_TRUE(sm.job.has_value() || sm.editor.has_value()) << "the analysis started";
  o.frames(1);
  EXPECT_FALSE(theme::bar_menu_open(o.h.imgui())) << "the entry closes the menu";
  document_actions::cancel_analysis(sm);
}

// The View menu drawn by the menu bar in the real window: the page layout's entries come from the
// application's own item, drawn into the open menu after the three zoom rows, and a click on
// "Two Pages" there shows two pages and closes the menu.
TEST(ChromeInApp, TheViewMenusPageLayoutEntriesAreDrawnIntoTheOpenMenu) {
  OpenScore o("chrome_view_menu_drawn_");
  ASSERT_TRUE(o.wait_for_pages());
  ASSERT_EQ(o.app->board->page_view.own_page_view_mode, canvas::PageViewMode::Single);
  ASSERT_TRUE(o.h.click_item("View"));
  o.frames(4);
  ASSERT_TRUE(theme::bar_menu_open(o.h.imgui()));
  // The menu's rows follow its title among the frame's widgets: Zoom In, Zoom Out, Reset Zoom,
  // then Single Page and Two Pages.
  const auto& items = o.h.last_items();
  auto it = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.label == "View"; });
  ASSERT_NE(it, items.end());
  std::vector<sh::PaintRect> rows;
  for (; it != items.end() && rows.size() < 5; ++it)
    if (it->rect.max_x - it->rect.min_x > 100 && it->rect.max_y - it->rect.min_y > 20) rows.push_back(it->rect);
  ASSERT_EQ(rows.size(), 5u);
  const sh::Vec2 at{(rows[4].min_x + rows[4].max_x) / 2, (rows[4].min_y + rows[4].max_y) / 2};
  o.h.move_pointer(at);
  o.frames(2);
  o.h.press();
  o.h.run_frame(*o.app);
  o.h.release();
  o.frames(3);
  EXPECT_EQ(o.app->board->page_view.own_page_view_mode, canvas::PageViewMode::TwoPage);
  EXPECT_EQ(o.app->history->config.page_view_mode, shared::page_view::PageViewMode::TwoPage);
  EXPECT_FALSE(theme::bar_menu_open(o.h.imgui())) << "the entry closes the menu";
}

// The menu reads the layout decided for the board: a Book layout (the user's own, as stored in
// the settings) is neither "Single Page" nor "Two Pages", and "Single Page" then chooses single
// pages, stores them and closes the menu. "Reset Toolbar Positions" saves the settings even when
// no toolbar had been moved.
TEST(ChromeInApp, ViewMenuReadsABookLayoutAndResetSavesTheSettings) {
  OpenScore o("chrome_view_book_");
  o.frames(3);
  o.app->board->page_view.own_page_view_mode = canvas::PageViewMode::Book;
  o.frames(1);
  const ViewContext v = ui::menu::view_context(app::menus_calls::deps(*o.app), false);
  EXPECT_EQ(v.mode_shown, PageViewMode::Book);
  const std::vector<ViewRow> rows = view_menu(v);
  ViewRow single;
  for (const ViewRow& r : rows) {
    if (r.row.label == "Single Page" || r.row.label == "Two Pages") {
      EXPECT_FALSE(r.row.selected) << r.row.label;
    }
    if (r.row.label == "Single Page") single = r;
  }
  EXPECT_EQ(single.action, ViewAction::SinglePage);
  EXPECT_FALSE(single.row.stays_open);
  o.app->menus->picked_view = single;
  o.frames(2);
  EXPECT_EQ(o.app->board->page_view.own_page_view_mode, canvas::PageViewMode::Single);
  EXPECT_EQ(o.app->history->config.page_view_mode, shared::page_view::PageViewMode::Single);
  o.frames(1);
  EXPECT_EQ(ui::menu::view_context(app::menus_calls::deps(*o.app), false).mode_shown, PageViewMode::Single);

  ASSERT_TRUE(o.app->history->flush_saves());
  const std::filesystem::path file = o.app->history->path;
  ASSERT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove(file);
  ASSERT_TRUE(o.app->history->config.rail_positions.empty());
  ViewRow reset;
  reset.action = ViewAction::ResetToolbarPositions;
  o.app->menus->picked_view = reset;
  o.frames(2);
  ASSERT_TRUE(o.app->history->flush_saves());
  EXPECT_TRUE(std::filesystem::exists(file));
}

// Who decides the page layout, as the menu's page-view rows show it: the follow option counts only
// in a room, and a presenter showing single pages while the room's gate forbids two is told why
// "Two Pages" is off.
TEST(ChromeInApp, ThePageViewRowsFollowTheRoleInTheRoom) {
  OpenScore o("chrome_view_roles_");
  o.frames(3);
  const std::string two_page_reason =
      "Two-Page presentation is unavailable because one or more viewers are on a phone or do not support "
      "side-by-side view.";
  o.app->history->config.username = "teacher";
  auto present_here = [&] {
    o.app->mode = model::mode::Room{"VIEW01", std::nullopt, true};
    auto meta = o.app->annotations->doc->get_or_insert_map("room_metadata");
    auto txn = o.app->annotations->doc->transact_mut();
    meta.insert(*txn, "active_presenter_id", platform::crdt::Value(o.app->local_participant_name()));
  };
  struct Case {
    const char* what;
    std::function<void()> set_up;
    bool single_enabled, two_enabled;
    std::string two_hover;
  };
  const Case cases[] = {
      {"a follow option left on outside a room", [&] { o.app->board->page_view.following_presenter = true; }, true,
       true, ""},
      {"presenting single pages, a viewer on a phone",
       [&] {
         present_here();
         o.app->board->page_view.following_presenter = false;
         o.app->board->page_view.presenting_two_page = false;
         o.app->board->page_view.two_page_gate = canvas::Downgrade{{"phone"}};
       },
       true, false, two_page_reason},
      {"presenting single pages, every viewer can show two",
       [&] { o.app->board->page_view.two_page_gate = canvas::Allow{}; }, true, true, ""},
      {"following the presenter in the room",
       [&] {
         o.app->mode = model::mode::Room{"VIEW01", std::nullopt, false};
         o.app->board->page_view.following_presenter = true;
       },
       false, false, "Following the presenter's page layout."},
  };
  for (const Case& c : cases) {
    c.set_up();
    const std::vector<ViewRow> rows = view_menu(ui::menu::view_context(app::menus_calls::deps(*o.app), false));
    auto row = [&](std::string_view label) {
      auto it = std::find_if(rows.begin(), rows.end(), [&](const ViewRow& r) { return r.row.label == label; });
      return it == rows.end() ? ViewRow{} : *it;
    };
    EXPECT_EQ(row("Single Page").row.enabled, c.single_enabled) << c.what;
    EXPECT_EQ(row("Two Pages").row.enabled, c.two_enabled) << c.what;
    EXPECT_EQ(row("Two Pages").hover, c.two_hover) << c.what;
  }
}

// The highlight-bar row is ticked by the preference once the score's notation is read.
TEST(ChromeInApp, TheHighlightBarRowShowsThePreference) {
  OpenScore o("chrome_view_highlight_");
  o.frames(3);
  for (const bool on : {true, false}) {
    o.app->history->config.acoustic_turn.highlight_bar = on;
    EXPECT_EQ(ui::menu::view_context(app::menus_calls::deps(*o.app), false).highlight_bar, on);
  }
}

// A click on the highlight-bar row flips the listening page turner's preference, in memory only:
// the settings file never holds it, and a fresh start reads it off.
TEST(ChromeInApp, TheHighlightBarRowFlipsTheListeningPreferenceWhichIsNotStored) {
  OpenScore o("chrome_view_highlight_click_");
  o.frames(3);
  const auto click = [&] {
    ViewRow r;
    r.action = ViewAction::HighlightBar;
    o.app->menus->picked_view = r;
    o.frames(2);
  };
  const bool& pref = o.app->history->config.acoustic_turn.highlight_bar;
  ASSERT_FALSE(pref);
  click();
  EXPECT_TRUE(pref);
  EXPECT_TRUE(ui::menu::view_context(app::menus_calls::deps(*o.app), false).highlight_bar);
  o.app->history->config.acoustic_turn.count_in_bpm = 96;  // a stored neighbour, to see the record written
  ASSERT_TRUE(o.app->history->try_save());
  ASSERT_TRUE(o.app->history->flush_saves());
  std::ifstream in(o.app->history->path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"count_in_bpm\": 96"), std::string::npos);
  EXPECT_EQ(text.find("highlight_bar"), std::string::npos);
  const history::HistoryManager again = history::HistoryManager::at(o.app->history->path);
  EXPECT_EQ(again.config.acoustic_turn.count_in_bpm, 96);
  EXPECT_FALSE(again.config.acoustic_turn.highlight_bar);
  click();
  EXPECT_FALSE(pref);
}

// The View menu's Tip Bar row reads and writes the tip ledger of the rail in view: closing it
// there marks that rail's tips seen, another rail keeps its own bar, and the row opens it again.
TEST(ChromeInApp, TipBarRowClosesAndOpensItOverTheRailInView) {
  OpenScore o("chrome_tip_bar_");
  o.frames(3);
  auto ticked = [&] { return ui::menu::view_context(app::menus_calls::deps(*o.app), false).tip_bar; };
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

// The tip bar's switch is the live one the Preferences window turns: off, the bar is closed on
// every rail whatever the ledger holds; the View menu's row turns it on in the live switch and
// in the settings alike, so that the Preferences window shows it on.
TEST(ChromeInApp, TheTipBarRowTurnsTheLiveSwitchOnWithTheSetting) {
  OpenScore o("chrome_tip_switch_");
  o.frames(3);
  history::HistoryConfig& config = o.app->history->config;
  auto open_here = [&] { return ::client::app::tip_ledger::tip_bar_open_here(config, o.app->rails.get()); };
  ASSERT_TRUE(open_here()) << "a fresh ledger shows the tips";
  // The switch turned off as the Preferences window turns it: the bar closes on every rail,
  // even one whose entry was opened again.
  config.tip_ledger["main"].open = true;
  o.app->rails->tip_bar_shown = false;
  config.show_tip_bar = false;
  for (uint8_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(o.app->set_secondary_toolbar(i, true));
    o.frames(1);
    EXPECT_FALSE(open_here()) << int(i);
    ASSERT_TRUE(o.app->set_secondary_toolbar(i, false));
  }
  o.frames(1);
  EXPECT_FALSE(open_here());
  // A stale setting does not open it while the live switch is off.
  config.show_tip_bar = true;
  EXPECT_FALSE(open_here());
  config.show_tip_bar = false;
  ViewRow r;
  r.action = ViewAction::TipBar;
  o.app->menus->picked_view = r;
  o.frames(2);
  EXPECT_TRUE(o.app->rails->tip_bar_shown) << "the live switch the Preferences window shows";
  EXPECT_TRUE(config.show_tip_bar);
  EXPECT_TRUE(open_here());
  ASSERT_TRUE(o.app->history->flush_saves());
  EXPECT_TRUE(history::HistoryManager::at(o.app->history->path).config.show_tip_bar) << "saved";
}

// The application's tips are those of the rail in view: the banks of that rail's tools (the
// favourite tools on the favourites rail), and its new tips are the ones of those its ledger entry
// has not seen. A favourite added after the rail was closed brings its unseen tips in first.
TEST(ChromeInApp, TheApplicationsTipsAreTheRailInViews) {
  OpenScore o("chrome_tip_rails_");
  o.frames(3);
  history::HistoryConfig& config = o.app->history->config;
  config.favorite_tools = {"pen"};
  auto owned = [](const std::vector<std::string_view>& tips) { return std::vector<std::string>(tips.begin(), tips.end()); };
  struct Case {
    const char* name;
    int rail;  // the secondary rail shown, -1 for none
    std::string_view key;
  };
  const Case cases[] = {{"no secondary rail", -1, "main"},
                        {"the violin hub", 2, "violin"},
                        {"the piano hub", 3, "piano"},
                        {"the favourites", 4, "favorites"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint8_t i = 0; i < 5; ++i) ASSERT_TRUE(o.app->set_secondary_toolbar(i, static_cast<int>(i) == c.rail));
    o.frames(1);
    EXPECT_EQ(o.app->active_bar_tips(), owned(document_actions::set_tips(c.key, config.favorite_tools)));
    EXPECT_TRUE(o.app->new_tips_here().empty()) << "a rail with no entry has no new tips";
  }
  o.app->close_tip_bar_here();
  EXPECT_TRUE(o.app->new_tips_here().empty());
  config.favorite_tools.push_back("hairpin");
  EXPECT_EQ(o.app->new_tips_here(),
            (std::vector<std::string>{std::string(document_actions::tip_text(29)), std::string(document_actions::tip_text(30))}));
  EXPECT_EQ(o.app->tip_deck().front(), std::string(document_actions::tip_text(29)));
}

// The rail the tip ledger works on: the favourites rail when it shows, else the first instrument
// hub open in the order guitar, music, violin, piano, else the main rail.
TEST(ChromeInApp, TheTipLedgerTakesTheRailShownInItsOrder) {
  struct Case {
    const char* name;
    std::array<bool, 5> shown;  // guitar, music, violin, piano, favourites
    std::string_view rail;
  };
  const Case cases[] = {
      {"no secondary rail", {false, false, false, false, false}, "main"},
      {"the piano hub", {false, false, false, true, false}, "piano"},
      {"the favourites over an instrument hub", {true, false, false, false, true}, "favorites"},
      {"guitar before piano", {true, false, false, true, false}, "guitar"},
      {"music before violin", {false, true, true, false, false}, "music"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history::HistoryConfig config;
    ui::RailState rails;
    rails.shown = c.shown;
    ::client::app::tip_ledger::close_tip_bar_here(config, &rails);
    ASSERT_EQ(config.tip_ledger.size(), 1u);
    EXPECT_EQ(config.tip_ledger.begin()->first, c.rail);
  }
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
  // A middle drag on the page, and a middle press still held, are no click.
  const sh::Vec2 at = o.on_page(0.5f, 0.5f);
  o.h.drag(at, {at.x + 40, at.y + 30}, sh::MouseButton::Middle);
  o.frames(3);
  EXPECT_FALSE(o.rect("notation_toolbar")) << "a drag";
  o.h.move_pointer(at);
  o.frames(1);
  o.h.press(sh::MouseButton::Middle);
  o.frames(2);
  EXPECT_FALSE(o.rect("notation_toolbar")) << "a press";
  o.h.release(sh::MouseButton::Middle);
  o.frames(3);
  EXPECT_TRUE(o.rect("notation_toolbar")) << "its release ends a click";
  o.click("notation_toolbar:close");
  ASSERT_FALSE(o.rect("notation_toolbar"));
  // While a modal window (Preferences) owns the pointer, the click on the page is the window's.
  o.app->ticks->preferences_open = true;
  o.frames(2);
  o.h.click(o.on_page(0.5f, 0.5f), sh::MouseButton::Middle);
  o.frames(3);
  EXPECT_FALSE(o.app->history->config.show_notation_toolbar) << "under Preferences";
  o.app->ticks->preferences_open = false;
  o.frames(2);
  o.h.click(o.on_page(0.5f, 0.5f), sh::MouseButton::Middle);
  o.frames(3);
  EXPECT_TRUE(o.app->history->config.show_notation_toolbar);
  EXPECT_TRUE(o.rect("notation_toolbar"));
}

// Switching the notation toolbar off from the View menu while one of its marks is armed gives the
// tool saved at the arming back, as the tool in hand and as the remembered previous tool: Ctrl+R
// then has no other tool to go back to (not the notation stamp the mark had put in hand).
TEST(ChromeInApp, NotationToolbarRowOffGivesTheSavedToolBackAsTheRememberedOneToo) {
  OpenScore o("chrome_view_menu_saved_tool_");
  o.frames(3);
  o.app->chrome->current_tool = tools::ToolType::Pen;
  o.frames(2);
  o.app->chrome->current_tool = tools::ToolType::Highlighter;
  o.frames(2);
  // A mark armed on the toolbar, as its click arms it: the tool in hand is saved.
  CurrentTool tool = current_tool_name(*o.app->chrome);
  ASSERT_TRUE(arm(o.app->chrome->notation, tool, NotationSymbol::Staccato, false));
  set_current_tool(*o.app->chrome, tool);
  o.frames(2);
  ASSERT_EQ(o.app->chrome->current_tool, tools::ToolType::NotationStamp);
  ViewRow r;
  r.action = ViewAction::NotationToolbar;
  o.app->menus->picked_view = r;
  o.frames(2);
  EXPECT_FALSE(o.app->history->config.show_notation_toolbar);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Highlighter);
  EXPECT_FALSE(o.app->chrome->notation.saved_tool);
  const auto& change = o.app->bars->options->bar.tool_change;
  EXPECT_EQ(change.before_last_change, std::optional(tools::ToolType::Highlighter));
  o.h.tap_key(sh::Key::R, chord_testing::ctrl());
  o.frames(2);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Highlighter) << "no other tool to go back to";
}

// Before the toolbar's first frame (a score opened, no frame drawn yet) the View menu reads its
// shown flag from the settings, and its row, the board's, turns it on from there.
TEST(ChromeInApp, NotationToolbarRowReadsTheSettingsBeforeItsFirstFrame) {
  OpenScore o("chrome_notation_settings_");
  sh::Harness& h = o.h;
  app::PdfViewerApp& app = *o.app;
  app.history->config.show_notation_toolbar = false;
  EXPECT_FALSE(ui::menu::view_context(app::menus_calls::deps(app), false).notation_toolbar);
  ViewRow r;
  r.action = ViewAction::NotationToolbar;
  app.menus->picked_view = r;
  for (int i = 0; i < 2; ++i) h.run_frame(app);
  EXPECT_TRUE(app.history->config.show_notation_toolbar);
  EXPECT_TRUE(ui::menu::view_context(app::menus_calls::deps(app), false).notation_toolbar);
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
  const uint32_t index = o.app->bars->options->bar.tips.index;
  o.click("tip_next");
  EXPECT_NE(o.app->bars->options->bar.tips.index, index);
  o.click("tip_close");
  EXPECT_FALSE(o.rect("tip_pill"));
  EXPECT_FALSE(o.app->tip_bar_open_here());
  ASSERT_TRUE(o.app->history->config.tip_ledger.contains("main"));
  EXPECT_FALSE(o.app->history->config.tip_ledger.at("main").open);
  // View > Tip Bar brings it back.
  ViewRow r;
  r.action = ViewAction::TipBar;
  o.app->menus->picked_view = r;
  o.frames(3);
  EXPECT_TRUE(o.rect("tip_pill"));
}

// The tip's text sits over the page: a stroke started on it is drawn, and a click that stays on
// it turns the tip and leaves no dot.
TEST(ChromeApp, AStrokeStartedOnTheTipIsDrawnAndAClickOnItTurnsTheTip) {
  OpenScore o("chrome_tip_stroke_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.page_under_the_bars();
  const auto text = o.rect(ui::toolbar::kTipTextRect);
  ASSERT_TRUE(text) << "the pill shows its tip";
  ASSERT_TRUE(o.page_rect(0).contains(text->center()))
      << "the tip lies over the page: tip " << text->min.x << "," << text->min.y << " page " << o.page_rect(0).min.x
      << "," << o.page_rect(0).min.y << " " << o.page_rect(0).max.x << "," << o.page_rect(0).max.y;
  const auto strokes = [&] { return sidecar::from_doc(*o.app->annotations->doc).strokes.size(); };
  const uint32_t index = o.app->bars->options->bar.tips.index;
  o.h.click({text->center().x, text->center().y});
  o.frames(4);
  EXPECT_NE(o.app->bars->options->bar.tips.index, index) << "the click asked for another tip";
  EXPECT_EQ(strokes(), 0u) << "the click on the tip left no dot on the page";

  o.stroke_from(o.rect(ui::toolbar::kTipTextRect).value_or(*text).center());
  EXPECT_EQ(strokes(), 1u) << "the stroke that started on the pill is on the page";

  // The bulb badge the same: a click on it is the pill's and leaves no dot, a stroke started on
  // it is drawn.
  const auto bulb = o.rect(ui::toolbar::kTipBulbRect);
  ASSERT_TRUE(bulb) << "the pill notes its bulb";
  ASSERT_TRUE(o.page_rect(0).contains(bulb->center())) << "the bulb lies over the page";
  o.h.click({bulb->center().x, bulb->center().y});
  o.frames(4);
  EXPECT_EQ(strokes(), 1u) << "the click on the bulb left no dot on the page";
  o.stroke_from(bulb->center());
  EXPECT_EQ(strokes(), 2u) << "the stroke that started on the bulb is on the page";
}

}  // namespace
}  // namespace client::ui::chrome
