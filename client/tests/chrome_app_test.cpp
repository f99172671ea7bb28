#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "client/src/app/tip_ledger.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/favorites.hpp"
#include "client/src/tools/tool_type.hpp"
#include "client/src/audio/fake_host.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/board_draw.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/rail.hpp"
#include "client/src/ui/timeline_bar.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "client/src/ui/toolbar/bars_options_state.hpp"
#include "client/src/ui/toolbar/tips.hpp"
#include "client/src/ui/toolbar/tool_buttons.hpp"
#include "client/src/ui/toolbar/toolbox_strip.hpp"
#include "client/src/ui/rails.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/chrome_app_support.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/theme_harness.hpp"
#include "client/src/ui/chrome/key.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/shell/cursors.hpp"
#include "platform/src/shell/harness.hpp"
#include "imgui_internal.h"
#include "client/src/theme/windows.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "tests/support/eventually.hpp"

namespace client::ui::chrome {
namespace {

// Preferences opened as Ctrl+, opens it, through the window's own opening.
void open_preferences(app::PdfViewerApp& a) {
  preferences_window::open(a.chrome->preferences, app::preferences::deps(a));
}

// The opened score, its harness and the Command chord (chrome_app_support.hpp).
using namespace app_testing;

// The window's keys reach the chord layer through the application's input hook and frame: over a
// score on the board, whose keys they are.
TEST(ChromeInApp, ChordsOfTheWindowAct) {
  OpenScore o("chrome_chords_");
  ASSERT_TRUE(o.wait_for_pages());
  sh::Harness& h = o.h;
  app::PdfViewerApp& app = *o.app;
  ASSERT_TRUE(app.chrome);
  h.run_frame(app);

  h.tap_key(sh::Key::Q);  // a plain Q is no chord
  EXPECT_FALSE(h.run_frame(app).close_requested);
  h.tap_key(sh::Key::F11);
  auto r = h.run_frame(app);
  EXPECT_EQ(r.fullscreen_requested, true);
  h.tap_key(sh::Key::Escape);  // leaves full screen
  EXPECT_EQ(h.run_frame(app).fullscreen_requested, false);

  h.tap_key(sh::Key::Equals, ctrl());
  h.run_frame(app);
  EXPECT_FLOAT_EQ(app::documents_test::zoom_factor(app), 1.2f);
  h.tap_key(sh::Key::Num0, ctrl());
  h.run_frame(app);
  EXPECT_FLOAT_EQ(app::documents_test::zoom_factor(app), 1.0f);

  h.tap_key(sh::Key::Q, ctrl());
  EXPECT_TRUE(h.run_frame(app).close_requested);
}

// A toast the board's steps posted shows for three seconds from the frame that took it; a second
// one posted later takes its place.
TEST(ChromeInApp, BoardToastsShowForThreeSeconds) {
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  h.run_frame(app);
  EXPECT_FALSE(app.chrome->toast.message);
  show_board_toast(app, "Failed to load PDF: broken");
  h.run_frame(app);
  ASSERT_TRUE(app.chrome->toast.message);
  EXPECT_EQ(*app.chrome->toast.message, "Failed to load PDF: broken");
  h.advance(std::chrono::milliseconds(2900));
  h.run_frame(app);
  EXPECT_TRUE(app.chrome->toast.message) << "still within three seconds";
  show_board_toast(app, "second");
  h.run_frame(app);
  EXPECT_EQ(app.chrome->toast.message.value_or(""), "second");
  h.advance(std::chrono::milliseconds(3100));
  h.run_frame(app);
  EXPECT_FALSE(app.chrome->toast.message) << "gone once three seconds have passed";
}

// A toast posted by a step that runs after the toast is shown (the canvas, a dialog, the end of
// a frame on the start page) shows from the next frame, which is asked for at once, and its three
// seconds count from the frame that posted it.
TEST(ChromeInApp, AToastPostedAfterTheChromeCountsFromItsOwnFrame) {
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  bool post = false;
  // The end of the frame runs in every frame, the start page's, whose frame ends early, too.
  const auto names = app.frame_schedule.names;
  const auto end = std::find(names.begin(), names.end(), "end of frame");
  ASSERT_NE(end, names.end());
  frame::Step& step = app.frame_schedule.steps[static_cast<std::size_t>(end - names.begin())];
  step = [&, ends = step](platform::shell::Frame& f) {
    ends(f);
    if (std::exchange(post, false)) board::show_toast(*app.board, "posted late");
  };
  h.run_frame(app);
  post = true;
  EXPECT_TRUE(h.run_frame(app).repaint_requested) << "the frame that shows it is asked for";
  EXPECT_FALSE(app.chrome->toast.message) << "the chrome ran before it was posted";
  h.advance(std::chrono::milliseconds(100));
  h.run_frame(app);
  EXPECT_EQ(app.chrome->toast.message.value_or(""), "posted late");
  h.advance(std::chrono::milliseconds(2850));
  h.run_frame(app);
  EXPECT_TRUE(app.chrome->toast.message) << "2.95 seconds after it was posted";
  h.advance(std::chrono::milliseconds(50));
  h.run_frame(app);
  EXPECT_FALSE(app.chrome->toast.message) << "3 seconds after the frame that posted it";
}

// With a document open the rail is drawn; its keys pick tools and its grip's place is kept in the
// settings.
TEST(ChromeInApp, RailPicksToolsAndKeepsItsDraggedPlace) {
  const BlankScore score("chrome_app_");
  const auto& pdf = score.pdf;

  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  ASSERT_TRUE(app.open_file_path(pdf));
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  const auto pen = rect_of(ImGui::GetCurrentContext(), "tool:Pen");
  ASSERT_TRUE(pen);
  h.click({pen->center().x, pen->center().y});
  h.run_frame(app);
  h.run_frame(app);
  EXPECT_EQ(app.chrome->current_tool, tools::ToolType::Pen);
  h.tap_key(sh::Key::Escape);
  h.run_frame(app);
  EXPECT_EQ(app.chrome->current_tool, tools::ToolType::None);
  // Another tool's key switches straight to it; the current tool's key puts it away.
  struct Click {
    const char* key;
    tools::ToolType current;
  };
  for (const Click c : {Click{"tool:Text", tools::ToolType::Text}, Click{"tool:Pen", tools::ToolType::Pen},
                        Click{"tool:Pen", tools::ToolType::None}}) {
    const auto key = rect_of(ImGui::GetCurrentContext(), c.key);
    ASSERT_TRUE(key) << c.key;
    h.click({key->center().x, key->center().y});
    h.run_frame(app);
    h.run_frame(app);
    EXPECT_EQ(app.chrome->current_tool, c.current) << c.key;
  }
  app.chrome->current_tool = tools::ToolType::None;
  h.run_frame(app);

  const Rect grip = *rect_of(ImGui::GetCurrentContext(), "tool_rail:grip");
  const Rect rail = *rect_of(ImGui::GetCurrentContext(), "tool_rail");
  h.drag({grip.center().x, grip.center().y}, {grip.center().x + 200, grip.center().y + 50});
  for (int i = 0; i < 30; ++i) h.run_frame(app);
  const auto& positions = app.history->config.rail_positions;
  ASSERT_TRUE(positions.contains("main"));
  EXPECT_NEAR(positions.at("main")[0], rail.min.x + 200, 2);
  EXPECT_NEAR(positions.at("main")[1], rail.min.y + 50, 2);
  EXPECT_NEAR(rect_of(ImGui::GetCurrentContext(), "tool_rail")->min.x, rail.min.x + 200, 2);
}

// A player whose profile leads with the piano, with the piano rail open, sees the piano's hubs
// first and the toolbox keys after them; without a profile the toolbox keys lead.
TEST(ChromeInApp, TheRailLeadsWithTheProfilesInstrument) {
  const BlankScore score("chrome_rail_lead_");
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  ASSERT_TRUE(app.open_file_path(score.pdf));
  app.rails->shown = {false, false, false, true, false};  // the piano rail
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  auto pen = rect_of(ImGui::GetCurrentContext(), "tool:Pen");
  auto hub = rect_of(ImGui::GetCurrentContext(), "hub:0");
  ASSERT_TRUE(pen && hub);
  EXPECT_LT(pen->min.y, hub->min.y) << "no profile: the toolbox keys come first";

  app.history->config.instrument_profile = {shared::instrument_profile::Instrument::Piano};
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  pen = rect_of(ImGui::GetCurrentContext(), "tool:Pen");
  hub = rect_of(ImGui::GetCurrentContext(), "hub:0");
  ASSERT_TRUE(pen && hub);
  EXPECT_LT(hub->min.y, pen->min.y) << "a pianist's rail starts with the piano's tools";
}

// The metronome's key sits under the rail; a click opens its bar, and Space starts and stops it.
TEST(ChromeInApp, MetronomeKeyOpensTheBarAndSpaceStartsAndStops) {
  const BlankScore score("chrome_metronome_");
  const auto& pdf = score.pdf;

  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  app.audio_output_mode = 1;  // the simulated device
  ASSERT_TRUE(app.open_file_path(pdf));
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  const auto rail = rect_of(ImGui::GetCurrentContext(), "tool_rail");
  const auto key = rect_of(ImGui::GetCurrentContext(), "metronome_key");
  ASSERT_TRUE(rail && key);
  EXPECT_NEAR(key->min.y, rail->max.y + 6, 0.5f) << "6 points under the rail";
  EXPECT_FALSE(rect_of(ImGui::GetCurrentContext(), "metronome_bar"));

  h.click({key->center().x, key->center().y});
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  ASSERT_TRUE(rect_of(ImGui::GetCurrentContext(), "metronome_bar")) << "the key opens the bar";
  ASSERT_EQ(app::practice_calls::metronome(app).mode(), audio::MetronomeMode::Stopped);
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(app, 4);
  EXPECT_EQ(app::practice_calls::metronome(app).mode(), audio::MetronomeMode::Running);
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(app, 4);
  EXPECT_EQ(app::practice_calls::metronome(app).mode(), audio::MetronomeMode::Stopped);
}

// The board lays out after the chrome in each frame, under the toolbox strip: the metronome bar
// opened or closed by its key floats over the board and leaves the room above the pages to the
// tool settings and tip bars, in the frame of the change as in every other.
TEST(ChromeInApp, TheMetronomeBarLeavesTheRoomAboveThePagesAsItWas) {
  OpenScore o("chrome_board_after_");
  o.app->audio_output_mode = 1;
  ASSERT_TRUE(o.wait_for_pages());
  history::HistoryConfig& config = o.app->history->config;
  config.show_tool_settings = false;
  if (::client::app::tip_ledger::tip_bar_open_here(config, o.app->rails.get()))
    ::client::app::tip_ledger::toggle_tip_bar_here(config, o.app->rails.get());
  o.frames(4);
  const canvas::BoardDrawState& board = o.app->board->canvas;
  const auto clearance = [&] { return canvas::last_top_clearance(ImGui::GetCurrentContext()); };
  ASSERT_TRUE(clearance() && board.viewport);
  EXPECT_FLOAT_EQ(*clearance(), 0) << "neither bar keeps room above the pages";
  const Rect viewport = *board.viewport;
  for (const bool opens : {true, false}) {
    SCOPED_TRACE(opens ? "the bar opens" : "the bar closes");
    const auto key = o.rect("metronome_key");
    ASSERT_TRUE(key);
    o.h.click({key->center().x, key->center().y});
    o.h.run_frames_until_idle(*o.app, 6);
    // The key is drawn after the bar: the bar opens or closes in the next frame.
    o.frames(1);
    const auto bar = o.rect("metronome_bar");
    ASSERT_EQ(bar.has_value(), opens);
    ASSERT_TRUE(clearance() && board.viewport);
    EXPECT_FLOAT_EQ(board.viewport->min.y, viewport.min.y) << "the board starts under the strip";
    EXPECT_FLOAT_EQ(board.viewport->max.y, viewport.max.y);
    EXPECT_FLOAT_EQ(*clearance(), 0);
    EXPECT_FLOAT_EQ(board.tops_clearance, 0);
  }
}

// Around the board: the toolbox strip across the top, the board below it, the options bar with
// the row of the tool in hand, and the bottom bar with the page keys.
TEST(ChromeInApp, BarsAroundTheBoardFollowTheToolInHand) {
  const BlankScore score("chrome_bars_");
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  ASSERT_TRUE(app.open_file_path(score.pdf));
  for (int i = 0; i < 4; ++i) h.run_frame(app);
  auto drawn = [&](std::string_view label) {
    const auto& items = h.last_items();
    return std::any_of(items.begin(), items.end(), [&](const auto& it) { return it.label == label; });
  };
  EXPECT_TRUE(drawn("File")) << "the strip's menus";
  ASSERT_EQ(app.chrome->current_tool, tools::ToolType::None);
  // The pages come from the loader's worker.
  test_support::eventually([&] {
    if (!drawn_page_rects(app).empty()) return true;
    h.run_frame(app);
    return !drawn_page_rects(app).empty();
  });
  ASSERT_FALSE(drawn_page_rects(app).empty());
  EXPECT_GE(drawn_page_rects(app)[0].min.y, 32.0f) << "the board lies below the strip";
  EXPECT_FALSE(rect_of(ImGui::GetCurrentContext(), "settings_pill")) << "no tool in hand, no options bar";
  EXPECT_TRUE(rect_of(ImGui::GetCurrentContext(), "page_pill")) << "the bottom bar's page keys";
  h.tap_key(sh::Key::P);
  h.run_frames_until_idle(app, 4);
  h.run_frame(app);
  const auto with_pen = rect_of(ImGui::GetCurrentContext(), "settings_pill");
  ASSERT_TRUE(with_pen);
  EXPECT_GT(with_pen->width(), 300.0f) << "the pen's badge, colours, thickness and straight line";
  // The strip's zoom key acts on the document (opened across the harness's 800-point window).
  const auto zoom_in = rect_of(ImGui::GetCurrentContext(), "zoom_in");
  ASSERT_TRUE(zoom_in);
  const float opened = app::documents_test::zoom_factor(app);
  EXPECT_FLOAT_EQ(opened, 800.0f / 612.0f);
  h.click({zoom_in->center().x, zoom_in->center().y});
  h.run_frames_until_idle(app, 4);
  EXPECT_FLOAT_EQ(app::documents_test::zoom_factor(app), 1.2f * opened);
}

// While Preferences or a dialog working on the document (the PDF export) blocks the frame, the
// tool keys wait: P picks no pen behind it and Delete leaves the selected mark; with nothing open,
// or beside a window that does not block the frame (About), the same keys act.
TEST(ChromeInApp, ToolKeysWaitWhileADialogHasTheKeyboard) {
  struct Case {
    const char* what;
    void (*open)(app::PdfViewerApp&);
    tools::ToolType tool;
    std::size_t strokes_left;
  };
  const Case cases[] = {
      {"nothing open", nullptr, tools::ToolType::Pen, 0},
      {"Preferences", open_preferences, tools::ToolType::None, 1},
      {"the PDF export", [](app::PdfViewerApp& a) { a.modals->export_dialog.emplace(); }, tools::ToolType::None,
       1},
      {"About", [](app::PdfViewerApp& a) { a.modals->windows.show_about_window = true; }, tools::ToolType::Pen,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenScore o("chrome_keys_behind_");
    ASSERT_TRUE(o.wait_for_pages());
    app::documents_test::put_one_stroke(*o.app, 0);
    o.app->board->tools->selection = tools::SelectedItem{tools::selected::Stroke{"s"}};
    if (c.open) c.open(*o.app);
    o.frames(2);
    o.h.tap_key(sh::Key::Delete);
    o.frames(2);
    o.h.tap_key(sh::Key::P);
    o.frames(3);
    EXPECT_EQ(o.app->chrome->current_tool, c.tool);
    EXPECT_EQ(app::documents_test::stroke_ids(*o.app).size(), c.strokes_left);
  }
}

// What the tool keys' conditions read of the application: each row is the state that moves one
// field, and no other field of the gate moves with it.
TEST(ChromeInApp, TheToolKeysGateReadsEachConditionFromTheApplication) {
  using Gate = tools::tool_keys::Gate;
  struct Row {
    const char* what;
    void (*set)(app::PdfViewerApp&);
    bool Gate::*field;
  };
  const Row rows[] = {
      {"the PDF export", [](app::PdfViewerApp& a) { a.modals->export_dialog.emplace(); }, &Gate::blocked},
      {"Preferences", open_preferences, &Gate::blocked},
      {"the timeline", [](app::PdfViewerApp& a) { a.chrome->timeline_open = true; }, &Gate::timeline_shown},
      {"a ruler's end selected",
       [](app::PdfViewerApp& a) {
         a.board->tools->selection = tools::SelectedItem{tools::selected::MetricRulerEnd{"r"}};
       },
       &Gate::metric_ruler_selected},
      {"the audition switched over",
       [](app::PdfViewerApp& a) {
         auto& on = a.history->config.enable_experimental_audition;
         on = !on;
       },
       &Gate::experimental_audition},
  };
  const bool Gate::*fields[] = {&Gate::blocked, &Gate::timeline_shown, &Gate::text_entry_active,
                                &Gate::metric_ruler_selected, &Gate::metronome_bar_open,
                                &Gate::experimental_audition};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    OpenScore o("chrome_tool_gate_");
    ASSERT_TRUE(o.wait_for_pages());
    const Gate before = app::command_step::tool_key_gate(*o.app, nullptr);
    EXPECT_TRUE(before.has_pages);
    r.set(*o.app);
    // Who has the keyboard is worked out once a frame, before its keys are read.
    o.app->keyboard = o.app->keyboard_owner(nullptr);
    const Gate after = app::command_step::tool_key_gate(*o.app, nullptr);
    for (const bool Gate::*f : fields) EXPECT_EQ(after.*f, f == r.field ? !(before.*f) : before.*f);
  }
}

// With nothing open the window shows the start page; a recent score on it opens.
TEST(ChromeInApp, TheStartPageOpensARecentScore) {
  const BlankScore score("chrome_start_");
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  ASSERT_TRUE(std::holds_alternative<app::mode::Dashboard>(app.mode));
  history::HistoryItem item;
  item.id = score.pdf.string();
  app.history->config.items.push_back(item);
  h.run_frame(app);
  h.run_frame(app);
  const auto texts = app::documents_test::start_texts(app);
  EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(start_page::kRoomsNeedAccount)), texts.end())
      << "without an account the page says rooms need one";
  ASSERT_EQ(app::documents_test::recent_file_tiles(app).size(), 1u);
  const theme::Rect tile = app::documents_test::recent_file_tiles(app)[0];
  h.click({tile.center().x, tile.center().y});
  h.run_frames_until_idle(app, 6);
  EXPECT_TRUE(std::holds_alternative<app::mode::LocalDocument>(app.mode));
  EXPECT_EQ(app.document_path(), score.pdf);
}

// A fresh installation has never set its favourites: the rail shows the nine defaults, and the
// list stored stays empty until the user changes it.
TEST(ChromeInApp, AFreshFavouritesRailShowsTheDefaults) {
  const BlankScore score("chrome_fav_fresh_");
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  ASSERT_TRUE(app.open_file_path(score.pdf));
  app.rails->shown = {false, false, false, false, true};
  app.history->config.favorite_tools.clear();
  app.history->config.favorite_tools_changed_at_ms = 0;
  *app.favorites = app::favorites::FavoritesState::from_config(app.history->config);
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  for (const char* tool : {"MagicPen", "Pen", "Highlighter", "Eraser", "BarFixer", "Text", "Comment", "Audio", "Mover"})
    EXPECT_TRUE(rect_of(ImGui::GetCurrentContext(), std::string("favorites:tool:") + tool)) << tool;
  EXPECT_FALSE(rect_of(ImGui::GetCurrentContext(), "favorites:tool:Chords"));
  EXPECT_TRUE(app.history->config.favorite_tools.empty()) << "showing the defaults stores nothing";
}

// The rail draws the list the application keeps: a copy the sync takes from the service shows in
// the next frame, and the settings alone, changed behind the application's back, do not.
TEST(ChromeInApp, TheFavouritesRailFollowsTheListTheApplicationKeeps) {
  OpenScore o("chrome_fav_follow_");
  app::PdfViewerApp& app = *o.app;
  app.rails->shown = {false, false, false, false, true};
  o.frames(3);
  ASSERT_TRUE(o.rect("favorites:tool:Eraser"));
  ASSERT_FALSE(o.rect("favorites:tool:Chords"));
  app.adopt_favorites("ann@example.com", {{"chords", "chords", "pen", "from_another_client"}, 1700000000000});
  o.frames(2);
  EXPECT_TRUE(o.rect("favorites:tool:Chords"));
  EXPECT_TRUE(o.rect("favorites:tool:Pen"));
  EXPECT_FALSE(o.rect("favorites:tool:Eraser"));
  EXPECT_EQ(app.history->config.favorite_tools, (std::vector<std::string>{"chords", "pen", "from_another_client"}));
  app.history->config.favorite_tools = {"text"};
  o.frames(2);
  EXPECT_TRUE(o.rect("favorites:tool:Chords")) << "the list is not read again from the settings each frame";
  EXPECT_FALSE(o.rect("favorites:tool:Text"));
  // Restoring the toolbars from the settings reads the list again.
  history::HistoryConfig& c = app.history->config;
  c.show_guitar_toolbar = c.show_music_toolbar = c.show_violin_toolbar = c.show_piano_toolbar = false;
  c.show_favorites_toolbar = true;
  app.restore_toolbars_from_config();
  o.frames(2);
  EXPECT_TRUE(o.rect("favorites:tool:Text"));
  EXPECT_FALSE(o.rect("favorites:tool:Chords"));
}

// In arrange mode a favourite's corner badge removes its tool on a click, pressed and let go on
// it: the press alone removes nothing. The change is saved. Arrange mode stays on while favourites
// are shown and ends, after the arrange key is drawn as "Done", once none is left.
TEST(ChromeInApp, TheFavouritesBadgeRemovesOnAClickAndArrangeModeEndsWithTheList) {
  OpenScore o("chrome_fav_badge_");
  app::PdfViewerApp& app = *o.app;
  app.rails->shown = {false, false, false, false, true};
  app.favorites->ids.ids = {"pen", "text"};
  o.frames(2);
  o.click("favorites:arrange");
  o.frames(2);
  ASSERT_TRUE(app.favorites->arranging);
  for (const char* tool : {"Pen", "Text"}) {
    SCOPED_TRACE(tool);
    const auto badge = o.rect(std::string("favorites:remove:") + tool);
    ASSERT_TRUE(badge);
    o.h.move_pointer({badge->center().x, badge->center().y});
    o.frames(1);
    o.h.press();
    o.frames(2);
    EXPECT_TRUE(o.rect(std::string("favorites:tool:") + tool)) << "a press alone removes nothing";
    o.h.release();
    // The release, then two frames for the rail to take its new size and place.
    o.frames(4);
    EXPECT_FALSE(o.rect(std::string("favorites:tool:") + tool));
  }
  EXPECT_TRUE(app.favorites->ids.ids.empty());
  EXPECT_TRUE(app.history->config.favorite_tools.empty());
  EXPECT_TRUE(app.history->config.favorite_tools_dirty) << "the change is stamped, owed and saved";
  EXPECT_FALSE(app.favorites->arranging) << "arrange mode cannot stay on without favourites";
}

// The favourites' picker lives beside its add key: on the dashboard, where no rail is drawn, it
// closes, and the next score opens without it.
TEST(ChromeInApp, TheFavouritesPickerClosesWhereNoRailIsDrawn) {
  OpenScore o("chrome_fav_dashboard_");
  app::PdfViewerApp& app = *o.app;
  app.rails->shown = {false, false, false, false, true};
  o.frames(2);
  o.click("favorites:add");
  ASSERT_TRUE(app.favorites->picker_open);
  app.close_to_dashboard();
  o.frames(2);
  ASSERT_TRUE(std::holds_alternative<app::mode::Dashboard>(app.mode));
  EXPECT_FALSE(app.favorites->picker_open);
  ASSERT_TRUE(app.open_file_path(o.score.pdf));
  o.frames(3);
  EXPECT_FALSE(app.favorites->picker_open);
  EXPECT_FALSE(o.rect("favorites_picker"));
}

// The application's copy as the settings give it at start and at a restore of the toolbars.
TEST(ChromeInApp, TheFavouritesComeFromTheSettings) {
  history::HistoryConfig c;
  c.show_favorites_toolbar = true;
  c.favorite_tools_dirty = true;
  for (int i = 0; i < 70; ++i) c.favorite_tools.push_back(i == 3 ? "pen" : "id" + std::to_string(i % 66));
  c.favorite_tools.insert(c.favorite_tools.begin(), "pen");
  c.favorite_tools_changed_at_ms = 9;
  const auto f = app::favorites::FavoritesState::from_config(c);
  ASSERT_EQ(f.ids.ids.size(), 64u) << "each id once, at most 64";
  EXPECT_EQ(f.ids.ids[0], "pen");
  EXPECT_EQ(f.ids.ids[1], "id0");
  EXPECT_EQ(std::count(f.ids.ids.begin(), f.ids.ids.end(), "pen"), 1);
  EXPECT_TRUE(f.show_toolbar);
  EXPECT_TRUE(f.dirty);
  EXPECT_FALSE(f.pending || f.fetched_for || f.retry_at || f.arranging || f.picker_open);
  history::HistoryConfig fresh;
  EXPECT_EQ(app::favorites::FavoritesState::from_config(fresh).ids.ids, shared::favorites::default_favorites());
  fresh.favorite_tools_changed_at_ms = 1;
  EXPECT_TRUE(app::favorites::FavoritesState::from_config(fresh).ids.ids.empty()) << "emptied by the user";
}

// Two changes within one millisecond, or with the clock set back, still stamp growing times.
TEST(ChromeInApp, FavouriteChangesStampGrowingTimes) {
  auto app = app::PdfViewerApp::new_sandboxed();
  app::favorites::FavoritesState& f = *app->favorites;
  const history::HistoryConfig& c = app->history->config;
  std::vector<std::int64_t> stamps;
  for (const std::int64_t now : {1000, 1000, 1000, 5000, -7}) {
    ASSERT_TRUE(f.ids.add("id" + std::to_string(stamps.size())));
    app::favorites::favorites_changed(f, *app->history, now);
    stamps.push_back(c.favorite_tools_changed_at_ms);
  }
  EXPECT_EQ(stamps, (std::vector<std::int64_t>{1000, 1001, 1002, 5000, 5001}));
  EXPECT_TRUE(c.favorite_tools_dirty && f.dirty);
  EXPECT_EQ(c.favorite_tools, f.ids.ids);
}

// A fetched copy reconciled by the application: the plan, and what the settings and the live
// list keep afterwards.
TEST(ChromeInApp, AFetchedFavouritesCopyIsReconciled) {
  using shared::favorites::SyncPlan;
  const std::vector<std::string> local = {"pen", "eraser"}, remote = {"chords"};
  struct Case {
    const char* name;
    std::optional<std::string> local_account;
    bool dirty;
    std::int64_t local_ms, remote_ms;
    std::vector<std::string> local_ids, remote_ids;
    SyncPlan plan;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"a fresh installation meets an account that never stored any", std::nullopt, false, 0, 0, {}, {},
       SyncPlan::Nothing, shared::favorites::default_favorites()},
      {"another account's list gives way even when dirty", "bob@example.com", true, 900, 100, local, remote,
       SyncPlan::Adopt, remote},
      {"a dirty list newer than the service's goes up", "ann@example.com", true, 900, 100, local, remote,
       SyncPlan::Upload, local},
      {"a dirty list no newer than the service's gives way", "ann@example.com", true, 100, 100, local, remote,
       SyncPlan::Adopt, remote},
      {"unless the service never stored one", "ann@example.com", true, 0, 0, local, remote, SyncPlan::Nothing,
       local},
      {"equal lists: nothing", "ann@example.com", false, 5, 7, local, local, SyncPlan::Nothing, local},
  };
  for (const Case& c : cases) {
    auto app = app::PdfViewerApp::new_sandboxed();
    history::HistoryConfig& config = app->history->config;
    config.favorite_tools = c.local_ids;
    config.favorite_tools_changed_at_ms = c.local_ms;
    config.favorite_tools_dirty = c.dirty;
    config.favorite_tools_account = c.local_account;
    *app->favorites = app::favorites::FavoritesState::from_config(config);
    EXPECT_EQ(app->local_favorites().account, c.local_account) << c.name;
    EXPECT_EQ(app->apply_remote_favorites("Ann@Example.com", {c.remote_ids, c.remote_ms}), c.plan) << c.name;
    EXPECT_EQ(app->favorites->ids.ids, c.kept) << c.name;
    EXPECT_EQ(config.favorite_tools_account, std::optional<std::string>("ann@example.com")) << c.name;
    EXPECT_EQ(app->favorites->dirty, c.plan == SyncPlan::Upload) << c.name;
    EXPECT_EQ(config.favorite_tools_dirty, c.plan == SyncPlan::Upload) << c.name;
    if (c.plan == SyncPlan::Adopt) {
      EXPECT_EQ(config.favorite_tools_changed_at_ms, c.remote_ms) << c.name;
    }
  }
}

// The picker offers the known tools in the id table's order, ticking the favourites; the
// audition only with the experimental switch.
TEST(ChromeInApp, TheFavouritesPickerOffersTheKnownTools) {
  auto app = app::PdfViewerApp::new_sandboxed();
  app->favorites->ids.ids = {"chords", "not_on_this_desktop", "pen"};
  for (const bool experimental : {false, true}) {
    app->history->config.enable_experimental_audition = experimental;
    const auto offered = app->favorites_picker();
    std::vector<model::ToolType> tools, ticked;
    for (const auto& [tool, favourite] : offered) {
      tools.push_back(tool);
      if (favourite) ticked.push_back(tool);
    }
    std::vector<model::ToolType> want;
    for (const auto& row : tools::tool_id_table())
      if (experimental || row.tool != model::ToolType::PassageAudition) want.push_back(row.tool);
    EXPECT_EQ(tools, want) << experimental;
    EXPECT_EQ(ticked, (std::vector<model::ToolType>{model::ToolType::Pen, model::ToolType::Chords})) << experimental;
  }
}

TEST(ChromeInApp, FavoritesRailPicksAddsAndRemoves) {
  const BlankScore score("chrome_fav_");
  const auto& pdf = score.pdf;
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  ASSERT_TRUE(app.open_file_path(pdf));
  app.rails->shown = {false, false, false, false, true};
  app.history->config.favorite_tools = {"pen", "from_another_client", "chords"};
  // The list was last changed on a device whose clock runs ahead: each change here is still
  // stamped later than the one before, so the account keeps the newest.
  const std::int64_t ahead = 4'000'000'000'000;
  app.history->config.favorite_tools_changed_at_ms = ahead;
  *app.favorites = app::favorites::FavoritesState::from_config(app.history->config);
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  auto rect = [&](std::string_view name) { return rect_of(ImGui::GetCurrentContext(), name); };
  ASSERT_TRUE(rect("favorites:tool:Pen"));
  ASSERT_TRUE(rect("favorites:tool:Chords"));
  EXPECT_FALSE(rect("tool:Eraser"));  // the favourites rail has no toolbox keys
  auto click = [&](std::string_view name) {
    const auto r = rect(name);
    ASSERT_TRUE(r) << name;
    h.click({r->center().x, r->center().y});
    // The press, the release, then two frames for the rail to take its new size and place.
    for (int i = 0; i < 4; ++i) h.run_frame(app);
  };
  click("favorites:tool:Chords");
  EXPECT_EQ(app.chrome->current_tool, tools::ToolType::Chords);
  click("favorites:add");
  EXPECT_TRUE(app.favorites->picker_open);
  h.run_frame(app);
  click("favorites:pick:Text");
  EXPECT_EQ(app.history->config.favorite_tools,
            (std::vector<std::string>{"pen", "from_another_client", "chords", "text"}));
  EXPECT_TRUE(app.history->config.favorite_tools_dirty);
  EXPECT_EQ(app.history->config.favorite_tools_changed_at_ms, ahead + 1);
  EXPECT_TRUE(app.favorites->picker_open);  // a pick leaves it open
  // Any pointer button pressed away from the picker and the add key closes it.
  h.move_pointer({900, 700});
  h.press(sh::MouseButton::Middle);
  h.release(sh::MouseButton::Middle);
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  EXPECT_FALSE(app.favorites->picker_open);
  click("favorites:arrange");
  EXPECT_TRUE(app.favorites->arranging);
  h.run_frame(app);
  // In arrange mode a favourite under the pointer offers the grab hand: it is dragged, not clicked.
  const auto chords = rect("favorites:tool:Chords");
  ASSERT_TRUE(chords);
  h.move_pointer({chords->min.x + 8, chords->max.y - 8});
  h.run_frame(app);
  ImGui::SetCurrentContext(h.imgui());
  EXPECT_EQ(ImGui::GetMouseCursor(), platform::shell::kCursorGrab);
  // The corner badge says what it does under the pointer.
  const auto badge = rect("favorites:remove:Pen");
  ASSERT_TRUE(badge);
  h.move_pointer({badge->center().x, badge->center().y});
  // The theme's tooltip: once the pointer has rested, beside the badge, and the key's own hover
  // card gives way to it.
  auto tip = [&]() -> const ImGuiWindow* {
    for (const ImGuiWindow* w : h.imgui()->Windows)
      if (w->Active && !w->Hidden && (w->Flags & ImGuiWindowFlags_Tooltip)) return w;
    return nullptr;
  };
  h.run_frame(app);
  h.run_frame(app);
  EXPECT_EQ(tip(), nullptr) << "the pointer has just come";
  for (int i = 0; i < 40; ++i) h.run_frame(app);
  const ImGuiWindow* shown = tip();
  ASSERT_NE(shown, nullptr);
  EXPECT_NEAR(shown->Pos.x, badge->min.x - 2, 4.5) << "beside the badge, not at the pointer";
  EXPECT_GE(shown->Pos.y, badge->max.y);
  EXPECT_NE(std::string_view(shown->Name).find("Tooltip"), std::string_view::npos);
  click("favorites:remove:Pen");
  EXPECT_EQ(app.history->config.favorite_tools, (std::vector<std::string>{"from_another_client", "chords", "text"}));
  EXPECT_EQ(app.history->config.favorite_tools_changed_at_ms, ahead + 2);
}

// In arrange mode a favourite dragged onto another moves there: below a key it is moved down onto,
// above one it is moved up onto, with the line drawn where it will land, and while it is dragged
// its place in the rail is left empty.
TEST(ChromeInApp, FavoritesDraggedInArrangeModeTakeTheTargetsPlace) {
  OpenScore o("chrome_fav_drag_");
  sh::Harness& h = o.h;
  app::PdfViewerApp& app = *o.app;
  app.rails->shown = {false, false, false, false, true};
  app.history->config.favorite_tools = {"pen", "chords", "text"};
  *app.favorites = app::favorites::FavoritesState::from_config(app.history->config);
  o.frames(3);
  auto rect = [&](std::string_view name) { return o.rect(name); };
  o.click("favorites:arrange");
  ASSERT_TRUE(app.favorites->arranging);
  // What the windows (not the pointer's layer) paint inside a box.
  auto painted_in = [&](float x0, float y0, float x1, float y1) {
    int n = 0;
    for (const ImGuiWindow* w : h.imgui()->Windows) {
      if (!w->Active || w->Hidden) continue;
      for (const ImDrawVert& v : w->DrawList->VtxBuffer)
        if (v.pos.x > x0 && v.pos.x < x1 && v.pos.y > y0 && v.pos.y < y1) ++n;
    }
    return n;
  };
  // The lower left of a key, clear of its corner badge; the thin bands just past its bottom and top.
  auto face = [&](const auto& k) { return painted_in(k.min.x + 2, k.min.y + 12, k.max.x - 12, k.max.y - 2); };
  auto below = [&](const auto& k) { return painted_in(k.min.x + 2, k.max.y - 0.5f, k.max.x - 2, k.max.y + 2.5f); };
  auto above = [&](const auto& k) { return painted_in(k.min.x + 2, k.min.y - 2.5f, k.max.x - 2, k.min.y + 0.5f); };
  auto drag = [&](std::string_view from, std::string_view onto, bool line_below) {
    const auto a = rect(from), b = rect(onto);
    ASSERT_TRUE(a && b);
    ImGui::SetCurrentContext(h.imgui());
    h.move_pointer({a->center().x - 4, a->center().y + 4});
    h.run_frame(app);
    const int at_rest = face(*a), below_rest = below(*b), above_rest = above(*b);
    h.press();
    h.run_frame(app);
    h.move_pointer({a->center().x - 4, a->center().y + 12});
    h.run_frame(app);
    h.move_pointer({b->center().x - 4, b->center().y + 4});
    h.run_frame(app);
    h.run_frame(app);
    EXPECT_LT(face(*a), at_rest / 2) << from << " is lifted from its place";
    // The insertion line lies across the target, past the side the dragged key will land on.
    if (line_below) {
      EXPECT_GE(below(*b), below_rest + 4) << "a line under " << onto;
      EXPECT_LE(above(*b), above_rest) << "and none over it";
    } else {
      EXPECT_GE(above(*b), above_rest + 4) << "a line over " << onto;
      EXPECT_LE(below(*b), below_rest) << "and none under it";
    }
    h.release();
    o.frames(4);
  };
  drag("favorites:tool:Chords", "favorites:tool:Text", true);
  EXPECT_EQ(app.history->config.favorite_tools, (std::vector<std::string>{"pen", "text", "chords"}));
  drag("favorites:tool:Chords", "favorites:tool:Pen", false);
  EXPECT_EQ(app.history->config.favorite_tools, (std::vector<std::string>{"chords", "pen", "text"}));
  EXPECT_EQ(app.chrome->current_tool, tools::ToolType::None) << "arranging picks no tool";
}

TEST(ChromeInApp, NotationToolbarBesideTheRailArmsAMark) {
  const BlankScore score("chrome_nt_");
  const auto& pdf = score.pdf;
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  ASSERT_TRUE(app.open_file_path(pdf));
  // The page pill comes with the pages; the toolbar keeps clear of it, so it is measured once the
  // pages are in and the islands have come to rest.
  ASSERT_TRUE(client::app::frame_testing::run_until_pages(h, app));
  for (int i = 0; i < 4; ++i) h.run_frame(app);
  const auto rail = rect_of(ImGui::GetCurrentContext(), "tool_rail");
  const auto bar = rect_of(ImGui::GetCurrentContext(), "notation_toolbar");
  ASSERT_TRUE(rail && bar);
  EXPECT_FLOAT_EQ(bar->min.x, rail->max.x + 8);
  // Level with the rail's top, unless that would take its foot within 6 points of the page pill
  // under it: then it stands that far above the pill.
  float top = rail->min.y;
  const auto pill = rect_of(ImGui::GetCurrentContext(), "page_pill");
  if (pill && pill->min.x < bar->max.x && pill->max.x > bar->min.x && top + bar->height() > pill->min.y - 6)
    top = pill->min.y - 6 - bar->height();
  EXPECT_FLOAT_EQ(bar->min.y, top);
  const auto item = rect_of(ImGui::GetCurrentContext(), "notation_toolbar:item:Natural");
  ASSERT_TRUE(item);
  h.click({item->center().x, item->center().y});
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  EXPECT_EQ(app.chrome->current_tool, tools::ToolType::NotationStamp);
  // The notation row under the options bar pushes the tip pill down, and the docked toolbar
  // moves below the pills it would otherwise stand under once they have come to rest.
  for (int i = 0; i < 30; ++i) h.run_frame(app);
  const auto moved = rect_of(ImGui::GetCurrentContext(), "notation_toolbar");
  ASSERT_TRUE(moved);
  for (const char* pill : {"settings_pill", "tip_pill"}) {
    const auto p = rect_of(ImGui::GetCurrentContext(), pill);
    if (!p || p->max.x <= moved->min.x || p->min.x >= moved->max.x) continue;
    EXPECT_GE(moved->min.y, p->max.y + 6) << pill;
  }
  const auto again = rect_of(ImGui::GetCurrentContext(), "notation_toolbar:item:Natural");
  ASSERT_TRUE(again);
  h.click({again->center().x, again->center().y});
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  EXPECT_EQ(app.chrome->current_tool, tools::ToolType::None);  // the tool out before comes back
}

// In a window too low for a full bar beside the rail, the docked toolbar is raised off the
// window's foot but stays 12 points below the top of the board's free area, under the toolbox
// strip, where no pill or key stands above it.
TEST(ChromeInApp, AFullDockedToolbarInALowWindowStaysBelowTheStrip) {
  const BlankScore score("chrome_nt_low_");
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  app.history->config.notation_toolbar_items =
      "Staccato,Natural,Sharp,Flat,Fermata,Accent,Marcato,Tenuto,DoubleSharp";
  // No metronome key and no tip pill above it to stand below.
  app.history->config.show_metronome = false;
  app.history->config.show_tip_bar = false;
  ASSERT_TRUE(app.open_file_path(score.pdf));
  app.rails->tip_bar_shown = false;
  ASSERT_TRUE(client::app::frame_testing::run_until_pages(h, app));
  h.resize({1280, 480});
  for (int i = 0; i < 8; ++i) h.run_frame(app);
  const auto bar = rect_of(ImGui::GetCurrentContext(), "notation_toolbar");
  ASSERT_TRUE(bar);
  ASSERT_TRUE(rect_of(ImGui::GetCurrentContext(), "notation_toolbar:item:DoubleSharp"));
  EXPECT_GE(bar->min.y, ui::toolbar::kStripHeight + 12 - 0.5f);
}

// Arming a mark brings the notation row under the options bar, which moves the tip pill down: in
// every frame the docked toolbar stands 6 points below the pills of that same frame wherever it
// would stand under them, never where last frame's pills were.
TEST(ChromeInApp, TheDockedToolbarKeepsBelowThePillsOfItsOwnFrame) {
  const BlankScore score("chrome_nt_pills_");
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  ASSERT_TRUE(app.open_file_path(score.pdf));
  ASSERT_TRUE(client::app::frame_testing::run_until_pages(h, app));
  for (int i = 0; i < 4; ++i) h.run_frame(app);
  const auto item = rect_of(ImGui::GetCurrentContext(), "notation_toolbar:item:Natural");
  ASSERT_TRUE(item);
  const auto pill_before = rect_of(ImGui::GetCurrentContext(), "tip_pill");
  ASSERT_TRUE(pill_before);
  h.click({item->center().x, item->center().y});
  int under = 0;
  for (int i = 0; i < 30; ++i) {
    h.run_frame(app);
    const auto bar = rect_of(ImGui::GetCurrentContext(), "notation_toolbar");
    const auto rail = rect_of(ImGui::GetCurrentContext(), "tool_rail");
    ASSERT_TRUE(bar && rail);
    for (const char* name : {"settings_pill", "tip_pill"}) {
      const auto p = rect_of(ImGui::GetCurrentContext(), name);
      if (!p || p->max.x <= bar->min.x || p->min.x >= bar->max.x || p->max.y + 6 <= rail->min.y) continue;
      ++under;
      EXPECT_GE(bar->min.y, p->max.y + 6 - 0.01f) << name << " in frame " << i;
    }
  }
  EXPECT_EQ(app.chrome->current_tool, tools::ToolType::NotationStamp);
  EXPECT_GT(rect_of(ImGui::GetCurrentContext(), "tip_pill")->max.y, pill_before->max.y) << "the notation row moved it";
  EXPECT_GT(under, 0) << "the pill stands over the toolbar's place";
}

// The metronome key takes the rail's key size, under the rail.
TEST(ChromeInApp, MetronomeKeyTakesTheRailsKeySize) {
  OpenScore o("chrome_metronome_size_");
  o.app->audio_output_mode = 1;
  o.frames(4);
  const auto pen = o.rect("tool:Pen"), key = o.rect("metronome"), rail = o.rect("tool_rail");
  ASSERT_TRUE(pen && key && rail);
  EXPECT_FLOAT_EQ(key->width(), pen->width());
  EXPECT_NEAR(o.rect("metronome_key")->min.x, rail->min.x, 0.5f);
}

// In the default window, too low for the metronome key under the rail, the key stands beside the
// rail's top: the tip pill starts right of it and the docked notation toolbar below it, so that
// none of the three hides another.
TEST(ChromeInApp, KeyPillAndToolbarBesideTheRailStandApart) {
  OpenScore o("chrome_companions_");
  o.app->audio_output_mode = 1;
  o.app->rails->shown = {true, false, false, false, false};  // the guitar rail, as a new user has it
  o.frames(6);
  const auto rail = o.rect("tool_rail"), key = o.rect("metronome_key"), pill = o.rect("tip_pill"),
             bar = o.rect("notation_toolbar");
  ASSERT_TRUE(rail && key && pill && bar);
  EXPECT_NEAR(key->min.x, rail->max.x + 6, 0.5f) << "beside the rail";
  const auto apart = [](Rect a, Rect b) {
    return a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
  };
  EXPECT_TRUE(apart(*key, *pill));
  EXPECT_TRUE(apart(*key, *bar));
  EXPECT_TRUE(apart(*pill, *bar));
}

// In full-screen reading the rail, its flyout and the notation toolbar are gone; while a past
// moment is shown the rail gives way to the lone audition and metronome keys at the left edge.
TEST(ChromeInApp, ReducedModeLeavesTheLoneKeys) {
  OpenScore o("chrome_reduced_");
  o.app->audio_output_mode = 1;
  o.app->rails->shown = {false, true, false, false, false};  // the music rail
  o.app->history->config.enable_experimental_audition = true;
  o.frames(4);
  ASSERT_TRUE(o.rect("tool_rail"));
  ASSERT_TRUE(o.rect("notation_toolbar"));
  EXPECT_FALSE(o.rect("viewer_audition")) << "only while annotating is locked";

  // A mark, then the timeline one step back: a past moment is shown.
  ASSERT_TRUE(o.wait_for_pages());
  o.mark_then_step_back();
  ASSERT_TRUE(o.app->chrome->timeline_past);
  EXPECT_FALSE(o.rect("tool_rail"));
  EXPECT_FALSE(o.rect("notation_toolbar"));
  const auto audition = o.rect("viewer_audition"), metronome = o.rect("metronome_key");
  ASSERT_TRUE(audition && metronome);
  const Rect fa =
      rail_free_area({{0, ui::toolbar::kStripHeight}, {800, 600}}, o.app->history->config.show_bottom_bar, false);
  EXPECT_NEAR(audition->min.x, fa.min.x + 12, 0.5f);
  EXPECT_NEAR(audition->center().y, fa.center().y - 50, 0.5f);
  EXPECT_NEAR(metronome->center().y, fa.center().y, 0.5f);
  EXPECT_FLOAT_EQ(o.rect("tool:PassageAudition")->width(), 36.0f);
  o.click("tool:PassageAudition");
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::PassageAudition);

  o.click("timeline_present");
  ASSERT_FALSE(o.app->chrome->timeline_past);
  o.h.tap_key(sh::Key::F11);
  o.frames(3);
  EXPECT_FALSE(o.rect("tool_rail"));
  EXPECT_FALSE(o.rect("viewer_audition")) << "not in full-screen reading";
  EXPECT_FALSE(o.rect("metronome_key")) << "not in full-screen reading";
  EXPECT_FALSE(o.rect("notation_toolbar"));
}

// The banner's "Return to Present" closes the timeline, as the bar's close key does: the bar
// and the banner go, and the score is live again.
TEST(ChromeInApp, TheBannersReturnClosesTheTimeline) {
  OpenScore o("chrome_banner_return_");
  ASSERT_TRUE(o.wait_for_pages());
  o.mark_then_step_back();
  ASSERT_TRUE(o.app->chrome->timeline_past);
  ASSERT_TRUE(o.rect("timeline_return"));
  o.click("timeline_return");
  o.frames(2);
  EXPECT_FALSE(o.app->chrome->timeline_open);
  EXPECT_FALSE(o.app->chrome->timeline_past);
  EXPECT_FALSE(o.rect("timeline_bar"));
  EXPECT_FALSE(o.rect("timeline_banner"));
}

// The timeline bar stands 12 points above the free area's bottom, on the line of the page pill
// and the room pill when the window is wide enough for it between them; a window narrower than
// 980 points lifts it 48 points over them. With the page controls shown or not, the bar's place
// is the same; the pills keep theirs.
TEST(ChromeInApp, TheTimelineBarStandsOnThePillsLineUnlessTheWindowIsNarrow) {
  OpenScore o("chrome_timeline_place_");
  ASSERT_TRUE(o.wait_for_pages());
  o.app->toggle_rehearsal_timeline();
  struct Case {
    float width;
    bool page_controls;
    float bottom_gap;  // from the window's bottom to the bar's
  } cases[] = {{800, true, 60}, {800, false, 60}, {979, true, 60}, {980, true, 12}, {1400, true, 12},
               {1400, false, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << (c.page_controls ? " with" : " without") << " page controls");
    o.h.resize({c.width, 700});
    o.app->history->config.show_bottom_bar = c.page_controls;
    o.frames(3);
    const auto bar = o.rect("timeline_bar");
    ASSERT_TRUE(bar);
    EXPECT_NEAR(bar->max.y, 700 - c.bottom_gap, 0.5f);
    EXPECT_NEAR(bar->center().x, c.width / 2, 0.5f);
    if (!c.page_controls) continue;
    const auto page_pill = o.rect("page_pill");
    ASSERT_TRUE(page_pill);
    EXPECT_NEAR(page_pill->max.y, 700 - 12, 0.5f) << "the page pill on the bottom line";
    if (c.bottom_gap == 12) {
      EXPECT_NEAR(bar->max.y, page_pill->max.y, 0.5f) << "on the pills' line";
      EXPECT_GT(bar->min.x, page_pill->max.x) << "clear of the page pill";
    } else {
      EXPECT_LT(bar->max.y, page_pill->min.y) << "lifted over the pills";
    }
  }
}

// The banner's coloured edge lies on the islands' layer in an area of its own, right over the
// banner's card (so that a window of the upper layers covers both), painted in the banner colour.
TEST(ChromeInApp, TheBannersOutlineIsAnAreaOfItsOwnOverTheBanner) {
  OpenScore o("chrome_banner_outline_");
  ASSERT_TRUE(o.wait_for_pages());
  o.mark_then_step_back();
  o.frames(2);
  const auto banner = o.rect("timeline_banner");
  ASSERT_TRUE(banner);
  ImGui::SetCurrentContext(o.h.imgui());
  const ImGuiContext& g = *GImGui;
  int card = -1, outline = -1;
  for (int i = 0; i < g.Windows.Size; ++i) {
    if (g.Windows[i]->LastFrameActive != ImGui::GetFrameCount()) continue;
    const std::string_view name = g.Windows[i]->Name;
    if (name == "timeline_banner") card = i;
    if (name == "timeline_banner_outline") outline = i;
  }
  ASSERT_GE(card, 0);
  ASSERT_GE(outline, 0) << "the outline has an area of its own";
  EXPECT_EQ(outline, card + 1) << "right over the banner's card";
  const ImGuiWindow& w = *g.Windows[outline];
  EXPECT_NEAR(w.Pos.x, banner->min.x - 2, 0.5f);
  EXPECT_NEAR(w.Pos.y, banner->min.y - 2, 0.5f);
  EXPECT_NEAR(w.Size.x, banner->width() + 4, 0.5f);
  EXPECT_TRUE(w.Flags & ImGuiWindowFlags_NoInputs) << "the pointer passes to the banner";
  const Color32 c = ui::timeline_colors(theme::active_theme()).banner;
  const ImU32 want = IM_COL32(c.r, c.g, c.b, 255);
  ASSERT_GT(w.DrawList->VtxBuffer.Size, 0);
  const bool banner_coloured = std::any_of(w.DrawList->VtxBuffer.begin(), w.DrawList->VtxBuffer.end(),
                                           [&](const ImDrawVert& v) { return v.col == want; });
  EXPECT_TRUE(banner_coloured);
}

// A hub remembers the tool in hand however it was taken up, and its key gives it back.
TEST(ChromeInApp, HubsRememberTheToolInHand) {
  OpenScore o("chrome_hub_memory_");
  o.app->rails->shown = {true, false, false, false, false};  // the guitar rail
  o.frames(3);
  const auto hubs = rail_hubs(uint8_t{0}, false, false, o.app->history->config.instrument_profile);
  std::size_t rhythm = hubs.size();
  for (std::size_t i = 0; i < hubs.size(); ++i)
    if (hubs[i].caption == "Rhythm & Diagrams") rhythm = i;
  ASSERT_LT(rhythm, hubs.size());
  o.app->chrome->current_tool = tools::ToolType::Chords;  // as a letter key or the menus would
  o.frames(2);
  EXPECT_EQ(o.app->chrome->remembered.at("Rhythm & Diagrams"), tools::ToolType::Chords);
  o.app->chrome->current_tool = tools::ToolType::BarFixer;
  o.frames(2);
  EXPECT_EQ(o.app->chrome->erase_fix_remembered, tools::ToolType::BarFixer);
  o.app->chrome->current_tool = tools::ToolType::None;
  o.frames(2);
  o.click("hub:" + std::to_string(rhythm));
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Chords);
}

// Every hub of every instrument rail keeps its own last tool: a tool taken up on one rail is
// remembered by each hub that holds it (Ligado by the piano's "Pedaling & Touch" too), and a
// hub at the same place on another rail leaves it alone.
TEST(ChromeInApp, EachRailsHubsKeepTheirOwnLastTool) {
  OpenScore o("chrome_hub_rails_");
  const auto hub_index = [&](std::uint8_t rail, std::string_view caption) {
    const auto hubs = rail_hubs(rail, false, false, o.app->history->config.instrument_profile);
    for (std::size_t i = 0; i < hubs.size(); ++i)
      if (hubs[i].caption == caption) return i;
    ADD_FAILURE() << caption;
    return hubs.size();
  };
  const auto show_rail = [&](std::size_t rail) {
    o.app->rails->shown = {rail == 0, rail == 1, rail == 2, rail == 3, rail == 4};
    o.frames(3);
  };
  const auto take = [&](tools::ToolType t) {
    o.app->chrome->current_tool = t;
    o.frames(2);
  };
  show_rail(0);
  take(tools::ToolType::Chords);
  take(tools::ToolType::Ligado);
  show_rail(2);
  // The violin hubs in the places of the guitar's, each given a tool of its own.
  for (const tools::ToolType t : {tools::ToolType::ViolinHarmonic, tools::ToolType::ViolinPositionStamp,
                                  tools::ToolType::BowStamp})
    take(t);
  take(tools::ToolType::None);
  struct Case {
    std::uint8_t rail;
    const char* caption;
    tools::ToolType shown;
  };
  const Case cases[] = {
      // (In an order where the tool each click takes up is already what the later hubs show.)
      {2, "Expression & Pulse", tools::ToolType::ViolinHarmonic},
      {2, "Bow & Articulation", tools::ToolType::BowStamp},
      {3, "Pedaling & Touch", tools::ToolType::Ligado},
      {3, "Voicing & Harmony", tools::ToolType::Chords},
      {3, "Fingering & Hands", tools::ToolType::PianoFingeringStamp},
      {0, "Rhythm & Diagrams", tools::ToolType::Chords},
      {0, "Barres & Voices", tools::ToolType::Ligado},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    show_rail(c.rail);
    o.click("hub:" + std::to_string(hub_index(c.rail, c.caption)));
    EXPECT_EQ(o.app->chrome->current_tool, c.shown);
    take(tools::ToolType::None);
  }
}

// A hub's flyout, open since an earlier frame, closes on a press of any pointer button outside
// it and the hub keys; the press that opens it leaves it open.
TEST(ChromeInApp, AFlyoutClosesOnAnyButtonPressedOutsideIt) {
  OpenScore o("chrome_flyout_buttons_");
  o.app->rails->shown = {true, false, false, false, false};  // the guitar rail
  o.frames(3);
  const auto rail = o.rect("tool_rail");
  ASSERT_TRUE(rail);
  // On the board, well right of the flyout's 196-point rows.
  const sh::Vec2 outside{rail->max.x + 400, rail->center().y};
  for (const sh::MouseButton b : {sh::MouseButton::Primary, sh::MouseButton::Secondary, sh::MouseButton::Middle}) {
    SCOPED_TRACE(static_cast<int>(b));
    o.click("hub:0:more");
    o.frames(2);
    ASSERT_TRUE(o.rect("rail_flyout")) << "the corner opens the flyout";
    o.h.click(outside, b);
    o.frames(2);
    EXPECT_FALSE(o.rect("rail_flyout"));
  }
}

// A hub key's hover card shows once the pointer rests on the key, whether or not a flyout is open
// beside the rail; resting there leaves an open flyout open.
TEST(ChromeInApp, TheRailsHoverCardsShowWithAFlyoutOpenOrClosed) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "flyout open" : "flyout closed");
    OpenScore o(std::string("chrome_flyout_card_") + (open ? "open_" : "closed_"));
    o.app->rails->shown = {true, false, false, false, false};  // the guitar rail
    o.frames(3);
    if (open) {
      o.click("hub:0:more");
      o.frames(2);
      ASSERT_TRUE(o.rect("rail_flyout"));
    }
    const auto hub = o.rect("hub:0");
    ASSERT_TRUE(hub);
    // On the hub's key, clear of its corner, and resting there past the tooltip delay.
    o.h.move_pointer({hub->min.x + 8, hub->min.y + 8});
    o.frames(60);
    std::size_t tips = 0;
    for (const ImGuiWindow* w : o.h.imgui()->Windows)
      if (w->Active && !w->Hidden && (w->Flags & ImGuiWindowFlags_Tooltip)) ++tips;
    EXPECT_GT(tips, 0u) << "the key's hover card shows";
    EXPECT_EQ(o.rect("rail_flyout").has_value(), open);
  }
}

// A hub's flyout and the favourites' picker open over the islands beside the rail: the notation
// toolbar, shown after them in the frame, lies under them, as every island does, and they stay
// under the upper windows.
TEST(ChromeInApp, AnOpenFlyoutLiesOverTheNotationToolbar) {
  struct Case {
    const char* card;
    std::array<bool, 5> rails;
    const char* key;
  };
  for (const Case& c : {Case{"rail_flyout", {true, false, false, false, false}, "hub:0:more"},
                        Case{"favorites_picker", {false, false, false, false, true}, "favorites:add"}}) {
    SCOPED_TRACE(c.card);
    OpenScore o(std::string("chrome_over_bar_") + c.card + "_");
    o.app->rails->shown = c.rails;
    o.frames(3);
    ASSERT_TRUE(o.rect("notation_toolbar")) << "the notation toolbar is shown beside the rail";
    o.click(c.key);
    o.frames(3);
    ASSERT_TRUE(o.rect(c.card));
    auto order = [](const char* name) {
      const ImGuiWindow* w = ImGui::FindWindowByName(name);
      const ImVector<ImGuiWindow*>& windows = GImGui->Windows;
      for (int i = 0; i < windows.Size; ++i)
        if (windows[i] == w) return i;
      return -1;
    };
    const int card = order(c.card), bar = order("notation_toolbar");
    ASSERT_GE(card, 0);
    ASSERT_GE(bar, 0);
    EXPECT_GT(card, bar) << "drawn after the notation toolbar";
    // The card's own scrolling list is a window of the card.
    const ImGuiWindow* card_window = GImGui->Windows[card];
    for (int i = card + 1; i < GImGui->Windows.Size; ++i)
      EXPECT_TRUE(client::theme::above_the_chrome(*GImGui->Windows[i]) || !GImGui->Windows[i]->WasActive ||
                  GImGui->Windows[i]->RootWindow == card_window)
          << GImGui->Windows[i]->Name << " is an island over the card";
  }
}

// An empty favourites rail shows its hint beside the add key until the picker opens; Escape
// closes the picker.
TEST(ChromeInApp, EmptyFavouritesShowTheirHint) {
  OpenScore o("chrome_fav_hint_");
  o.app->rails->shown = {false, false, false, false, true};
  o.app->history->config.favorite_tools = {"from_another_client"};
  *o.app->favorites = app::favorites::FavoritesState::from_config(o.app->history->config);
  o.frames(4);
  const auto hint = o.rect("favorites_hint"), add = o.rect("favorites:add"), rail = o.rect("tool_rail");
  ASSERT_TRUE(hint && add && rail);
  EXPECT_NEAR(hint->min.x, rail->max.x + 6, 0.5f);
  EXPECT_NEAR(hint->min.y, add->min.y - 4, 0.5f);
  o.click("favorites:add");
  EXPECT_TRUE(o.app->favorites->picker_open);
  EXPECT_FALSE(o.rect("favorites_hint"));
  ASSERT_TRUE(o.rect("favorites_picker"));
  o.h.tap_key(sh::Key::Escape);
  o.frames(2);
  EXPECT_FALSE(o.app->favorites->picker_open);
  o.frames(1);
  EXPECT_TRUE(o.rect("favorites_hint"));
  ASSERT_TRUE(o.app->favorites->ids.add("pen"));
  o.frames(2);
  EXPECT_FALSE(o.rect("favorites_hint")) << "only while no favourite is shown";
}

// Escape closes the favourites picker whoever has the keyboard: also while the search bar's
// query field is typed in.
TEST(ChromeInApp, EscapeClosesTheFavouritesPickerFromATextField) {
  OpenScore o("chrome_fav_escape_");
  o.app->rails->shown = {false, false, false, false, true};
  o.app->history->config.favorite_tools = {"pen"};
  *o.app->favorites = app::favorites::FavoritesState::from_config(o.app->history->config);
  o.app->modals->windows.search.search_open = true;
  o.frames(4);
  o.app->favorites->picker_open = true;
  o.frames(2);
  ASSERT_TRUE(o.app->modals->windows.search.field_had_focus) << "the query field has the keyboard";
  ASSERT_TRUE(o.rect("favorites_picker"));
  o.h.tap_key(sh::Key::Escape);
  o.frames(2);
  EXPECT_FALSE(o.app->favorites->picker_open);
}

// The favourites picker offers every tool of the id table, violin and piano tools included, in
// the table's order; Passage Audition only while the experimental audition is on.
TEST(ChromeInApp, TheFavouritesPickerOffersEveryKnownToolInTheIdTablesOrder) {
  OpenScore o("chrome_fav_picker_");
  o.app->rails->shown = {false, false, false, false, true};
  o.app->history->config.favorite_tools = {"pen"};
  o.frames(4);
  for (const bool experimental : {false, true}) {
    SCOPED_TRACE(experimental ? "experimental audition on" : "experimental audition off");
    o.app->history->config.enable_experimental_audition = experimental;
    o.app->favorites->picker_open = true;
    o.frames(3);
    ASSERT_TRUE(o.rect("favorites_picker"));
    float last_y = -1;
    std::size_t offered = 0;
    for (const auto& row : tools::tool_id_table()) {
      const auto r = o.rect("favorites:pick:" + std::string(tools::tool_name(row.tool)));
      if (row.tool == tools::ToolType::PassageAudition && !experimental) {
        EXPECT_FALSE(r);
        continue;
      }
      ASSERT_TRUE(r) << tools::tool_name(row.tool);
      EXPECT_GT(r->min.y, last_y) << tools::tool_name(row.tool) << " in the table's order";
      last_y = r->min.y;
      ++offered;
    }
    EXPECT_EQ(offered, experimental ? 39u : 38u);
  }
}

// The notation toolbar's marks reorder by dragging; the picker adds and takes off marks; both
// are saved in the settings.
TEST(ChromeInApp, NotationToolbarReordersAndPicks) {
  OpenScore o("chrome_nt_drag_");
  o.frames(4);
  auto& config = o.app->history->config;
  EXPECT_EQ(NotationToolbarItems::decode(config.notation_toolbar_items).encode(), "Staccato,Natural,Sharp,Flat");
  const Rect first = *o.rect("notation_toolbar:item:Staccato");
  const Rect last = *o.rect("notation_toolbar:item:Flat");
  o.h.move_pointer({first.center().x, first.center().y});
  o.frames(1);
  o.h.press();
  o.frames(1);
  for (float y = first.center().y; y < last.max.y + 10; y += 12) {
    o.h.move_pointer({first.center().x, y});
    o.frames(1);
  }
  EXPECT_TRUE(notation_row_memory(ImGui::GetCurrentContext()).dragged) << "the drag is under way";
  o.h.release();
  o.frames(2);
  EXPECT_EQ(config.notation_toolbar_items.value_or(""), "Natural,Sharp,Flat,Staccato");
  EXPECT_NE(o.app->chrome->current_tool, tools::ToolType::NotationStamp) << "a drag arms nothing";

  o.click("notation_toolbar:add");
  ASSERT_TRUE(o.app->chrome->notation.picker_open);
  ASSERT_TRUE(o.rect("notation_toolbar_picker"));
  o.click("notation_toolbar:pick:Sharp");
  EXPECT_EQ(config.notation_toolbar_items.value_or(""), "Natural,Flat,Staccato") << "on the bar: taken off";
  o.click("notation_toolbar:pick:Accent");
  EXPECT_EQ(config.notation_toolbar_items.value_or(""), "Natural,Flat,Staccato,Accent");
  EXPECT_TRUE(o.app->chrome->notation.picker_open) << "the picker stays open";
  // A press outside the picker and the add key closes it.
  o.h.click({700, 500});
  o.frames(2);
  EXPECT_FALSE(o.app->chrome->notation.picker_open);

  // Taking the armed mark off the bar in the picker gives back the tool kept when it was armed.
  o.click("tool:Pen");
  o.click("notation_toolbar:item:Flat");
  ASSERT_EQ(o.app->chrome->current_tool, tools::ToolType::NotationStamp);
  o.click("notation_toolbar:add");
  ASSERT_TRUE(o.app->chrome->notation.picker_open);
  o.click("notation_toolbar:pick:Flat");
  EXPECT_EQ(config.notation_toolbar_items.value_or(""), "Natural,Staccato,Accent");
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
  EXPECT_FALSE(o.app->chrome->notation.armed_now());
  // The pen comes back as the tool last used: the give-back is no change of tool of its own.
  const ui::toolbar::ToolChangeRecord& change = o.app->bars->options->bar.tool_change;
  EXPECT_EQ(change.previous, tools::ToolType::Pen);
  EXPECT_EQ(change.before_last_change, std::optional<tools::ToolType>(tools::ToolType::Pen));
  EXPECT_EQ(history::HistoryManager::at(o.app->history->path).config.notation_toolbar_items.value_or(""),
            "Natural,Staccato,Accent")
      << "saved";
}

// A picker cell the full bar cannot take, and a favourites picker row of a tool already pinned,
// sense the hover only: a press on them holds no item and changes nothing.
TEST(ChromeInApp, PickerRowsThatCannotBeTakenTakeNoPress) {
  OpenScore o("chrome_pick_hover_");
  auto& config = o.app->history->config;
  config.notation_toolbar_items = "Staccato,Natural,Sharp,Flat,Fermata,Tenuto,Marcato,Trill";
  o.app->rails->shown = {false, false, false, false, true};
  config.favorite_tools = {"pen", "text"};
  *o.app->favorites = app::favorites::FavoritesState::from_config(config);
  ASSERT_TRUE(o.wait_for_pages()) << "the toolbars are placed beside the pages before a control is pressed";
  auto no_item_held = [&] {
    ImGui::SetCurrentContext(o.h.imgui());
    const ImGuiContext& g = *o.h.imgui();
    return g.ActiveId == 0 || (g.ActiveIdWindow && g.ActiveId == g.ActiveIdWindow->MoveId);
  };
  auto press_on = [&](std::string_view name) {
    const auto r = o.rect(name);
    EXPECT_TRUE(r) << name;
    if (!r) return false;
    o.h.move_pointer({r->center().x, r->center().y});
    o.frames(1);
    o.h.press();
    o.frames(1);
    const bool held = !no_item_held();
    o.h.release();
    o.frames(2);
    return held;
  };
  o.click("notation_toolbar:add");
  ASSERT_TRUE(o.app->chrome->notation.picker_open);
  o.click("notation_toolbar:pick:Accent");
  ASSERT_EQ(NotationToolbarItems::decode(config.notation_toolbar_items).items.size(), 9u);
  EXPECT_FALSE(press_on("notation_toolbar:pick:Staccatissimo")) << "a cell the full bar cannot take";
  EXPECT_EQ(NotationToolbarItems::decode(config.notation_toolbar_items).items.size(), 9u);
  EXPECT_TRUE(o.app->chrome->notation.picker_open);
  EXPECT_TRUE(press_on("notation_toolbar:pick:Accent")) << "a cell on the bar is a button";
  EXPECT_EQ(NotationToolbarItems::decode(config.notation_toolbar_items).items.size(), 8u) << "and takes it off";
  o.click("notation_toolbar:close");

  o.click("favorites:add");
  ASSERT_TRUE(o.app->favorites->picker_open);
  o.frames(1);
  EXPECT_FALSE(press_on("favorites:pick:Text")) << "a tool already pinned";
  EXPECT_EQ(config.favorite_tools, (std::vector<std::string>{"pen", "text"}));
  EXPECT_TRUE(press_on("favorites:pick:Comment")) << "a tool to pin is a button";
  EXPECT_EQ(config.favorite_tools, (std::vector<std::string>{"pen", "text", "comment"}));
}

// The notation picker closes on a press of any pointer button outside it and the add key.
TEST(ChromeInApp, NotationPickerClosesOnAnyButtonPressedOutside) {
  OpenScore o("chrome_nt_picker_buttons_");
  o.frames(4);
  for (const sh::MouseButton b : {sh::MouseButton::Middle, sh::MouseButton::Secondary, sh::MouseButton::Primary}) {
    SCOPED_TRACE(static_cast<int>(b));
    o.click("notation_toolbar:add");
    ASSERT_TRUE(o.app->chrome->notation.picker_open);
    const auto picker = o.rect("notation_toolbar_picker");
    ASSERT_TRUE(picker);
    o.h.click({picker->max.x + 200, picker->max.y + 40}, b);
    o.frames(2);
    EXPECT_FALSE(o.app->chrome->notation.picker_open);
    o.h.tap_key(sh::Key::Escape);  // whatever the press opened on the page
    o.frames(2);
  }
}

// In the picker a mark already on the bar is drawn in the theme's text colour (not its secondary
// text), a mark that can be added in the accent: in a light and in the dark theme.
TEST(ChromeInApp, NotationPickerPaintsMarksOnTheBarInTheTextColour) {
  OpenScore o("chrome_nt_picker_ink_");
  o.frames(4);
  o.click("notation_toolbar:add");
  ASSERT_TRUE(o.app->chrome->notation.picker_open);
  for (const theme::AppTheme th : {theme::AppTheme::SonataGold, theme::AppTheme::DarkRosewood}) {
    SCOPED_TRACE(theme::theme_index(th));
    o.app->history->config.theme = th;
    theme::apply_style(o.h.imgui(), th);
    o.frames(3);
    ASSERT_TRUE(o.app->chrome->notation.picker_open);
    const auto on_bar = o.rect("notation_toolbar:pick:Sharp");
    const auto addable = o.rect("notation_toolbar:pick:Accent");
    ASSERT_TRUE(on_bar && addable);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(o.h.imgui());
    const theme::Tokens& tk = theme::tokens_for(th);
    const auto in = [](const Rect& r, theme::Color32 c) {
      return theme::testing::vertices_in(c, {r.min.x, r.min.y}, {r.max.x, r.max.y});
    };
    EXPECT_GT(in(*on_bar, tk.text_strong), 0) << "the mark on the bar in the text colour";
    EXPECT_EQ(in(*on_bar, tk.text), 0) << "not in the secondary text colour";
    EXPECT_GT(in(*addable, key_colors(th).accent), 0) << "a mark to add in the accent";
    ImGui::SetCurrentContext(previous);
  }
}

// The acoustic page turn's pill shows while it is switched on; a click pauses the listener.
TEST(ChromeInApp, AcousticPillPausesTheListener) {
  // Switched on, listening opens the microphone: a fake one that is there.
  audio::ScopedFakeHost fake;
  fake.host.input = audio::FakeDeviceSpec{};
  OpenScore o("chrome_acoustic_");
  o.frames(3);
  EXPECT_FALSE(o.rect("acoustic_turn_pill"));
  // A reading with notes, so that the pill listens (a score without notes shows it unsupported).
  give_played_reading(*o.app, 4);
  o.app->chrome->turning_enabled = true;
  o.frames(3);
  const auto pill = o.rect("acoustic_turn_pill");
  ASSERT_TRUE(pill);
  EXPECT_NEAR(pill->max.x, 800 - 12, 0.5f);
  EXPECT_NEAR(pill->min.y, ui::toolbar::kStripHeight + 12, 0.5f);
  EXPECT_FALSE(o.listener_paused());
  o.click("acoustic_turn_pill");
  EXPECT_TRUE(o.listener_paused()) << "the listener the strip reads";
  o.app->history->config.acoustic_turn.show_status = false;
  o.frames(2);
  EXPECT_FALSE(o.rect("acoustic_turn_pill"));
}

// The menu bar's bodies are the application's own: the File menu opened in the real window holds
// the library rows the application appends.
TEST(ChromeInApp, TheFileMenuTakesItsLibraryRowsFromTheApplication) {
  const BlankScore score("chrome_file_menu_");
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  ASSERT_TRUE(app.open_file_path(score.pdf));
  for (int i = 0; i < 4; ++i) h.run_frame(app);
  auto item = [&](std::string_view label) -> std::optional<sh::DrawnItem> {
    for (const auto& it : h.last_items())
      if (it.label == label) return it;
    return std::nullopt;
  };
  const auto title = item("File");
  ASSERT_TRUE(title);
  h.click({(title->rect.min_x + title->rect.max_x) / 2, (title->rect.min_y + title->rect.max_y) / 2});
  h.run_frames_until_idle(app, 4);
  h.run_frame(app);
  // The open menu's rows are recorded after its title and before the next one: Open File,
  // Import forScore, the two library rows, Add Pages, Insert Blank Page, Save, Save As, Export
  // to PDF, Export Score and Quit (the separators take no pointer), one under the other.
  std::vector<sh::PaintRect> rows;
  bool in_file = false;
  for (const auto& it : h.last_items()) {
    if (it.label == "File") in_file = true;
    else if (it.label == "Edit") break;
    else if (in_file) rows.push_back(it.rect);
  }
  ASSERT_EQ(rows.size(), 11u) << "the File menu with a document open, its library rows among them";
  EXPECT_GE(rows.front().min_y, title->rect.max_y) << "the menu drops below the bar";
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GT(rows[i].min_y, rows[i - 1].min_y);
}


// The toolkit's id of the control whose rectangle was recorded under `name` in the last frame.
ImGuiID control_named(const OpenScore& o, std::string_view name) {
  const std::optional<Rect> r = o.rect(name);
  if (!r) return 0;
  for (const sh::DrawnItem& item : o.h.last_items())
    if (std::fabs(item.rect.min_x - r->min.x) < 0.5f && std::fabs(item.rect.min_y - r->min.y) < 0.5f &&
        std::fabs(item.rect.max_x - r->max.x) < 0.5f && std::fabs(item.rect.max_y - r->max.y) < 0.5f)
      return item.id;
  return 0;
}

ImGuiID focused_control(const OpenScore& o) { return o.h.imgui()->NavId; }
bool keyboard_navigation_on(const OpenScore& o) {
  return (o.h.imgui()->IO.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) != 0;
}

// Tab, again and again, until the control `id` holds the focus (or `most` presses went by).
bool tab_to_control(OpenScore& o, ImGuiID id, int most = 40) {
  for (int i = 0; i < most; ++i) {
    o.h.tap_key(sh::Key::Tab);
    o.frames(3);
    if (focused_control(o) == id) return true;
  }
  return false;
}

void press_after_a_second(OpenScore& o, sh::Key key) {
  o.h.advance(std::chrono::seconds(1));
  o.h.tap_key(key);
  o.frames(4);
}

// A tool key of the rail and a favourite key, each taken from the keyboard: Space makes its tool
// current, and pressed again puts it away, as a click does. The focus frame is the toolkit's, and
// Escape gives the keys back: Space then presses nothing.
TEST(ChromeInAppKeyboard, ARailKeyAndAFavouriteTakenWithTabPickTheirToolsWithSpace) {
  struct Case {
    const char* key;
    bool favourites;
    tools::ToolType tool;
  };
  const Case cases[] = {
      {"tool:Pen", false, tools::ToolType::Pen},
      {"tool:Mover", false, tools::ToolType::Mover},
      {"favorites:tool:Eraser", true, tools::ToolType::Eraser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    OpenScore o("chrome_keys_rail_");
    ASSERT_TRUE(o.wait_for_pages());
    if (c.favourites) o.app->rails->shown = {false, false, false, false, true};
    o.frames(3);
    ASSERT_EQ(o.app->chrome->current_tool, tools::ToolType::None);
    EXPECT_FALSE(keyboard_navigation_on(o)) << "before any Tab";
    const ImGuiID key = control_named(o, c.key);
    ASSERT_NE(key, 0u) << "the key is drawn";
    ASSERT_TRUE(tab_to_control(o, key)) << "Tab reaches the key";
    EXPECT_TRUE(keyboard_navigation_on(o));
    EXPECT_TRUE(o.app->keyboard.control);
    EXPECT_FALSE(o.h.imgui()->NavDisableHighlight) << "its focus frame shows";
    EXPECT_NE(o.h.imgui()->MouseCursor, ImGuiMouseCursor_Hand) << "the focus is no hover: the pointer keeps its shape";
    press_after_a_second(o, sh::Key::Space);
    EXPECT_EQ(o.app->chrome->current_tool, c.tool);
    press_after_a_second(o, sh::Key::Space);
    EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::None) << "the same key again puts the tool away";
    press_after_a_second(o, sh::Key::Space);
    ASSERT_EQ(o.app->chrome->current_tool, c.tool);
    press_after_a_second(o, sh::Key::Escape);
    EXPECT_FALSE(o.app->keyboard.control) << "Escape gives the keys back";
    EXPECT_FALSE(keyboard_navigation_on(o));
    EXPECT_EQ(focused_control(o), 0u);
    press_after_a_second(o, sh::Key::Space);
    EXPECT_EQ(o.app->chrome->current_tool, c.tool) << "Space presses no key once the keys are the board's";
  }
}

// A letter pressed while a key holds the focus is still the board's (P takes up the pencil), and a
// click anywhere gives every key back.
TEST(ChromeInAppKeyboard, ToolLettersStayTheBoardsAndAClickGivesTheKeysBack) {
  OpenScore o("chrome_keys_click_");
  ASSERT_TRUE(o.wait_for_pages());
  o.frames(3);
  ASSERT_TRUE(tab_to_control(o, control_named(o, "tool:Mover")));
  press_after_a_second(o, sh::Key::P);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
  EXPECT_TRUE(o.app->keyboard.control);
  const sh::Vec2 on = o.on_page(0.5f, 0.5f);
  o.h.move_pointer(on);
  o.h.click(on);
  o.frames(4);
  EXPECT_FALSE(o.app->keyboard.control);
  EXPECT_FALSE(keyboard_navigation_on(o));
}

// The Part pill's dropdown, focused with Tab, opens with Space and closes with Escape, which also
// gives the keys back.
TEST(ChromeInAppKeyboard, AFocusedDropdownTriggerOpensFromTheKeyboard) {
  OpenScore o("chrome_keys_dropdown_");
  ASSERT_TRUE(o.wait_for_pages());
  ASSERT_TRUE(o.store_two_part_map());
  o.frames(4);
  ASSERT_TRUE(o.rect("part_pill"));
  // The pill's window holds the toolkit's focus once clicked on its edge, where it has no control;
  // the click gives any keys back, and Tab then enters the pill.
  const Rect pill = *o.rect("part_pill");
  o.h.click({pill.min.x + 2, pill.min.y + 2});
  o.frames(3);
  EXPECT_FALSE(theme::open_popup());
  bool reached = false;
  for (int i = 0; i < 6 && !reached; ++i) {
    o.h.tap_key(sh::Key::Tab);
    o.frames(3);
    reached = o.h.imgui()->NavWindow && std::string_view(o.h.imgui()->NavWindow->Name) == "part_pill" &&
              focused_control(o) != 0;
  }
  ASSERT_TRUE(reached) << "Tab brings the focus to the pill's trigger";
  press_after_a_second(o, sh::Key::Space);
  EXPECT_TRUE(theme::open_popup()) << "Space opens the focused trigger's list";
  press_after_a_second(o, sh::Key::Escape);
  EXPECT_FALSE(theme::open_popup()) << "Escape closes it";
  EXPECT_FALSE(o.app->keyboard.control);
}

}  // namespace
}  // namespace client::ui::chrome
