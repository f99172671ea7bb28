// The board's frame laid out: the page column and its clearance, the zoom and its re-render, the
// loader's failure, the part view, the crop and quarter turns, the pedal, crash reports and the
// order of the frame's steps.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/src/app/board.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_state.hpp"
#include "client/src/canvas/overlays/viewport_share.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/pdf/loader.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/frame_board_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

// Stores a score map of three pages, each with one system from 0.1 down to `bottom` holding the
// given bands, in the open document, as a map the analysis would have written.
bool store_score_map(PdfViewerApp& app, double bottom, const std::string& bands) {
  std::string pages;
  for (int p = 0; p < 3; ++p)
    pages += fmt::format(R"({}{{"index":{},"systems":[{{"bounds":{{"left":0,"top":0.1,"right":1,"bottom":{}}},)"
                         R"("markings":[],"bands":[{}]}}]}})",
                         p ? "," : "", p, bottom, bands);
  const std::string map = R"({"version":1,"page_count":3,"instruments":[],"pages":[)" + pages + "]}";
  auto root = sidecar::score_map::root(*app.annotations->doc);
  auto txn = app.annotations->doc->transact_mut();
  if (!txn) return false;
  root.insert(*txn, "map", platform::crdt::Value(map));
  return true;
}

namespace fs = std::filesystem;
namespace sh = platform::shell;
using frame_testing::all_pages_arrived;
using frame_testing::drag_in_frames;
using frame_testing::on_page;
using frame_testing::run_until_pages;
using history::testing::spit;
using history::testing::TempDir;
using namespace std::chrono_literals;
using frame_testing::BoardFrameTest;
using frame_testing::shared_harness;

// The floating bars keep the first page clear of the board's top: 68 points for the tool settings
// alone, 102 with the tip bar open too, whose 68 stay when the tool settings are hidden; showing
// or hiding them later scrolls the content by as much, so the pages in view stay where they are
// (scrolled to the very top the page can only move up).
TEST_F(BoardFrameTest, TheFirstPageKeepsClearOfTheToolSettingsAndPagesStayStillWhenTheyToggle) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(app->history->config.show_tool_settings);
  auto first_top = [&] { return app->board->drawn.page_rects.at(0).min.y - app->board->canvas.viewport->min.y; };
  const struct {
    bool tip_bar;
    float shown, hidden;
  } cases[] = {{false, 68, 0}, {true, 102, 68}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tip_bar);
    app->history->config.show_tip_bar = c.tip_bar;
    app->history->config.show_tool_settings = true;
    // Scrolled up as far as it goes (a go-to-page aligns the page itself with the board's top).
    app->board->canvas.pending_scroll = -10;
    for (int i = 0; i < 3; ++i) h.run_frame(*app);
    const float kept = first_top();
    app->history->config.show_tool_settings = false;
    for (int i = 0; i < 2; ++i) h.run_frame(*app);
    EXPECT_NEAR(kept - first_top(), c.shown - c.hidden, 0.5f);
  }
  app->history->config.show_tip_bar = false;
  // Further down the page in view keeps its place on screen both ways, and the chrome does not
  // take the shift under it for a scroll (its islands stay undimmed).
  app->document->zoom_factor = 2.0f;
  app->board->canvas.scroll_request = 1;
  for (int i = 0; i < 6; ++i) h.run_frame(*app);
  h.advance(1s);
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  ASSERT_FLOAT_EQ(chrome::scroll_dim_or_one(app->chrome->dim), 1.0f) << "at rest after the go-to-page";
  const float at = app->board->drawn.page_rects.at(1).min.y;
  for (const bool show : {true, false}) {
    app->history->config.show_tool_settings = show;
    for (int i = 0; i < 2; ++i) h.run_frame(*app);
    EXPECT_NEAR(app->board->drawn.page_rects.at(1).min.y, at, 0.5f) << show;
    EXPECT_FLOAT_EQ(chrome::scroll_dim_or_one(app->chrome->dim), 1.0f) << show;
  }
  app->document->zoom_factor = 1.0f;
  app->history->config.show_tool_settings = true;
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
}

TEST_F(BoardFrameTest, CtrlEqualsZoomsAndRendersAgainOnceTheZoomRests) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const std::size_t uploads_before = store(*app).uploads.size();
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  h.tap_key(sh::Key::Equals, ctrl);
  h.run_frames_until_idle(*app, 4);
  EXPECT_FLOAT_EQ(app->document->zoom_factor, 1.2f);
  EXPECT_EQ(app->board->pages.channel, nullptr) << "no re-render before the zoom rests";
  h.advance(600ms);
  h.run_frame(*app);
  ASSERT_NE(app->board->pages.channel, nullptr);
  EXPECT_EQ(app->board->pages.kind, pdf::LoadKind::ZoomRerender);
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_EQ(app->board->pages.page_count(), 3u) << "the re-render keeps the page list";
  EXPECT_EQ(app->board->pages.textures[0].width, 720u);
  EXPECT_EQ(store(*app).uploads.size(), uploads_before + 3) << "images only, no new placeholders";
  h.run_frame(*app);
  EXPECT_FLOAT_EQ(app->board->drawn.page_rects[0].width(), 360.0f);
  EXPECT_TRUE(app->document->pdf_bytes.has_value());
}

TEST_F(BoardFrameTest, CtrlWheelZoomsAndAPlainWheelDoesNot) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  h.scroll({0, 0.05f}, ctrl);
  h.run_frame(*app);
  EXPECT_FLOAT_EQ(app->document->zoom_factor, 1.0f) << "too small a turn";
  h.scroll({0, -3}, ctrl);
  h.run_frame(*app);
  EXPECT_FLOAT_EQ(app->document->zoom_factor, 0.9f);
  h.scroll({0, -3});
  h.run_frame(*app);
  EXPECT_FLOAT_EQ(app->document->zoom_factor, 0.9f);
}

TEST_F(BoardFrameTest, ABrokenFirstLoadDropsTheBytesWithAReport) {
  spit(score(), "%PDF-1.4\nnot a document\n");
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(app->document->pdf_bytes.has_value());
  for (int i = 0; i < 300 && app->board->pages.channel; ++i) {
    h.run_frame(*app);
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_FALSE(app->document->pdf_bytes.has_value());
  ASSERT_EQ(app->board->crash_reports.size(), 1u);
  EXPECT_EQ(app->board->crash_reports[0].rfind("PDF Load Error: ", 0), 0u);
  ASSERT_FALSE(app->board->toasts.empty());
  EXPECT_EQ(app->board->toasts.back().rfind("Failed to load PDF: ", 0), 0u);
}

TEST(BoardFrameOrder, StepsRunInTheFrameOrder) {
  const std::vector<std::string> names = frame_step_names();
  const std::vector<std::string> board_steps = {
      "crop and rotation", "frame prologue", "shortcuts",      "zoom",
      "page loader",       "canvas",         "frame epilogue", "end of frame"};
  std::size_t at = 0;
  for (const std::string& want : board_steps) {
    auto it = std::find(names.begin() + static_cast<std::ptrdiff_t>(at), names.end(), want);
    ASSERT_NE(it, names.end()) << want << " is missing or out of order";
    at = static_cast<std::size_t>(it - names.begin()) + 1;
  }
  // The woodwork and the glyph set stay last, after everything is drawn.
  EXPECT_EQ(names.back(), "full glyph set");
}

// With a part chosen from the score map the board shows that part's bands alone, one under the
// other at the page width, each page's rectangle the union of its bands; a go-to-page request is
// taken once; with no part chosen the pages come back.
TEST_F(BoardFrameTest, ThePartViewShowsTheChosenPartsBandsOneUnderTheOther) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(store_score_map(*app, 0.5, R"({"instrument_id":1,"top":0.1,"bottom":0.3},{"instrument_id":2,"top":0.3,"bottom":0.5})"));
  app->ticks->score_map.parts = {2};
  h.run_frame(*app);
  h.run_frame(*app);
  const auto& bands = app->board->drawn.bands;
  ASSERT_EQ(bands.size(), 3u);
  const float width = 300 * app->document->zoom_factor;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bands[i].page, i);
    EXPECT_FLOAT_EQ(bands[i].band.width(), width);
    // The crop keeps its proportions: 0.2 of a page 400 high and 300 wide.
    EXPECT_NEAR(bands[i].band.height(), width * 0.2f * 400 / 300, 0.01f);
    if (i > 0) {
      EXPECT_FLOAT_EQ(bands[i].band.min.y, bands[i - 1].band.max.y);
    }
    EXPECT_EQ(app->board->drawn.page_rects.at(i), bands[i].slot);
    // The page's normalised points land where the band shows them: its top edge at 0.3.
    EXPECT_NEAR(bands[i].full_page.min.y + 0.3f * bands[i].full_page.height(), bands[i].band.min.y, 0.01f);
  }
  app->board->canvas.scroll_request = 2;
  h.run_frame(*app);
  EXPECT_FALSE(app->board->canvas.scroll_request) << "the request is taken at once";
  app->ticks->score_map.parts.clear();
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_TRUE(app->board->drawn.bands.empty());
  EXPECT_FLOAT_EQ(app->board->drawn.page_rects.at(0).height(), 400 * app->document->zoom_factor);
}

// In the part view the presenter's framing brings the band that shows its point to the middle of
// the board: the point is turned from the displayed page to the page, and its page's band nearest
// to it is followed.
TEST_F(BoardFrameTest, InThePartViewThePresentersFramingCentresTheBandOfItsPoint) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(store_score_map(*app, 0.9,
                              R"({"instrument_id":1,"top":0.1,"bottom":0.3},{"instrument_id":2,"top":0.3,"bottom":0.5},)"
                              R"({"instrument_id":1,"top":0.5,"bottom":0.7},{"instrument_id":2,"top":0.7,"bottom":0.9})"));
  // Part 2 has two bands a page, at 0.3–0.5 and 0.7–0.9; at zoom 3 the strip is far taller than
  // the board.
  app->ticks->score_map.parts = {2};
  app->document->zoom_factor = 3.0f;
  // A presenter's framing is known in a room only.
  const AppMode before = app->mode;
  app->mode = mode::Room{"PARTS01", std::nullopt, false};
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_EQ(app->board->drawn.bands.size(), 6u);
  namespace vs = canvas::overlays::viewport_share;
  auto& room = overlays::state(*app).room_view;
  const struct {
    std::uint64_t page;
    float y;  // on the displayed page
    std::size_t band;
  } cases[] = {{1, 0.55f, 2} /* between the two: the nearer */, {1, 0.8f, 3}, {1, 0.35f, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.band);
    room.presenter_viewport = vs::PendingFraming{c.page, {0.5f, c.y}, std::nullopt};
    for (int i = 0; i < 3; ++i) h.run_frame(*app);
    EXPECT_FALSE(room.presenter_viewport) << "the framing is taken";
    const theme::Rect band = app->board->drawn.bands.at(c.band).band;
    const theme::Rect visible = *app->board->canvas.viewport;
    EXPECT_NEAR(band.center().y, visible.center().y, 1.0f);
    EXPECT_EQ(app->board->canvas.current_page, c.page);
  }
  EXPECT_FLOAT_EQ(app->document->zoom_factor, 3.0f) << "no span given: the zoom stays";
  app->mode = before;
  app->ticks->score_map.parts.clear();
  h.run_frame(*app);
}

TEST_F(BoardFrameTest, TheCropTurnsThePagesForTheFrameOnlyAndBothWaysOutRestoreIt) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  sidecar::write_document_crop(*app->annotations->doc, canvas::DocumentCrop{0, 0, 1, 1, 90});
  app->board->turn = canvas::Rotation{3};  // whatever it held before the frame
  int seen_turn = -1;
  app->board->account_screens_take_window = [&](const PdfViewerApp& a) {
    seen_turn = a.board->turn.quarter_turns;
    return false;
  };
  h.run_frame(*app);
  EXPECT_EQ(seen_turn, 1) << "90 degrees is one quarter turn while the frame runs";
  EXPECT_EQ(app->board->turn.quarter_turns, 3);
  EXPECT_EQ(app->board->crop.rotation_degrees, 90);
  // Turned a quarter, the 300 × 400 page shows 400 wide.
  EXPECT_FLOAT_EQ(app->board->drawn.page_rects.at(0).width(), 400.0f);
  // And its image turns with it: turned clockwise, the page's bottom-left corner shows at the
  // top-left of its place on the board, its top-left corner at the top-right.
  {
    ImGui::SetCurrentContext(h.imgui());
    const ImGuiWindow* board = ImGui::FindWindowByName("##board");
    ASSERT_NE(board, nullptr);
    const theme::Rect r = app->board->drawn.page_rects.at(0);
    const auto uv_at = [&](float x, float y) -> std::optional<ImVec2> {
      for (const ImDrawVert& v : board->DrawList->VtxBuffer)
        if (v.pos.x == x && v.pos.y == y) return v.uv;
      return std::nullopt;
    };
    const auto top_left = uv_at(r.min.x, r.min.y), top_right = uv_at(r.max.x, r.min.y);
    ASSERT_TRUE(top_left && top_right);
    EXPECT_EQ(top_left->x, 0.0f);
    EXPECT_EQ(top_left->y, 1.0f);
    EXPECT_EQ(top_right->x, 0.0f);
    EXPECT_EQ(top_right->y, 0.0f);
  }

  // The account screens took the window: the board draws nothing, and the turn is put back.
  app->board->drawn = {};
  app->board->account_screens_take_window = [&](const PdfViewerApp& a) {
    seen_turn = a.board->turn.quarter_turns;
    return true;
  };
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  h.tap_key(sh::Key::Equals, ctrl);
  h.run_frame(*app);
  EXPECT_EQ(seen_turn, 1);
  EXPECT_EQ(app->board->turn.quarter_turns, 3);
  EXPECT_TRUE(app->board->drawn.page_rects.empty());
  EXPECT_FLOAT_EQ(app->document->zoom_factor, 1.0f) << "no zoom while the board is not shown";
}

TEST_F(BoardFrameTest, PedalActionsTurnAndScrollTheBoard) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  // A recording fake of the pedal's key reading: it hands out the actions queued by the test.
  std::vector<pedal::PedalAction> queued;
  int calls = 0;
  app->board->pedal_frame = [&](std::vector<sh::KeyEvent>&, bool blocked, std::uint64_t) {
    ++calls;
    EXPECT_FALSE(blocked);
    return std::exchange(queued, {});
  };
  h.run_frame(*app);
  const float top0 = app->board->drawn.page_rects.at(0).min.y;
  const float visible = app->board->canvas.viewport->height();
  queued = {pedal::PedalAction::NextHalfPage};
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_NEAR(app->board->drawn.page_rects.at(0).min.y, top0 - visible / 2, 1.0f) << "half the board's height";
  ASSERT_TRUE(app->board->pedal_flash.has_value());
  EXPECT_TRUE(app->board->pedal_flash->forward);

  queued = {pedal::PedalAction::LastPage};
  h.run_frames_until_idle(*app, 12);
  EXPECT_EQ(app->board->canvas.current_page, 2u);
  EXPECT_GT(calls, 3);
  h.advance(700ms);
  h.run_frame(*app);
  EXPECT_FALSE(app->board->pedal_flash.has_value()) << "the flash is gone after 600 ms";
}

TEST(CrashReports, PathsBecomeFileNamesAndTheHomeFolderGoes) {
  const char* old_home = std::getenv("HOME");
  const std::string saved = old_home ? old_home : "";
  ::setenv("HOME", "/home/ada", 1);
  BoardState b;
  report_crash(b, "PDF Load Error: cannot open /home/ada/Scores/Étude op. 10.pdf in /tmp/x/render.c");
  report_crash(b, "Worker died at ada's desk");
  ::setenv("HOME", saved.c_str(), 1);
  ASSERT_EQ(b.crash_reports.size(), 2u);
  EXPECT_EQ(b.crash_reports[0], "PDF Load Error: cannot open Étude op. 10.pdf in render.c");
  EXPECT_EQ(b.crash_reports[0].find("/home/ada"), std::string::npos);
  EXPECT_EQ(b.crash_reports[1], "Worker died at ada's desk") << "text without paths stays as it is";
}

TEST_F(BoardFrameTest, ZoomKeysStayWithinTheLimits) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  struct Case {
    float from;
    sh::Key key;
    float to;
  };
  for (const Case c : {Case{4.5f, sh::Key::Equals, 5.0f}, Case{0.3f, sh::Key::Minus, 0.25f},
                       Case{2.0f, sh::Key::Num0, 1.0f}, Case{1.0f, sh::Key::Minus, 0.8f}}) {
    app->document->zoom_factor = c.from;
    h.tap_key(c.key, ctrl);
    h.run_frames_until_idle(*app, 4);
    EXPECT_FLOAT_EQ(app->document->zoom_factor, c.to) << c.from << " with " << sh::key_name(c.key);
  }
}

}  // namespace
}  // namespace client::app
