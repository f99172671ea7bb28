#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <nlohmann/json.hpp>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/audio/app_audio.hpp"
#include "client/src/audio/fake_host.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::chrome {
namespace {

namespace sh = platform::shell;

sh::Modifiers ctrl(bool shift = false) {
  sh::Modifiers m;
  m.ctrl = true;
  m.command = true;
  m.shift = shift;
  return m;
}

// The window's keys reach the chord layer through the application's input hook and frame.
TEST(ChromeInApp, ChordsOfTheWindowAct) {
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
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
  EXPECT_FLOAT_EQ(app.document->zoom_factor, 1.2f);
  h.tap_key(sh::Key::Num0, ctrl());
  h.run_frame(app);
  EXPECT_FLOAT_EQ(app.document->zoom_factor, 1.0f);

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
  app::show_toast(*app.board, "Failed to load PDF: broken");
  h.run_frame(app);
  ASSERT_TRUE(app.chrome->toast.message);
  EXPECT_EQ(*app.chrome->toast.message, "Failed to load PDF: broken");
  h.advance(std::chrono::milliseconds(2900));
  h.run_frame(app);
  EXPECT_TRUE(app.chrome->toast.message) << "still within three seconds";
  app::show_toast(*app.board, "second");
  h.run_frame(app);
  EXPECT_EQ(app.chrome->toast.message.value_or(""), "second");
  h.advance(std::chrono::milliseconds(3100));
  h.run_frame(app);
  EXPECT_FALSE(app.chrome->toast.message) << "gone once three seconds have passed";
}

}  // namespace
}  // namespace client::chrome

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "client/src/history/history.hpp"
#include "client/src/pdf/blank_pdf.hpp"

namespace client::chrome {
namespace {

// A blank one-page score in a folder of its own, removed with it.
struct BlankScore {
  std::filesystem::path dir, pdf;
  explicit BlankScore(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))), pdf(dir / "score.pdf") {
    std::filesystem::create_directories(dir);
    const auto bytes = std::get<std::vector<uint8_t>>(pdf::generate_blank_pdf({}));
    std::ofstream(pdf, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~BlankScore() { std::filesystem::remove_all(dir); }
};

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
  const auto pen = rect_of(app.chrome->registry, "tool:Pen");
  ASSERT_TRUE(pen);
  h.click({pen->center().x, pen->center().y});
  h.run_frame(app);
  h.run_frame(app);
  EXPECT_EQ(app.chrome->current_tool, tools::ToolType::Pen);
  h.tap_key(sh::Key::Escape);
  h.run_frame(app);
  EXPECT_EQ(app.chrome->current_tool, tools::ToolType::None);

  const Rect grip = *rect_of(app.chrome->registry, "tool_rail:grip");
  const Rect rail = *rect_of(app.chrome->registry, "tool_rail");
  h.drag({grip.center().x, grip.center().y}, {grip.center().x + 200, grip.center().y + 50});
  for (int i = 0; i < 30; ++i) h.run_frame(app);
  const auto& positions = app.history->config.rail_positions;
  ASSERT_TRUE(positions.contains("main"));
  EXPECT_NEAR(positions.at("main")[0], rail.min.x + 200, 2);
  EXPECT_NEAR(positions.at("main")[1], rail.min.y + 50, 2);
  EXPECT_NEAR(rect_of(app.chrome->registry, "tool_rail")->min.x, rail.min.x + 200, 2);
}

// The metronome's key sits under the rail; a click opens its bar, and Space starts and stops it.
TEST(ChromeInApp, MetronomeKeyOpensTheBarAndSpaceStartsAndStops) {
  const BlankScore score("chrome_metronome_");
  const auto& pdf = score.pdf;

  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  app.headless_audio = true;  // the simulated device
  ASSERT_TRUE(app.open_file_path(pdf));
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  const auto rail = rect_of(app.chrome->registry, "tool_rail");
  const auto key = rect_of(app.chrome->registry, "metronome_key");
  ASSERT_TRUE(rail && key);
  EXPECT_NEAR(key->min.y, rail->max.y + 6, 0.5f) << "6 points under the rail";
  EXPECT_FALSE(rect_of(app.chrome->registry, "metronome_bar"));

  h.click({key->center().x, key->center().y});
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  ASSERT_TRUE(rect_of(app.chrome->registry, "metronome_bar")) << "the key opens the bar";
  ASSERT_EQ(audio::metronome(app).mode(), audio::MetronomeMode::Stopped);
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(app, 4);
  EXPECT_EQ(audio::metronome(app).mode(), audio::MetronomeMode::Running);
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(app, 4);
  EXPECT_EQ(audio::metronome(app).mode(), audio::MetronomeMode::Stopped);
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
  for (int i = 0; i < 300 && app.board->drawn.page_rects.empty(); ++i) {
    h.run_frame(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(app.board->drawn.page_rects.empty());
  EXPECT_GE(app.board->drawn.page_rects[0].min.y, 26.0f) << "the board lies below the strip";
  EXPECT_FALSE(rect_of(app.chrome->registry, "settings_pill")) << "no tool in hand, no options bar";
  EXPECT_TRUE(rect_of(app.chrome->registry, "page_pill")) << "the bottom bar's page keys";
  h.tap_key(sh::Key::P);
  h.run_frames_until_idle(app, 4);
  h.run_frame(app);
  const auto with_pen = rect_of(app.chrome->registry, "settings_pill");
  ASSERT_TRUE(with_pen);
  EXPECT_GT(with_pen->width(), 300.0f) << "the pen's badge, colours, thickness and straight line";
  // The strip's zoom key acts on the document.
  const auto zoom_in = rect_of(app.chrome->registry, "zoom_in");
  ASSERT_TRUE(zoom_in);
  h.click({zoom_in->center().x, zoom_in->center().y});
  h.run_frames_until_idle(app, 4);
  EXPECT_FLOAT_EQ(app.document->zoom_factor, 1.2f);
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
  const auto& texts = app.start->layout.texts;
  EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(start_page::kRoomsNeedAccount)), texts.end())
      << "without an account the page says rooms need one";
  ASSERT_EQ(app.start->layout.recent_files.size(), 1u);
  const theme::Rect tile = app.start->layout.recent_files[0];
  h.click({tile.center().x, tile.center().y});
  h.run_frames_until_idle(app, 6);
  EXPECT_TRUE(std::holds_alternative<app::mode::LocalDocument>(app.mode));
  EXPECT_EQ(app.document_path(), score.pdf);
}

}  // namespace
}  // namespace client::chrome

#include "client/src/ui/rails.hpp"

namespace client::chrome {
namespace {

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
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  auto rect = [&](std::string_view name) { return rect_of(app.chrome->registry, name); };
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
  EXPECT_TRUE(app.chrome->favorites.picker_open);
  h.run_frame(app);
  click("favorites:pick:Text");
  EXPECT_EQ(app.history->config.favorite_tools,
            (std::vector<std::string>{"pen", "from_another_client", "chords", "text"}));
  EXPECT_TRUE(app.history->config.favorite_tools_dirty);
  EXPECT_TRUE(app.chrome->favorites.picker_open);  // a pick leaves it open
  click("favorites:arrange");
  EXPECT_TRUE(app.chrome->favorites.arranging);
  h.run_frame(app);
  click("favorites:remove:Pen");
  EXPECT_EQ(app.history->config.favorite_tools, (std::vector<std::string>{"from_another_client", "chords", "text"}));
}

}  // namespace
}  // namespace client::chrome

namespace client::chrome {
namespace {

TEST(ChromeInApp, NotationToolbarBesideTheRailArmsAMark) {
  const BlankScore score("chrome_nt_");
  const auto& pdf = score.pdf;
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  ASSERT_TRUE(app.open_file_path(pdf));
  for (int i = 0; i < 4; ++i) h.run_frame(app);
  const auto rail = rect_of(app.chrome->registry, "tool_rail");
  const auto bar = rect_of(app.chrome->registry, "notation_toolbar");
  ASSERT_TRUE(rail && bar);
  EXPECT_FLOAT_EQ(bar->min.x, rail->max.x + 8);
  EXPECT_FLOAT_EQ(bar->min.y, rail->min.y);
  const auto item = rect_of(app.chrome->registry, "notation_toolbar:item:Natural");
  ASSERT_TRUE(item);
  h.click({item->center().x, item->center().y});
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  EXPECT_EQ(app.chrome->current_tool, tools::ToolType::NotationStamp);
  // The notation row under the options bar pushes the tip pill down, and the docked toolbar
  // moves below the pills it would otherwise stand under once they have come to rest.
  for (int i = 0; i < 30; ++i) h.run_frame(app);
  const auto moved = rect_of(app.chrome->registry, "notation_toolbar");
  ASSERT_TRUE(moved);
  for (const char* pill : {"settings_pill", "tip_pill"}) {
    const auto p = rect_of(app.chrome->registry, pill);
    if (!p || p->max.x <= moved->min.x || p->min.x >= moved->max.x) continue;
    EXPECT_GE(moved->min.y, p->max.y + 6) << pill;
  }
  const auto again = rect_of(app.chrome->registry, "notation_toolbar:item:Natural");
  ASSERT_TRUE(again);
  h.click({again->center().x, again->center().y});
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  EXPECT_EQ(app.chrome->current_tool, tools::ToolType::None);  // the tool out before comes back
}

}  // namespace
}  // namespace client::chrome

#include "client/src/app/bars_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/modals_state.hpp"
#include "client/src/app/bar_fixer_state.hpp"
#include "client/src/document_actions/musicxml_export.hpp"
#include "client/src/app/preferences.hpp"
#include "client/src/app/room_share.hpp"
#include "client/src/app/room_share_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/chrome/rail.hpp"
#include "client/src/options_bar/toolbox_strip.hpp"

namespace client::chrome {
namespace {

struct OpenScore {
  BlankScore score;
  sh::Harness h;
  std::unique_ptr<sh::App> holder;
  app::PdfViewerApp* app = nullptr;
  explicit OpenScore(const std::string& name) : score(name) {
    holder =
        h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
    app = static_cast<app::PdfViewerApp*>(holder.get());
    EXPECT_TRUE(app->open_file_path(score.pdf));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) h.run_frame(*app);
  }
  std::optional<Rect> rect(std::string_view name) const { return rect_of(app->chrome->registry, name); }
  // The pages come from the loader's worker.
  bool wait_for_pages() {
    for (int i = 0; i < 300 && app->board->drawn.page_rects.empty(); ++i) {
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !app->board->drawn.page_rects.empty();
  }
  sh::Vec2 on_page(float x, float y) const {
    const Rect p = app->board->drawn.page_rects[0];
    return {p.min.x + x * p.width(), p.min.y + y * p.height()};
  }
  // A pen line across the first page at height y, drawn frame by frame.
  void stroke(float y) {
    h.move_pointer(on_page(0.2f, y));
    h.press();
    frames(1);
    for (int i = 1; i <= 4; ++i) {
      h.move_pointer(on_page(0.2f + 0.1f * i, y));
      frames(1);
    }
    h.release();
    frames(6);
  }
  void click(std::string_view name) {
    const auto r = rect(name);
    ASSERT_TRUE(r) << name;
    h.click({r->center().x, r->center().y});
    frames(4);
  }
};

// The metronome key takes the rail's key size, under the rail.
TEST(ChromeInApp, MetronomeKeyTakesTheRailsKeySize) {
  OpenScore o("chrome_metronome_size_");
  o.app->headless_audio = true;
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
  o.app->headless_audio = true;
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
  o.app->headless_audio = true;
  o.app->rails->shown = {false, true, false, false, false};  // the music rail
  o.app->history->config.enable_experimental_audition = true;
  o.frames(4);
  ASSERT_TRUE(o.rect("tool_rail"));
  ASSERT_TRUE(o.rect("notation_toolbar"));
  EXPECT_FALSE(o.rect("viewer_audition")) << "only while annotating is locked";

  // A mark, then the timeline one step back: a past moment is shown.
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.frames(4);
  o.stroke(0.3f);
  o.h.tap_key(sh::Key::Escape);
  o.h.tap_key(sh::Key::T, ctrl(true));
  o.frames(3);
  o.click("timeline_back");
  ASSERT_TRUE(o.app->chrome->timeline_past);
  EXPECT_FALSE(o.rect("tool_rail"));
  EXPECT_FALSE(o.rect("notation_toolbar"));
  const auto audition = o.rect("viewer_audition"), metronome = o.rect("metronome_key");
  ASSERT_TRUE(audition && metronome);
  const Rect fa =
      rail_free_area({{0, options_bar::kStripHeight}, {800, 600}}, o.app->history->config.show_bottom_bar, false);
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
  ASSERT_GT(o.app->chrome->remembered.size(), rhythm);
  EXPECT_EQ(o.app->chrome->remembered[rhythm], tools::ToolType::Chords);
  o.app->chrome->current_tool = tools::ToolType::BarFixer;
  o.frames(2);
  EXPECT_EQ(o.app->chrome->erase_fix_remembered, tools::ToolType::BarFixer);
  o.app->chrome->current_tool = tools::ToolType::None;
  o.frames(2);
  o.click("hub:" + std::to_string(rhythm));
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Chords);
}

// An empty favourites rail shows its hint beside the add key until the picker opens; Escape
// closes the picker.
TEST(ChromeInApp, EmptyFavouritesShowTheirHint) {
  OpenScore o("chrome_fav_hint_");
  o.app->rails->shown = {false, false, false, false, true};
  o.app->history->config.favorite_tools = {"from_another_client"};
  o.frames(4);
  const auto hint = o.rect("favorites_hint"), add = o.rect("favorites:add"), rail = o.rect("tool_rail");
  ASSERT_TRUE(hint && add && rail);
  EXPECT_NEAR(hint->min.x, rail->max.x + 6, 0.5f);
  EXPECT_NEAR(hint->min.y, add->min.y - 4, 0.5f);
  o.click("favorites:add");
  EXPECT_TRUE(o.app->chrome->favorites.picker_open);
  EXPECT_FALSE(o.rect("favorites_hint"));
  ASSERT_TRUE(o.rect("favorites_picker"));
  o.h.tap_key(sh::Key::Escape);
  o.frames(2);
  EXPECT_FALSE(o.app->chrome->favorites.picker_open);
  o.frames(1);
  EXPECT_TRUE(o.rect("favorites_hint"));
  o.app->history->config.favorite_tools = {"pen"};
  o.frames(2);
  EXPECT_FALSE(o.rect("favorites_hint")) << "only while no favourite is shown";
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
  EXPECT_TRUE(o.app->chrome->notation_row.dragged) << "the drag is under way";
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
}

// The acoustic page turn's pill shows while it is switched on; a click pauses the listener.
TEST(ChromeInApp, AcousticPillPausesTheListener) {
  OpenScore o("chrome_acoustic_");
  o.frames(3);
  EXPECT_FALSE(o.rect("acoustic_turn_pill"));
  o.app->history->config.acoustic_turn.config.enabled = true;
  o.frames(3);
  const auto pill = o.rect("acoustic_turn_pill");
  ASSERT_TRUE(pill);
  EXPECT_NEAR(pill->max.x, 800 - 12, 0.5f);
  EXPECT_NEAR(pill->min.y, options_bar::kStripHeight + 12, 0.5f);
  EXPECT_FALSE(o.app->bars->toolbox.hub.paused());
  o.click("acoustic_turn_pill");
  EXPECT_TRUE(o.app->bars->toolbox.hub.paused()) << "the listener the strip reads";
  o.app->history->config.acoustic_turn.show_status = false;
  o.frames(2);
  EXPECT_FALSE(o.rect("acoustic_turn_pill"));
}

}  // namespace
}  // namespace client::chrome

#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_state.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/access.hpp"

namespace client::chrome {
namespace {

// The timeline opens with its chord, steps back through the marks (hiding the later ones, putting
// the pen away, refusing undo and reducing the rail) and returns to the present.
TEST(ChromeInApp, TimelineStepsBackAndReturnsToThePresent) {
  OpenScore o("chrome_timeline_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.frames(4);
  ASSERT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
  o.stroke(0.3f);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the second mark at a later moment
  o.stroke(0.6f);
  auto strokes = [&] { return sidecar::from_doc(*o.app->annotations->doc).strokes; };
  ASSERT_EQ(strokes().size(), 2u);
  auto shown = [&] {
    std::size_t n = 0;
    const tools::AccessContext access = app::access_of(*o.app);
    for (const auto& [id, s] : strokes()) n += tools::shows_markup(access, id, s.author);
    return n;
  };
  EXPECT_EQ(shown(), 2u);

  o.h.tap_key(sh::Key::T, ctrl(true));
  o.frames(3);
  ASSERT_TRUE(o.app->chrome->timeline_open);
  ASSERT_TRUE(o.rect("timeline_bar"));
  EXPECT_FALSE(o.app->chrome->timeline_past) << "it opens at the present";

  o.click("timeline_back");
  EXPECT_TRUE(o.app->chrome->timeline_past);
  EXPECT_EQ(shown(), 1u) << "the later mark is hidden";
  EXPECT_TRUE(o.rect("timeline_banner"));
  EXPECT_FALSE(o.rect("tool_rail")) << "the rail gives way while the past is shown";
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::None) << "the pen is put away";
  o.h.tap_key(sh::Key::Z, ctrl());
  o.frames(3);
  EXPECT_EQ(strokes().size(), 2u) << "no undo while the past is shown";

  o.click("timeline_back");
  EXPECT_EQ(shown(), 0u) << "before the first mark";
  o.click("timeline_present");
  EXPECT_FALSE(o.app->chrome->timeline_past);
  EXPECT_EQ(shown(), 2u);
  EXPECT_FALSE(o.rect("timeline_banner"));
  EXPECT_TRUE(o.rect("tool_rail"));
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen) << "the pen comes back";

  o.h.tap_key(sh::Key::T, ctrl(true));
  o.frames(3);
  EXPECT_FALSE(o.app->chrome->timeline_open);
  EXPECT_FALSE(o.rect("timeline_bar"));
}

// Outside a room a participant toast is dropped at once.
TEST(ChromeInApp, ParticipantToastOnlyInARoom) {
  OpenScore o("chrome_participant_");
  o.frames(2);
  o.app->chrome->participant = ParticipantToast{"Ana joined the stand", std::nullopt, 0};
  o.frames(1);
  EXPECT_FALSE(o.app->chrome->participant);
  EXPECT_FALSE(o.rect("participant_toast"));
}

// With the Bar Fixer in hand, the rail's undo and redo keys and the undo chord walk the fixer's
// history and leave the document's marks alone; with another tool they step the document.
TEST(ChromeInApp, UndoWithTheBarFixerWalksItsHistory) {
  OpenScore o("chrome_fixer_walk_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.frames(4);
  o.stroke(0.3f);
  auto strokes = [&] { return sidecar::from_doc(*o.app->annotations->doc).strokes.size(); };
  ASSERT_EQ(strokes(), 1u);
  o.app->chrome->current_tool = tools::ToolType::BarFixer;
  o.frames(3);
  corrections::Session& session = o.app->modals->bar_fixer->session;
  shared::score_patch::ScorePatch a, b;
  a.patch_id = "a";
  b.patch_id = "b";
  session.try_fix(a);
  session.try_fix(b);
  o.click("undo");
  EXPECT_EQ(session.in_force.size(), 1u);
  o.h.tap_key(sh::Key::Z, ctrl());
  o.frames(3);
  EXPECT_TRUE(session.in_force.empty());
  o.click("redo");
  EXPECT_EQ(session.in_force.size(), 1u);
  EXPECT_EQ(strokes(), 1u) << "the document's history was not stepped";

  o.app->chrome->current_tool = tools::ToolType::Pen;
  o.frames(2);
  o.click("undo");
  EXPECT_EQ(strokes(), 0u);
}

// A reading of the open score with four bars on its first page, as the reading worker leaves it.
void give_reading(app::PdfViewerApp& app, std::size_t bars) {
  namespace nt = score_reader::notation;
  nt::PageNotation page;
  page.size_pts = {612, 792};
  page.staves.push_back(nt::Staff{100, 140, 0, 500, 0, std::nullopt});
  for (std::size_t i = 0; i < bars; ++i) {
    nt::Measure m;
    m.x0 = 100.0f * static_cast<float>(i);
    m.x1 = m.x0 + 100;
    m.music = nt::Ok{};
    page.measures.push_back(std::move(m));
  }
  app.modals->reading.pages = std::make_shared<const document_actions::mx::Pages>(document_actions::mx::Pages{page});
  app.modals->reading.of = app.documents->generation;
}

// Bar following: the View menu's switch shows the count-in island while the score has bars; its
// steppers keep the start bar to the score's bars and the tempo to 30..240 (saved); the count-in
// cannot start without a listening microphone; the switch turned off hides the island.
TEST(ChromeInApp, CountInIslandInBarFollowing) {
  OpenScore o("chrome_count_in_");
  o.frames(3);
  auto row = [&] {
    ViewRow r;
    r.action = ViewAction::HighlightBar;
    r.row.enabled = true;
    o.app->menus->picked_view = r;
    o.frames(2);
  };
  row();
  EXPECT_FALSE(o.rect("count_in")) << "no reading yet";
  EXPECT_EQ(app::menus::view_context(*o.app, false).reading, ReadingState::NotYet);
  give_reading(*o.app, 4);
  o.frames(2);
  EXPECT_EQ(app::menus::view_context(*o.app, false).reading, ReadingState::Readable);
  ASSERT_TRUE(o.rect("count_in"));
  const Rect board{{0, options_bar::kStripHeight}, {800, 600}};
  EXPECT_NEAR(o.rect("count_in")->max.x, board.max.x - 12, 0.5f);
  EXPECT_NEAR(o.rect("count_in")->min.y, board.min.y + 12, 0.5f);

  const StandReading stand = stand_reading(*o.app);
  EXPECT_EQ(stand.bars, 4u);
  EXPECT_EQ(stand.first_on_stand.value_or(0), 1u);

  auto press = [&](const char* name, int times) {
    for (int i = 0; i < times; ++i) o.click(name);
  };
  press("count_in:bar+", 6);
  EXPECT_EQ(o.app->chrome->count_in_bar.value_or(0), 4u) << "no further than the last bar";
  press("count_in:bar-", 5);
  EXPECT_EQ(o.app->chrome->count_in_bar.value_or(0), 1u);
  o.app->history->config.acoustic_turn.count_in_bpm = 236;
  press("count_in:bpm+", 3);
  EXPECT_EQ(o.app->history->config.acoustic_turn.count_in_bpm, 240);
  o.app->history->config.acoustic_turn.count_in_bpm = 33;
  press("count_in:bpm-", 2);
  EXPECT_EQ(o.app->history->config.acoustic_turn.count_in_bpm, 30);
  o.click("count_in:start");
  EXPECT_FALSE(o.app->chrome->count_in) << "without the microphone the count-in stays off";

  row();
  EXPECT_FALSE(o.app->chrome->highlight_bar);
  EXPECT_FALSE(o.rect("count_in"));
}

// The preferences window's Auto Page Turn page: the hands-free switch (not saved) brings the
// hands-free pill and makes Ctrl+Shift+A pause and resume; the acoustic switch shows the sound
// check, whose Start meters the microphone and speaks of its level; Escape closes the window.
TEST(ChromeInApp, PreferencesSwitchHandsFreeAndCallTheSoundCheck) {
  audio::ScopedFakeHost fake;
  OpenScore o("chrome_preferences_");
  o.frames(3);
  o.app->board->deferred_calls.emplace_back("open_preferences");
  o.frames(2);
  ASSERT_TRUE(app::preferences::is_open(*o.app));
  PreferencesWindowState& w = o.app->chrome->preferences;
  EXPECT_FALSE(o.rect("hands_free_pill"));
  o.h.click({w.hands_free_switch.center().x, w.hands_free_switch.center().y});
  o.frames(3);
  EXPECT_TRUE(o.app->bars->toolbox.strip.hands_free_enabled);
  EXPECT_TRUE(o.rect("hands_free_pill"));
  o.h.tap_key(sh::Key::A, ctrl(true));
  o.frames(2);
  EXPECT_TRUE(o.app->bars->toolbox.hands_free.paused());
  ASSERT_TRUE(o.app->bars->toolbox.hands_free.notice());
  EXPECT_EQ(o.app->bars->toolbox.hands_free.notice()->text, "\u23F8 Auto-Scroll Paused");

  EXPECT_FALSE(o.rect("sound_check:Start")) << "no sound check while listening is off";
  o.h.click({w.acoustic_switch.center().x, w.acoustic_switch.center().y});
  o.frames(3);
  EXPECT_TRUE(o.app->history->config.acoustic_turn.config.enabled);
  o.click("sound_check:Piano");
  EXPECT_EQ(o.app->history->config.hidden_bar_instrument,
            (shared::score_audio::InstrumentChoice{
                shared::score_audio::choice::Fixed{shared::score_audio::PlaybackInstrument::Piano}}));
  // Without a microphone Start says so and the check stays closed.
  o.click("sound_check:Start");
  EXPECT_EQ(o.app->chrome->toast.message.value_or(""), std::string(kNoMicrophone));
  EXPECT_FALSE(o.app->chrome->page_turn->sound_check());
  EXPECT_TRUE(o.rect("sound_check:Start"));

  fake.host.input = audio::FakeDeviceSpec{};
  fake.host.input->config = audio::StreamConfig{48000, 1, audio::SampleFormat::F32};
  o.click("sound_check:Start");
  ASSERT_TRUE(o.app->chrome->page_turn->sound_check());
  EXPECT_EQ(o.app->chrome->page_turn->sound_check()->verdict, "Nothing heard yet. Play a note.");
  EXPECT_TRUE(o.rect("sound_check:Stop"));
  // A steady tone of amplitude 0.1 (about -23 dB) is a fine level.
  std::vector<float> tone(4800);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.1f * std::sqrt(2.0f) * std::sin(0.0575f * float(i));
  fake.host.last().feed(tone);
  o.frames(1);
  EXPECT_EQ(o.app->chrome->page_turn->sound_check()->verdict, "Play a few notes, then a passage from your score.");
  o.click("sound_check:Stop");
  EXPECT_FALSE(o.app->chrome->page_turn->sound_check());

  o.h.tap_key(sh::Key::Escape);
  o.frames(2);
  EXPECT_FALSE(app::preferences::is_open(*o.app));
}

// The board's scroll dims the islands that follow it, and the dim lifts once it rests.
TEST(ChromeInApp, ScrollingTheBoardDimsItsIslands) {
  OpenScore o("chrome_scroll_dim_");
  ASSERT_TRUE(o.wait_for_pages());
  // The opened score first goes to its current page, which moves the board too; the test starts
  // once that motion's dim has lifted.
  for (int i = 0; i < 3; ++i) {
    o.frames(3);
    o.h.advance(std::chrono::milliseconds(400));
  }
  o.frames(2);
  EXPECT_FLOAT_EQ(scroll_dim_or_one(o.app->chrome->dim), 1.0f);
  const float top = o.app->board->drawn.page_rects[0].min.y;
  o.h.move_pointer(o.on_page(0.5f, 0.5f));
  for (int i = 0; i < 12; ++i) {
    o.h.scroll({0, -2});
    o.frames(1);
  }
  ASSERT_LT(o.app->board->drawn.page_rects[0].min.y, top) << "the board scrolled";
  EXPECT_FLOAT_EQ(scroll_dim_or_one(o.app->chrome->dim), 0.5f);
  o.h.advance(std::chrono::milliseconds(400));
  o.frames(2);
  o.h.advance(std::chrono::milliseconds(400));
  o.frames(2);
  EXPECT_FLOAT_EQ(scroll_dim_or_one(o.app->chrome->dim), 1.0f);
}

// Escape with the room-share window open closes only that window; the next one puts the tool
// away.
TEST(ChromeInApp, EscapeClosesTheShareWindowFirst) {
  OpenScore o("chrome_escape_");
  o.frames(3);
  o.h.tap_key(sh::Key::P);
  o.frames(2);
  ASSERT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
  app::room_share::trigger_share_room(*o.app);
  ASSERT_TRUE(o.app->rooms->share->open);
  o.h.tap_key(sh::Key::Escape);
  o.frames(2);
  EXPECT_FALSE(o.app->rooms->share->open);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen) << "the tool stays";
  o.h.tap_key(sh::Key::Escape);
  o.frames(2);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::None);
}

// Collaboration ▸ Send Rehearsal Recap opens the recap dialog of the room the user hosts.
TEST(ChromeInApp, SendRecapOpensTheRoomsRecap) {
  OpenScore o("chrome_recap_");
  o.frames(2);
  o.app->mode = app::mode::Room{"QRT-221", std::string("Studio"), true};
  MenuRow r;
  r.action = MenuAction::SendRecap;
  o.app->menus->picked = r;
  o.frames(2);
  ASSERT_TRUE(o.app->rooms->students);
  ASSERT_TRUE(o.app->rooms->students->recap);
  EXPECT_EQ(o.app->rooms->students->recap->room_code, "QRT-221");
}

// The room's list of participants: a change of who is there gives the participant toast and the
// room key's join pulse, which runs 1.8 s and then leaves the plain dot; a list that changes
// nobody, or only the user, says nothing.
TEST(ChromeInApp, ParticipantsNoticeStartsTheRoomKeysPulse) {
  OpenScore o("chrome_room_pulse_");
  o.app->history->config.username = "Me";
  o.frames(2);
  o.app->mode = app::mode::Room{"QRT-221", std::string("Studio"), false};
  EXPECT_TRUE(room_participants(*o.app, {"Me", "Ana"}, 0.0));
  ASSERT_TRUE(o.app->chrome->participant);
  EXPECT_EQ(o.app->chrome->participant->title, "Connected to Studio");
  o.frames(1);
  EXPECT_TRUE(o.rect("room_key"));
  EXPECT_TRUE(o.app->chrome->room_pulse_start) << "the pulse runs";
  EXPECT_FALSE(room_participants(*o.app, {"Ana", " me "}, 0.0)) << "nobody came or went";
  EXPECT_TRUE(room_participants(*o.app, {"Ana", "Me", "Ben"}, 0.0));
  EXPECT_EQ(o.app->chrome->participant->title, "Ben joined the stand");
  o.h.advance(std::chrono::milliseconds(2000));
  o.frames(1);
  EXPECT_FALSE(o.app->chrome->room_pulse_start) << "over after 1.8 s";
  o.click("room_info");
  ASSERT_TRUE(o.app->rooms->share);
  EXPECT_TRUE(o.app->rooms->share->open) << "the room key opens the room's window";
  EXPECT_TRUE(o.app->rooms->share->live);
  o.click("room_info");
  EXPECT_FALSE(o.app->rooms->share->open) << "and closes it";
  EXPECT_TRUE(room_participants(*o.app, {"Ana", "Me"}, 2.0));
  EXPECT_EQ(o.app->chrome->participant->title, "Ben left the stand");
  o.app->mode = app::mode::LocalDocument{};
  o.frames(1);
  EXPECT_FALSE(o.app->chrome->room_pulse_start);
  EXPECT_TRUE(o.app->chrome->roster.members.empty()) << "a room entered later starts afresh";
}

// The live dot: plain, then swollen with a fading ring while the pulse runs.
TEST(ChromeGui, RoomKeyDotPulses) {
  const Color32 green = theme::rgb(0x3D, 0x78, 0x28);
  const theme::Shapes plain = room_dot_shapes({10, 10}, std::nullopt, green);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_FLOAT_EQ(std::get<theme::CircleShape>(plain[0]).radius, 3.5f);
  const theme::Shapes half = room_dot_shapes({10, 10}, 0.9, green);
  ASSERT_EQ(half.size(), 2u);
  EXPECT_FLOAT_EQ(std::get<theme::CircleShape>(half[0]).radius, 4.0f);
  const auto ring = std::get<theme::CircleShape>(half[1]);
  EXPECT_FLOAT_EQ(ring.radius, 8.0f);
  EXPECT_FLOAT_EQ(ring.stroke.width, 1.5f);
  EXPECT_EQ(ring.stroke.color.a, 90);
  EXPECT_EQ(room_dot_shapes({10, 10}, 1.8, green).size(), 1u) << "ended";
}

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
