#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/audio/app_audio.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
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
  h.click({item->center().x, item->center().y});
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  EXPECT_EQ(app.chrome->current_tool, tools::ToolType::None);  // the tool out before comes back
}

}  // namespace
}  // namespace client::chrome
