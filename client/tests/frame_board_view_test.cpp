// The board's frame laid out: the page column and its clearance, the zoom and its re-render, the
// loader's failure, the crop and quarter turns, the pedal, crash reports and the
// order of the frame's steps, the placeholder before the first pages and the keys that scroll; and
// the board's steps over their own records, without the application.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <cmath>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <thread>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/app/app.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_inputs.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/documents/documents.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/hands_free/hands_free.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/canvas/overlays/arrival_toast.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/pdf/loader.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/canvas/board_draw.hpp"
#include "client/src/canvas/page_body.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "platform/src/crdt/doc.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/canvas/view_frame/view_turn.hpp"
#include "client/src/ui/rails.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/app_room_support.hpp"
#include "client/tests/frame_board_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/pdf_builder.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
using frame_testing::run_until_pages;
using history::testing::spit;
using namespace std::chrono_literals;
using frame_testing::BoardFrameTest;
using frame_testing::shared_harness;

// The score's pages in, then a room with no presenter: the user's own page view is shown.
bool pages_in_a_room(sh::Harness& h, PdfViewerApp& app) {
  if (!run_until_pages(h, app)) return false;
  app.mode = mode::Room{"ROOM42", std::nullopt, false};
  h.run_frames_until_idle(app, 4);
  return true;
}

// The score's three pages in and the board settled.
bool pages_settled(sh::Harness& h, PdfViewerApp& app) {
  if (!run_until_pages(h, app)) return false;
  h.run_frames_until_idle(app, 12);
  return app.board->pages.page_count() == 3;
}

// A blank score of 40 pages opened at a remembered 100 % (the zoom the frame's wait for a far
// page was measured at), its pages in and the board settled.
bool long_score_settled(sh::Harness& h, PdfViewerApp& app, const std::filesystem::path& score) {
  frame_testing::write_blank_score(score, 40);
  history::track_item_with_name(*app.history, score.string(), history::ItemType::LocalPdf, 1.0f, std::nullopt,
                                std::nullopt);
  if (!app.open_file_path(score.string()) || !run_until_pages(h, app)) return false;
  h.run_frames_until_idle(app, 12);
  return true;
}

// A presenter's framing waiting to be scrolled to, of a page not laid out (it asks for no scroll
// of its own, and the overlays drop it once they have looked at it).
void a_framing_waits(PdfViewerApp& app) {
  overlays::state(app).room_view.presenter_viewport =
      canvas::overlays::viewport_share::PendingFraming{99, {0.5f, 0.5f}, std::nullopt};
}

// A presenter's framing of the score's first page, still waiting when the board decides its
// layout (the page body scrolls to it only once the pages are laid out).
void a_framing_of_the_first_page_waits(PdfViewerApp& app) {
  overlays::state(app).room_view.presenter_viewport =
      canvas::overlays::viewport_share::PendingFraming{0, {0.5f, 0.5f}, std::nullopt};
}

// A score opens with its first page below the floating bars, in the first frame its pages are laid
// out and after: the board's first frame has no clearance of its own before to keep the pages still
// against (counting it as 0 would scroll the first page up under the bars at every opening).
TEST_F(BoardFrameTest, AScoreOpensWithItsFirstPageBelowTheBars) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(app->history->config.show_tool_settings);
  test_support::eventually([&] {
    h.run_frame(*app);
    return !app->board->drawn.page_rects.empty();
  });
  ASSERT_FALSE(app->board->drawn.page_rects.empty());
  const auto first_top = [&] {
    return app->board->drawn.page_rects.at(0).min.y - app->board->canvas.viewport->min.y;
  };
  const std::optional<float> clearance = canvas::last_top_clearance(h.imgui());
  ASSERT_TRUE(clearance.has_value());
  ASSERT_GE(*clearance, 68.0f);
  EXPECT_NEAR(first_top(), *clearance, 0.5f) << "the first frame with pages";
  h.run_frames_until_idle(*app, 8);
  EXPECT_NEAR(first_top(), *clearance, 0.5f) << "once settled";
}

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
    app->rails->tip_bar_shown = c.tip_bar;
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
  app->rails->tip_bar_shown = false;
  // Further down the page in view keeps its place on screen both ways, and the chrome does not
  // take the shift under it for a scroll (its islands stay undimmed).
  app->document->zoom_factor = 2.0f;
  client::app::scroll_to_page(*app->board, 1);
  for (int i = 0; i < 6; ++i) h.run_frame(*app);
  h.advance(1s);
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  ASSERT_FLOAT_EQ(ui::chrome::scroll_dim_or_one(ImGui::GetCurrentContext()), 1.0f) << "at rest after the go-to-page";
  const float at = app->board->drawn.page_rects.at(1).min.y;
  for (const bool show : {true, false}) {
    app->history->config.show_tool_settings = show;
    for (int i = 0; i < 2; ++i) h.run_frame(*app);
    EXPECT_NEAR(app->board->drawn.page_rects.at(1).min.y, at, 0.5f) << show;
    EXPECT_FLOAT_EQ(ui::chrome::scroll_dim_or_one(ImGui::GetCurrentContext()), 1.0f) << show;
  }
  app->document->zoom_factor = 1.0f;
  app->history->config.show_tool_settings = true;
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
}

// A clearance that moves by half a point or less shifts nothing and is not kept: the one the
// pages were last shifted for stays, so creeping steps add up to a shift once they pass it.
TEST_F(BoardFrameTest, TheKeptClearanceChangesOnlyWithAShift) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(pages_settled(h, *app));
  const std::optional<float> settled = canvas::last_top_clearance(h.imgui());
  ASSERT_TRUE(settled.has_value());
  const struct {
    float clearance;
    bool shifts;
    float kept;
  } steps[] = {{*settled + 0.4f, false, *settled}, {*settled + 0.8f, true, *settled + 0.8f},
               {*settled + 0.5f, false, *settled + 0.8f}, {*settled, true, *settled}};
  float kept = *settled;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.clearance - *settled);
    canvas::BoardScroll scroll{100, 10000, 500, false};
    EXPECT_EQ(canvas::settle_top_clearance(h.imgui(), s.clearance, scroll), s.shifts);
    EXPECT_EQ(scroll.moved, s.shifts);
    EXPECT_NEAR(scroll.offset, s.shifts ? 100 + (s.clearance - kept) : 100, 1e-3f);
    EXPECT_FLOAT_EQ(canvas::last_top_clearance(h.imgui()).value_or(-1), s.kept);
    kept = s.kept;
  }
}

// Only a change of the layout shown keeps the current page in view by asking the board for it;
// a change of zoom asks for no page.
TEST_F(BoardFrameTest, OnlyAChangeOfTheLayoutShownAsksTheBoardForTheCurrentPage) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 4);
  const struct {
    const char* change;
    std::function<void()> make;
    std::uint64_t asks;
  } rows[] = {
      {"zoomed in", [&] { app->document->zoom_factor *= 1.5f; }, 0},
      {"zoomed out", [&] { app->document->zoom_factor /= 1.5f; }, 0},
      {"spreads", [&] { app->toggle_page_view_mode(); }, 1},
      {"one page again", [&] { app->toggle_page_view_mode(); }, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.change);
    const std::uint64_t asked = app->board->page_scrolls_asked;
    row.make();
    h.run_frame(*app);
    EXPECT_EQ(app->board->page_scrolls_asked - asked, row.asks);
    h.run_frames_until_idle(*app, 6);
  }
}

// A comment the activity page opened the score at: once its page is laid out it becomes the
// current page and its pin stands in the middle of the view, once.
TEST_F(BoardFrameTest, ARevealedCommentStandsInTheMiddleOfTheView) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const std::uint16_t last = static_cast<std::uint16_t>(app->board->pages.page_count() - 1);
  app->document->zoom_factor = 2.0f;
  h.run_frames_until_idle(*app, 4);
  app->start->reveal_comment = std::pair<std::uint16_t, std::array<float, 2>>{last, {0.7f, 0.3f}};
  h.run_frame(*app);
  EXPECT_TRUE(app->board->drawn.revealed);
  EXPECT_FALSE(app->start->reveal_comment);
  h.run_frame(*app);
  const theme::Rect page = app->board->drawn.page_rects.at(last);
  const theme::Rect visible = *app->board->canvas.viewport;
  EXPECT_NEAR(page.min.y + 0.3f * page.height(), visible.center().y, 1.0f);
  EXPECT_EQ(app->board->canvas.current_page, last);
  EXPECT_FALSE(app->board->drawn.revealed) << "centred once";
}

// The pages are drawn again once the zoom rests: from the document's bytes, or, when none are
// held in memory, from its file.
TEST_F(BoardFrameTest, CtrlEqualsZoomsAndRendersAgainOnceTheZoomRests) {
  for (const bool bytes_held : {true, false}) {
    SCOPED_TRACE(bytes_held ? "the bytes held" : "no bytes held: read from the file");
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    ASSERT_TRUE(app->document->path);
    if (!bytes_held) app->document->pdf_bytes.reset();
    const std::size_t uploads_before = store(*app).uploads.size();
    const float scale_before = app->board->pages.scale;
    sh::Modifiers ctrl;
    ctrl.ctrl = true;
    ctrl.command = true;
    h.tap_key(sh::Key::Equals, ctrl);
    h.run_frames_until_idle(*app, 4);
    const float zoomed = 1.2f * frame_testing::kOpenedZoom;
    EXPECT_FLOAT_EQ(app->document->zoom_factor, zoomed);
    EXPECT_EQ(app->board->pages.channel, nullptr) << "no re-render before the zoom rests";
    EXPECT_FLOAT_EQ(app->board->pages.scale, scale_before);
    h.advance(600ms);
    h.run_frame(*app);
    // Once it rests the re-render starts at the new scale; a busy machine may take a frame or two
    // more to start it, and its loader may have drawn all three pages before the next frame looks
    // (the job is then over, its channel gone), so the job is known by its scale.
    for (int i = 0; i < 10 && app->board->pages.scale == scale_before; ++i) {
      h.advance(100ms);
      h.run_frame(*app);
    }
    EXPECT_FLOAT_EQ(app->board->pages.scale, 1.2f * scale_before);
    EXPECT_EQ(app->board->pages.kind, pdf::LoadKind::ZoomRerender);
    ASSERT_TRUE(run_until_pages(h, *app));
    EXPECT_EQ(app->board->pages.page_count(), 3u) << "the re-render keeps the page list";
    EXPECT_EQ(app->board->pages.textures[0].width, 470u) << "drawn for the screen, pixel for pixel";
    EXPECT_EQ(store(*app).uploads.size(), uploads_before + 3) << "images only, no new placeholders";
    h.run_frame(*app);
    EXPECT_FLOAT_EQ(app->board->drawn.page_rects[0].width(), 300.0f * zoomed);
    EXPECT_EQ(app->document->pdf_bytes.has_value(), bytes_held) << "the re-render holds no bytes of its own";
  }
}

// A zoom that rests when no bytes are held and the file is gone cannot draw the pages again: the
// images still coming at the old zoom are let go (the earlier receiver is dropped), the pages keep
// theirs, and nothing reports a failed or dead renderer.
TEST_F(BoardFrameTest, AZoomWhoseFileIsGoneLetsTheOldImagesGoAndReportsNothing) {
  sh::Harness& h = shared_harness();
  const std::filesystem::path copy = docs / "gone.pdf";
  std::filesystem::copy_file(score(), copy);
  PdfViewerApp* app = start(h, {copy.string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 6);
  app->document->pdf_bytes.reset();
  ASSERT_TRUE(std::filesystem::remove(copy));
  // A job at the old zoom still on its way.
  auto [tx, rx] = pdf::make_load_channel();
  app->board->pages.channel = std::make_unique<pdf::LoadReceiver>(std::move(rx));
  const std::size_t toasts_before = frame_testing::toasts(*app).size();
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  h.tap_key(sh::Key::Equals, ctrl);
  h.run_frames_until_idle(*app, 4);
  EXPECT_NE(app->board->pages.channel, nullptr) << "kept until the zoom rests";
  h.advance(600ms);
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_EQ(app->board->pages.channel, nullptr);
  EXPECT_FALSE(tx.connected()) << "the job at the old zoom has nobody to send to";
  EXPECT_EQ(app->board->pages.page_count(), 3u);
  EXPECT_EQ(frame_testing::toasts(*app).size(), toasts_before);
}

// A zoom key or Control with the wheel at a limit still counts as a zoom: the zoom stays at the
// limit and the pages are rendered again once it rests, as after any other zoom; so does Control
// and "0" at 1 (the reset records its instant and tells the room like every zoom).
TEST_F(BoardFrameTest, AZoomAtALimitIsStillAZoomChange) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  struct Case {
    const char* what;
    float at;
    std::function<void()> input;
    bool rerenders;
  };
  const Case cases[] = {
      {"Ctrl and = at 5", 5.0f, [&] { h.tap_key(sh::Key::Equals, ctrl); }, true},
      {"Ctrl and - at 0.25", 0.25f, [&] { h.tap_key(sh::Key::Minus, ctrl); }, true},
      {"Ctrl and the wheel up at 5", 5.0f, [&] { h.scroll({0, 3}, ctrl); }, true},
      {"Ctrl and the wheel down at 0.25", 0.25f, [&] { h.scroll({0, -3}, ctrl); }, true},
      {"Ctrl and 0 at 1", 1.0f, [&] { h.tap_key(sh::Key::Num0, ctrl); }, true},
  };
  for (const Case& c : cases) {
    app->document->zoom_factor = c.at;
    // Whatever the last case started has rested and run.
    h.advance(600ms);
    h.run_frames_until_idle(*app, 4);
    ASSERT_TRUE(run_until_pages(h, *app));
    ASSERT_FALSE(app->board->pages.zoom_timers.due().has_value());
    // Each load the board starts is told afresh which pages it wants.
    const pdf::PageWants* job = app->board->pages.wants.get();
    c.input();
    h.run_frames_until_idle(*app, 4);
    EXPECT_FLOAT_EQ(app->document->zoom_factor, c.at) << c.what;
    EXPECT_EQ(app->board->pages.zoom_timers.due().has_value(), c.rerenders) << c.what << ": the change stamped";
    EXPECT_EQ(app->board->pages.wants.get(), job) << c.what << ": nothing before the zoom rests";
    h.advance(600ms);
    h.run_frame(*app);
    EXPECT_EQ(app->board->pages.wants.get() != job, c.rerenders) << c.what << ": rendered again";
    if (c.rerenders) {
      EXPECT_EQ(app->board->pages.kind, pdf::LoadKind::ZoomRerender) << c.what;
    }
  }
}

TEST_F(BoardFrameTest, CtrlWheelZoomsAndAPlainWheelDoesNot) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  h.scroll({0, 0.05f}, ctrl);
  h.run_frame(*app);
  EXPECT_FLOAT_EQ(app->document->zoom_factor, frame_testing::kOpenedZoom) << "too small a turn";
  h.scroll({0, -3}, ctrl);
  h.run_frame(*app);
  EXPECT_FLOAT_EQ(app->document->zoom_factor, 0.9f * frame_testing::kOpenedZoom);
  h.scroll({0, -3});
  h.run_frame(*app);
  EXPECT_FLOAT_EQ(app->document->zoom_factor, 0.9f * frame_testing::kOpenedZoom);
}

// Until the loader sends the first page the board shows "Opening score…" under a spinner in
// place of the pages; the pages take its place once they arrive.
TEST_F(BoardFrameTest, ThePlaceholderStandsInUntilTheFirstPagesArrive) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  // Nothing the loader sends is taken while its channel is held here.
  std::unique_ptr<pdf::LoadReceiver> held = std::move(app->board->pages.channel);
  ASSERT_NE(held, nullptr);
  const std::optional<theme::Vec2> before = ui::chrome::board_motion(h.imgui()).last_position;
  const sh::FrameResult first = h.run_frame(*app);
  EXPECT_TRUE(app->board->drawn.placeholder);
  EXPECT_TRUE(app->board->drawn.page_rects.empty());
  // The placeholder's frame stops before the board's position: the chrome is given none (not the
  // visible area's corner, from which the first page would then seem to move).
  ASSERT_TRUE(app->board->canvas.viewport.has_value());
  const std::optional<theme::Vec2> noted = ui::chrome::board_motion(h.imgui()).last_position;
  EXPECT_EQ(noted.has_value(), before.has_value());
  if (noted && before) {
    EXPECT_FLOAT_EQ(noted->x, before->x);
    EXPECT_FLOAT_EQ(noted->y, before->y);
  }
  if (noted) {
    EXPECT_FALSE(noted->x == app->board->canvas.viewport->min.x && noted->y == app->board->canvas.viewport->min.y);
  }
  const auto vertices = frame_testing::board_vertices(h);
  ASSERT_TRUE(vertices.has_value());
  EXPECT_FALSE(vertices->empty()) << "the spinner and the label are drawn";
  EXPECT_TRUE(first.repaint_after.has_value()) << "the spinner keeps turning";
  app->board->pages.channel = std::move(held);
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_FALSE(app->board->drawn.placeholder);
  EXPECT_EQ(app->board->drawn.page_rects.size(), 3u);
  // With the pages laid out the board gives its position again: its visible corner less the first
  // page's corner.
  const std::optional<theme::Vec2> laid_out = ui::chrome::board_motion(h.imgui()).last_position;
  ASSERT_TRUE(laid_out.has_value());
  const theme::Vec2 want = app->board->canvas.viewport->min - app->board->drawn.page_rects.front().min;
  EXPECT_FLOAT_EQ(laid_out->x, want.x);
  EXPECT_FLOAT_EQ(laid_out->y, want.y);
}


// A room whose score has not arrived yet still has its board: the canvas colour fills what the
// chrome leaves, under the placeholder, not the window's dark clear colour. The start page has
// none (and no spinner asking for frames beneath it).
TEST_F(BoardFrameTest, ARoomWithoutItsScoreYetShowsThePlaceholderOnTheCanvasColour) {
  // A toolkit of its own, which has never had a board window.
  sh::Harness h;
  struct EndsFirst {
    std::unique_ptr<sh::App>& app;
    ~EndsFirst() { app.reset(); }
  } ends_first{holder};
  PdfViewerApp* app = start(h, {});
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  ASSERT_FALSE(app->document->pdf_bytes.has_value());
  EXPECT_FALSE(app->board->drawn.placeholder);
  EXPECT_FALSE(frame_testing::board_vertices(h).has_value()) << "no board under the start page";
  app->mode = mode::Room{"ROOM42", std::nullopt, false};
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_TRUE(app->board->drawn.placeholder);
  const auto vertices = frame_testing::board_vertices(h);
  ASSERT_TRUE(vertices.has_value()) << "the board's window is drawn";
  ASSERT_FALSE(vertices->empty());
  // The window's background is its first shape: the theme's inset colour (SonataGold #E8DFD0).
  EXPECT_EQ(vertices->front().col, IM_COL32(0xE8, 0xDF, 0xD0, 0xFF));
}
// How the board's window of the last frame copies a page: not at all, only where that builds no
// pixel program (a page the right way up, copied into the framebuffer as it is), or also from
// the nearest texel with no blend.
enum class PageCopy { None, WithoutProgram, Any };
PageCopy board_copies_a_page(sh::Harness& h) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(h.imgui());
  const ImGuiWindow* w = ImGui::FindWindowByName("##board");
  PageCopy copies = PageCopy::None;
  if (w)
    for (const ImDrawCmd& cmd : w->DrawList->CmdBuffer)
      if (cmd.UserCallback == canvas::page_copy_callback())
        copies = cmd.UserCallbackData == canvas::kPageCopyWithoutProgram ? PageCopy::WithoutProgram : PageCopy::Any;
  ImGui::SetCurrentContext(previous);
  return copies;
}

// The frame that first shows a page drawn copies it only where that takes no pixel program of
// its own (drawing it otherwise with the toolkit's state, whose program a software OpenGL builds
// for the chrome anyway); the frames after it may copy the page from the nearest texel too.
TEST_F(BoardFrameTest, TheFirstScreenCopiesItsPageWithoutAProgramAndTheFramesAfterInAnyWay) {
  // A harness of its own: the first screen is the first frame of a toolkit's context (the shared
  // one has run many).
  sh::Harness h;
  struct EndsFirst {
    std::unique_ptr<sh::App>& app;
    ~EndsFirst() { app.reset(); }
  } ends_first{holder};
  PdfViewerApp* app = start(h, {score().string()});
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  PageCopy first_screen = PageCopy::None;
  bool any_before = false;
  while (!app->first_screen_up && std::chrono::steady_clock::now() < deadline) {
    h.run_frame(*app);
    first_screen = board_copies_a_page(h);
    any_before = any_before || first_screen == PageCopy::Any;
    if (!app->first_screen_up) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(app->first_screen_up);
  ASSERT_FALSE(app->board->drawn.visible_pages.empty());
  EXPECT_FALSE(canvas::page_lacks_image(app->board->pages, app->board->drawn.visible_pages.front()))
      << "the first screen shows the page drawn";
  EXPECT_FALSE(any_before) << "no frame up to the first screen copies a page with a program of its own";
  EXPECT_EQ(first_screen, PageCopy::WithoutProgram) << "the first screen copies its page where no program is needed";
  h.run_frame(*app);
  EXPECT_EQ(board_copies_a_page(h), PageCopy::Any) << "the next frame copies the page it shows in any way";
}

// The arrows scroll the board by a line step and Page Up and Page Down by a page step, both
// taken from the board's height; a key held with a modifier does not scroll. The page keys are
// the page-turn pedal's while it is on (it is by default), so it is switched off here.
TEST_F(BoardFrameTest, ArrowAndPageKeysScrollTheBoard) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.pedal.enabled = false;
  const float height = app->board->canvas.viewport->height();
  const float line = canvas::line_step(height), page = canvas::page_step(height);
  auto top = [&] { return app->board->drawn.page_rects.at(0).min.y; };
  sh::Modifiers shift;
  shift.shift = true;
  const struct {
    const char* name;
    sh::Key key;
    sh::Modifiers mods;
    float moved;  // how far the pages go up
  } rows[] = {
      {"down arrow", sh::Key::ArrowDown, {}, line}, {"page down", sh::Key::PageDown, {}, page},
      {"shift down", sh::Key::ArrowDown, shift, 0}, {"up arrow", sh::Key::ArrowUp, {}, -line},
      {"page up", sh::Key::PageUp, {}, -page},
  };
  const float origin = top();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const float before = top();
    h.tap_key(row.key, row.mods);
    h.run_frames_until_idle(*app, 4);
    h.run_frame(*app);
    // Up goes no further than the top; the toolkit keeps the scroll offset in whole points.
    const float moved = row.moved < 0 ? -std::min(-row.moved, origin - before) : row.moved;
    EXPECT_NEAR(before - top(), moved, 1.0f);
  }
  // At the top already, Page Up has nowhere to go.
  const float at_top = top();
  h.tap_key(sh::Key::PageUp);
  h.run_frames_until_idle(*app, 4);
  h.run_frame(*app);
  EXPECT_NEAR(top(), at_top, 1.0f);
}

// The viewfinder's fade is fed the board's position every frame, alone or presenting: the visible
// corner less the first page's corner, which a key's scroll moves.
TEST_F(BoardFrameTest, TheViewfinderIsFedTheBoardsPositionEveryFrame) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(pages_settled(h, *app));
  app->history->config.pedal.enabled = false;
  const auto position = [&] {
    return app->board->canvas.viewport->min - app->board->drawn.page_rects.front().min;
  };
  const auto fed = [&] { return hands_free::of(*app).viewfinder().last_position; };
  h.run_frame(*app);
  ASSERT_TRUE(fed().has_value());
  EXPECT_FLOAT_EQ(fed()->first, position().x);
  EXPECT_FLOAT_EQ(fed()->second, position().y);
  const float before = position().y;
  h.tap_key(sh::Key::PageDown);
  h.run_frames_until_idle(*app, 4);
  h.run_frame(*app);
  ASSERT_GT(position().y, before + 1.0f);
  EXPECT_FLOAT_EQ(fed()->second, position().y);
}

// A change of the view mode keeps the current page in view by asking the board to scroll to it,
// unless a presenter's framing waits to be scrolled to when the board decides its layout: then the
// framing is where the board goes (here one of the first page, which the page body scrolls to).
TEST_F(BoardFrameTest, AViewModeChangeScrollsToTheCurrentPageUnlessAPresentersFramingWaits) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(pages_in_a_room(h, *app));
  board::BoardState& b = *app->board;
  const struct {
    const char* name;
    canvas::PageViewMode mode;
    bool framing_waits;
    bool scroll_asked;
    canvas::PageViewMode laid_out;
    bool scroll_pending = false;
  } rows[] = {
      {"two pages, a framing waiting", canvas::PageViewMode::TwoPage, true, false, canvas::PageViewMode::TwoPage},
      {"back to one page, a framing waiting", canvas::PageViewMode::Single, true, false, canvas::PageViewMode::Single},
      {"two pages", canvas::PageViewMode::TwoPage, false, true, canvas::PageViewMode::TwoPage},
      {"back to one page", canvas::PageViewMode::Single, false, true, canvas::PageViewMode::Single},
      // Book mode lays out the same page column as one page, and is still a change of mode.
      {"book", canvas::PageViewMode::Book, false, true, canvas::PageViewMode::Single},
      {"book again", canvas::PageViewMode::Book, false, false, canvas::PageViewMode::Single},
      {"one page from book", canvas::PageViewMode::Single, false, true, canvas::PageViewMode::Single},
      // A scroll to another page asked already gives way: the current page is kept in view.
      {"two pages, a scroll to another page already asked", canvas::PageViewMode::TwoPage, false, true,
       canvas::PageViewMode::TwoPage, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.scroll_pending) board::scroll_to_page(b, b.canvas.current_page + 1);
    const std::uint64_t asked = b.page_scrolls_asked;
    b.page_view.own_page_view_mode = row.mode;
    // The framing waits through the frames the change takes.
    for (int i = 0; i < 3; ++i) {
      if (row.framing_waits) a_framing_of_the_first_page_waits(*app);
      h.run_frame(*app);
    }
    EXPECT_EQ(b.view.mode, row.laid_out);
    EXPECT_EQ(b.page_scrolls_asked > asked, row.scroll_asked);
    overlays::state(*app).room_view.presenter_viewport.reset();
    h.run_frames_until_idle(*app, 4);
  }
}

// A follower zoomed in past the board's width takes the presenter's framing: the presenter's
// centre point of the page stands at the middle of the board both ways, not only up and down.

// The page view is decided as the board draws, after the frame's commands: the frame whose key
// (Ctrl+Alt+2) turns two pages on lays the pages out in spreads, and the one that turns it off
// lays them out in a column again, each with no frame of the old layout between.
TEST_F(BoardFrameTest, APageViewChosenInAFrameIsLaidOutInThatFrame) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(pages_settled(h, *app));
  board::BoardState& b = *app->board;
  b.page_view.own_page_view_mode = canvas::PageViewMode::Single;
  h.run_frames_until_idle(*app, 4);
  sh::Modifiers ctrl_alt;
  ctrl_alt.ctrl = true;
  ctrl_alt.command = true;
  ctrl_alt.alt = true;
  const struct {
    const char* name;
    canvas::PageViewMode laid_out;
    bool beside;  // page 1 stands beside page 0, on its row
  } rows[] = {{"to two pages", canvas::PageViewMode::TwoPage, true}, {"back to one", canvas::PageViewMode::Single, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    h.tap_key(sh::Key::Num2, ctrl_alt);
    h.run_frame(*app);
    EXPECT_EQ(b.view.mode, row.laid_out);
    ASSERT_EQ(b.drawn.page_rects.size(), 3u);
    const theme::Rect& first = b.drawn.page_rects[0];
    const theme::Rect& second = b.drawn.page_rects[1];
    EXPECT_EQ(second.min.y == first.min.y, row.beside);
    if (row.beside) {
      EXPECT_FLOAT_EQ(second.min.x - first.max.x, canvas::kSpreadGap);
    }
    h.run_frames_until_idle(*app, 6);
  }
}

// Two pages of one size side by side show as much of each: the left one, the earlier, is the
// current page, at every zoom (the right page stands 12 points and a page's width further across,
// and its corners round otherwise than the left's).
TEST_F(BoardFrameTest, OfASpreadOfEqualPagesTheLeftIsTheCurrentPageAtEveryZoom) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(pages_settled(h, *app));
  board::BoardState& b = *app->board;
  app->toggle_page_view_mode();
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(b.view.mode, canvas::PageViewMode::TwoPage);
  std::vector<float> right_taken;
  for (int step = 0; step <= 120; ++step) {
    const float zoom = 0.3f + 0.005f * static_cast<float>(step);
    app->document->zoom_factor = zoom;
    h.run_frames_until_idle(*app, 4);
    ASSERT_EQ(b.drawn.page_rects.size(), 3u);
    const theme::Rect& left = b.drawn.page_rects[0];
    const theme::Rect& right = b.drawn.page_rects[1];
    ASSERT_EQ(left.min.y, right.min.y);
    // The spread shows whole across: neither page is cut by the board's sides.
    ASSERT_GE(left.min.x, b.canvas.viewport->min.x);
    ASSERT_LE(right.max.x, b.canvas.viewport->max.x);
    if (b.canvas.current_page == 1) right_taken.push_back(zoom);
  }
  EXPECT_TRUE(right_taken.empty()) << "the right page became current at " << right_taken.size() << " zooms, first "
                                   << right_taken.front();
}

TEST_F(BoardFrameTest, AFollowerCentresThePresentersPointAcrossAndDown) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(pages_in_a_room(h, *app));
  app->document->zoom_factor = 5.0f;
  h.run_frames_until_idle(*app, 4);
  const theme::Rect before = app->board->drawn.page_rects.at(0);
  const theme::Rect visible = *app->board->canvas.viewport;
  // A point a fifth of the board's width right of where the board now stands, within reach.
  const float across = (visible.center().x + 0.2f * visible.width() - before.min.x) / before.width();
  ASSERT_LT(before.min.x + across * before.width() - visible.center().x, before.width() - visible.width())
      << "the page is wide enough to scroll the point to the middle";
  overlays::state(*app).room_view.presenter_viewport =
      canvas::overlays::viewport_share::PendingFraming{0, {across, 0.3f}, std::nullopt};
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_FALSE(overlays::state(*app).room_view.presenter_viewport) << "the framing was taken";
  const theme::Rect page = app->board->drawn.page_rects.at(0);
  const theme::Rect now = *app->board->canvas.viewport;
  ASSERT_NEAR(now.width(), visible.width(), 0.5f);
  EXPECT_NEAR(page.min.x + across * page.width(), now.center().x, 1.0f);
  EXPECT_NEAR(page.min.y + 0.3f * page.height(), now.center().y, 1.0f);
  app->document->zoom_factor = 1.0f;
  h.run_frames_until_idle(*app, 4);
}

// A reveal of a page and the presenter's framing of the same page wait in one frame: the reveal
// is centred first and the framing waits for the next frame, then is taken.
TEST_F(BoardFrameTest, APresentersFramingWaitsWhileARevealOfItsPageIsCentred) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(pages_in_a_room(h, *app));
  app->document->zoom_factor = 4.0f;
  h.run_frames_until_idle(*app, 4);
  board::BoardState& b = *app->board;
  b.canvas.reveal = {0, geometry::NormRect{0.6f, 0.6f, 0.7f, 0.7f}};
  overlays::state(*app).room_view.presenter_viewport =
      canvas::overlays::viewport_share::PendingFraming{0, {0.3f, 0.3f}, std::nullopt};
  h.run_frame(*app);
  EXPECT_FALSE(b.canvas.reveal) << "the reveal was centred";
  EXPECT_TRUE(overlays::state(*app).room_view.presenter_viewport) << "the framing waits for the next frame";
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_FALSE(overlays::state(*app).room_view.presenter_viewport) << "then it is taken";
  const theme::Rect page = b.drawn.page_rects.at(0);
  const theme::Rect now = *b.canvas.viewport;
  EXPECT_NEAR(page.min.y + 0.3f * page.height(), now.center().y, 1.0f) << "the board stands on the framing";
  app->document->zoom_factor = 1.0f;
  h.run_frames_until_idle(*app, 4);
}

// A presenter in two-page view whose board shows the right-hand page of the first spread most:
// the framing it sends names the spread's lead page, and its centre and span are taken on that
// page's rectangle, where a follower looks for them.
TEST_F(BoardFrameTest, InTwoPageViewThePresentersFramingIsTakenOnTheSpreadsLeadPage) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "teacher";
  room_testing::HostedRoom room(*app, "SPREAD");
  h.run_frame(*app);
  app->presence->participant_last_seen["pupil"] = h.now();
  {
    auto meta = app->annotations->doc->get_or_insert_map("room_metadata");
    auto txn = app->annotations->doc->transact_mut();
    meta.insert(*txn, "active_presenter_id", platform::crdt::Value(std::string("teacher")));
  }
  board::BoardState& b = *app->board;
  b.page_view.own_page_view_mode = canvas::PageViewMode::TwoPage;
  app->document->zoom_factor = 2.0f;
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(b.view.mode, canvas::PageViewMode::TwoPage);
  ASSERT_GE(b.drawn.page_rects.size(), 2u);
  // Across to the middle of the right-hand page.
  b.canvas.pending_scroll_x = b.drawn.page_rects[1].center().x - b.canvas.viewport->center().x;
  // The framing goes out within the frames of a pointer move's pace (51 ms).
  for (int i = 0; i < 6; ++i) h.run_frame(*app);
  ASSERT_EQ(b.drawn.best_visible, 1u) << "the right-hand page is the one shown most";
  std::optional<shared::room_messages::ViewportUpdate> last;
  while (auto m = room.rx.try_recv())
    if (const auto* u = std::get_if<shared::room_messages::ViewportUpdate>(&*m)) last = *u;
  ASSERT_TRUE(last);
  ASSERT_TRUE(last->viewport_page && last->viewport_center && last->viewport_span);
  EXPECT_EQ(*last->viewport_page, 0u);
  const theme::Rect lead = b.drawn.page_rects[0];
  const theme::Rect visible = *b.canvas.viewport;
  EXPECT_NEAR(last->viewport_center->x, (visible.center().x - lead.min.x) / lead.width(), 0.01f);
  EXPECT_GT(last->viewport_center->x, 1.0f) << "the board's centre lies right of the lead page";
  EXPECT_NEAR(last->viewport_span->x, visible.width() / lead.width(), 0.01f);
  app->document->zoom_factor = 1.0f;
  b.page_view.own_page_view_mode = canvas::PageViewMode::Single;
  h.run_frames_until_idle(*app, 6);
}

// While the score's pages have not arrived the board, under its placeholder, says nothing to the
// room; its first frame with the pages laid out tells the room where it stands.
TEST_F(BoardFrameTest, ABoardUnderItsPlaceholderSendsNoViewportUntilThePagesStand) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  // Nothing the loader sends is taken while its channel is held here.
  std::unique_ptr<pdf::LoadReceiver> held = std::move(app->board->pages.channel);
  ASSERT_NE(held, nullptr);
  app->history->config.username = "teacher";
  room_testing::HostedRoom room(*app, "WAITPG");
  auto viewports = [&room] {
    std::vector<shared::room_messages::ViewportUpdate> out;
    while (auto m = room.rx.try_recv())
      if (const auto* u = std::get_if<shared::room_messages::ViewportUpdate>(&*m)) out.push_back(*u);
    return out;
  };
  for (int i = 0; i < 4; ++i) h.run_frame(*app);
  ASSERT_TRUE(app->board->drawn.placeholder);
  EXPECT_TRUE(viewports().empty()) << "no page to report";
  app->board->pages.channel = std::move(held);
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  const auto sent = viewports();
  ASSERT_FALSE(sent.empty()) << "the pages stand: the room hears where";
  EXPECT_EQ(sent.front().room_code, "WAITPG");
  EXPECT_EQ(sent.front().page_index, 0u);
  EXPECT_TRUE(sent.front().viewport_span.has_value());
  EXPECT_TRUE(sent.front().client_screen_width.has_value());
}

// A presenter's framing with its span fits a follower's zoom and centres its point at that zoom
// in the frames it takes, without first turning the board to the top of its current page.
TEST_F(BoardFrameTest, AFollowersFitGoesStraightToThePresentersPoint) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(pages_in_a_room(h, *app));
  app->rooms->presenter.follow.following = true;
  h.run_frames_until_idle(*app, 4);
  const std::uint64_t asked = app->board->page_scrolls_asked;
  const float before = app->document->zoom_factor;
  overlays::state(*app).room_view.presenter_viewport =
      canvas::overlays::viewport_share::PendingFraming{0, {0.7f, 0.4f}, theme::Vec2{0.6f, 0.6f}};
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_NE(app->document->zoom_factor, before) << "the zoom was fitted to the presenter's span";
  EXPECT_FALSE(overlays::state(*app).room_view.presenter_viewport) << "the framing was taken";
  EXPECT_EQ(app->board->page_scrolls_asked, asked) << "no turn to the current page on the way";
  const theme::Rect page = app->board->drawn.page_rects.at(0);
  const theme::Rect now = *app->board->canvas.viewport;
  EXPECT_NEAR(page.width() * 0.6f, now.width(), 1.0f) << "the presenter's share of the page's width on the board";
  EXPECT_NEAR(page.min.x + 0.7f * page.width(), now.center().x, 1.0f);
  app->rooms->presenter.follow.following = false;
  app->document->zoom_factor = 1.0f;
  h.run_frames_until_idle(*app, 4);
}

// The board's scroll bars show only while the pages are larger than the board: down while the
// column is taller than it, across while a page is wider.
TEST_F(BoardFrameTest, TheScrollBarsShowOnlyWhileThePagesOutgrowTheBoard) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const struct {
    const char* name;
    float zoom;
    bool across, down;
  } rows[] = {
      {"three pages at 100 %", 1.0f, false, true},
      {"zoomed out to a quarter", 0.25f, false, false},
      {"zoomed in to 400 %", 4.0f, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    app->document->zoom_factor = row.zoom;
    h.run_frames_until_idle(*app, 8);
    h.run_frame(*app);
    const theme::Rect visible = *app->board->canvas.viewport;
    const auto& pages = app->board->drawn.page_rects;
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.back().max.y > visible.max.y, row.down) << "the column against the board";
    EXPECT_EQ(pages.front().width() > visible.width(), row.across) << "a page against the board";
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(h.imgui());
    const ImGuiWindow* w = ImGui::FindWindowByName("##board");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ScrollbarY, row.down);
    EXPECT_EQ(w->ScrollbarX, row.across);
    ImGui::SetCurrentContext(previous);
  }
  app->document->zoom_factor = 1.0f;
}

// A score of blank pages 400 points high, of these widths.
void write_pages_of_widths(const std::filesystem::path& pdf, const std::vector<float>& widths) {
  std::string kids;
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  for (std::size_t i = 0; i < widths.size(); ++i) {
    kids += fmt::format("{} 0 R ", i + 3);
    objects.push_back(fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {} 400] >>", widths[i]));
  }
  objects[1] = fmt::format("<< /Type /Pages /Kids [ {}] /Count {} >>", kids, widths.size());
  const std::vector<std::uint8_t> bytes = test_pdf::build(objects);
  spit(pdf, std::string(bytes.begin(), bytes.end()));
}

// Every page, or spread row, of the column stands centred in the board's visible width whatever
// the widths of the others; one wider than the board starts at the content's left edge, where a
// scroll across reaches all of it.
TEST_F(BoardFrameTest, EachPageOrSpreadIsCentredInTheBoardAndOneWiderThanItStartsAtItsLeft) {
  enum class Stands { Centred, AtLeft };
  struct Item {
    std::size_t left, right;  // the item's first and last page; a lone page of a spread is its own right
    float width;              // the item's width at 100 %
    Stands stands;
  };
  const struct {
    const char* name;
    std::vector<float> widths;
    canvas::PageViewMode mode;
    std::vector<Item> items;
  } rows[] = {
      {"narrow pages only", {300, 200, 500}, canvas::PageViewMode::Single,
       {{0, 0, 300, Stands::Centred}, {1, 1, 200, Stands::Centred}, {2, 2, 500, Stands::Centred}}},
      {"a page wider than the board between narrow ones", {300, 2000, 300}, canvas::PageViewMode::Single,
       {{0, 0, 300, Stands::Centred}, {1, 1, 2000, Stands::AtLeft}, {2, 2, 300, Stands::Centred}}},
      {"a spread wider than the board after a narrow one", {300, 200, 1000, 300}, canvas::PageViewMode::TwoPage,
       {{0, 1, 512, Stands::Centred}, {2, 3, 1312, Stands::AtLeft}}},
      {"a lone wide page's row after a narrow spread", {250, 250, 900}, canvas::PageViewMode::TwoPage,
       {{0, 1, 512, Stands::Centred}, {2, 2, 1812, Stands::AtLeft}}},
      {"narrow spreads, the last page alone", {300, 300, 200}, canvas::PageViewMode::TwoPage,
       {{0, 1, 612, Stands::Centred}, {2, 2, 412, Stands::Centred}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    holder.reset();
    const std::filesystem::path pdf = docs / "widths.pdf";
    write_pages_of_widths(pdf, row.widths);
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h, {pdf.string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    app->board->page_view.own_page_view_mode = row.mode;
    app->document->zoom_factor = 1.0f;
    h.run_frames_until_idle(*app, 8);
    h.run_frame(*app);
    ASSERT_EQ(app->board->view.mode, row.mode);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(h.imgui());
    const ImGuiWindow* w = ImGui::FindWindowByName("##board");
    ASSERT_NE(w, nullptr);
    const float scroll_x = w->Scroll.x;
    ImGui::SetCurrentContext(previous);
    ASSERT_EQ(scroll_x, 0.0f) << "the board not scrolled across";
    const theme::Rect visible = *app->board->canvas.viewport;
    const auto& pages = app->board->drawn.page_rects;
    ASSERT_EQ(pages.size(), row.widths.size());
    for (const Item& item : row.items) {
      SCOPED_TRACE(fmt::format("the item of page {}", item.left + 1));
      const float left = pages[item.left].min.x;
      EXPECT_NEAR(pages[item.left].width(), row.widths[item.left], 0.5f);
      if (item.right != item.left) {
        EXPECT_NEAR(pages[item.right].max.x - left, item.width, 0.5f) << "the spread's two pages and its gap";
      }
      if (item.stands == Stands::Centred) {
        ASSERT_LT(item.width, visible.width());
        EXPECT_NEAR(left + item.width / 2, visible.center().x, 0.5f) << "centred in the board";
      } else {
        ASSERT_GT(item.width, visible.width());
        EXPECT_NEAR(left, visible.min.x, 0.5f) << "at the content's left edge";
      }
    }
  }
}

// A drag that starts on the board's background beside the pages scrolls the board with the
// pointer, down and across; one that starts on a page is the page's (its tool's), and leaves the
// board where it is.
TEST_F(BoardFrameTest, ADragOnTheBackgroundScrollsTheBoardAndOneOnAPageDoesNot) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 4);
  auto page = [&] { return app->board->drawn.page_rects.at(0); };
  auto drag = [&](theme::Vec2 from, theme::Vec2 by) {
    h.move_pointer({from.x, from.y});
    h.run_frame(*app);
    h.press();
    h.run_frame(*app);
    for (int i = 1; i <= 4; ++i) {
      h.move_pointer({from.x + by.x * float(i) / 4, from.y + by.y * float(i) / 4});
      h.run_frame(*app);
    }
    h.release();
    h.run_frames_until_idle(*app, 4);
    h.run_frame(*app);
  };
  const theme::Rect visible = *app->board->canvas.viewport;
  ASSERT_LT(page().max.x + 40, visible.max.x) << "room beside the page";
  const theme::Rect before = page();
  const theme::Vec2 beside{(page().max.x + visible.max.x) / 2, visible.center().y};
  drag(beside, {0, -120});
  EXPECT_NEAR(before.min.y - page().min.y, 120, 1.0f) << "the pages follow the pointer up";
  EXPECT_NEAR(page().min.x, before.min.x, 0.5f);
  const theme::Rect dragged = page();
  drag(page().center(), {0, -120});
  EXPECT_NEAR(page().min.y, dragged.min.y, 0.5f) << "a drag on a page is not the board's";
  // Zoomed wider than the board, a drag that starts in the gap between two pages scrolls across.
  app->document->zoom_factor = 4.0f;
  client::app::scroll_to_page(*app->board, 1);
  h.run_frames_until_idle(*app, 8);
  h.run_frame(*app);
  const theme::Rect second = app->board->drawn.page_rects.at(1);
  const theme::Vec2 gap{app->board->canvas.viewport->center().x, app->board->drawn.page_rects.at(0).max.y + 1.5f};
  ASSERT_TRUE(app->board->canvas.viewport->contains(gap)) << "the gap above the second page is in view";
  drag(gap, {-80, 0});
  EXPECT_NEAR(second.min.x - app->board->drawn.page_rects.at(1).min.x, 80, 1.0f) << "the pages follow the pointer left";
  app->document->zoom_factor = 1.0f;
}

// In a room, the toast naming a mark added on a page out of view is drawn before the board: the
// frame whose press on its "Jump" lands already shows the mark's page brought to the top.
TEST_F(BoardFrameTest, AnArrivalToastsJumpShowsTheMarksPageInTheFrameOfTheClick) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->mode = mode::Room{"ROOM42", std::nullopt, false};
  h.run_frames_until_idle(*app, 4);
  canvas::overlays::ArrivalIntake intake;  // the mark's page is not on screen
  ASSERT_TRUE(canvas::overlays::ingest_markup_arrival(app->room->arrival_flash, intake, "ben", 1, "Text", 0.5f, 0.5f,
                                                      overlays::state(*app).arrival_now));
  h.run_frame(*app);
  h.run_frame(*app);
  const std::optional<theme::Rect> card = ui::chrome::rect_of(ImGui::GetCurrentContext(), "markup_arrival_toast");
  ASSERT_TRUE(card) << "the toast is shown";
  // Its "Jump" chip ends the island's row: a point just inside the card's padding at its middle.
  const sh::Vec2 at{card->max.x - ui::chrome::kIslandPadding - 8, card->center().y};
  const board::BoardState& b = *app->board;
  const auto line = [&] {
    return b.canvas.viewport->min.y + canvas::last_top_clearance(h.imgui()).value_or(0.0f);
  };
  ASSERT_GT(b.drawn.page_rects.at(1).min.y, line() + 100) << "the mark's page stands below the view";
  h.move_pointer(at);
  h.run_frame(*app);
  h.press();
  h.run_frame(*app);
  h.release();
  h.run_frame(*app);
  const float in_the_click = b.drawn.page_rects.at(1).min.y;
  h.run_frames_until_idle(*app, 8);
  EXPECT_FALSE(b.canvas.scroll_request.has_value());
  EXPECT_NEAR(b.drawn.page_rects.at(1).min.y, line(), 1.0f) << "the board went to the mark's page";
  EXPECT_NEAR(in_the_click, b.drawn.page_rects.at(1).min.y, 1.0f) << "and was there in the frame of the click";
  app->mode = mode::LocalDocument{score()};
}

TEST_F(BoardFrameTest, ABrokenScoreNamedAtStartIsNotOpened) {
  spit(score(), "%PDF-1.4\nnot a document\n");
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  h.run_frames_until_idle(*app, 12);
  // Refused before any page is loaded: no bytes kept, no board of no pages, a sentence saying why.
  EXPECT_FALSE(app->document->pdf_bytes.has_value());
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  EXPECT_TRUE(app->board->crash_reports.empty());
  ASSERT_FALSE(app->board->toasts.empty());
  EXPECT_EQ(app->board->toasts.back(), "The file is damaged or incomplete: none of its pages can be shown.");
}

TEST(BoardFrameOrder, StepsRunInTheFrameOrder) {
  const std::vector<std::string> names = frame_step_names();
  const std::vector<std::string> board_steps = {
      "crop and rotation", "frame prologue", "commands",       "zoom",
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

// Every step of `schedule` writes its name into `ran` as it runs; returns the steps as they were,
// to be put back.
std::vector<client::frame::Step> record_steps(client::frame::Schedule& schedule, std::vector<std::string>& ran) {
  const std::vector<client::frame::Step> steps = schedule.steps;
  for (std::size_t i = 0; i < steps.size(); ++i)
    schedule.steps[i] = [&ran, name = schedule.names[i], step = steps[i]](platform::shell::Frame& f) {
      ran.push_back(name);
      step(f);
    };
  return steps;
}

// The board frame is the application's `board_ui`: run on its own through the test entry `ui`, it
// runs each step from the document's crop and turn to the end of the frame once, in order, and
// none of the window's steps before it or after it; the frame update runs the whole list once,
// the board frame among it.
TEST_F(BoardFrameTest, TheBoardFrameIsTheApplicationsBoardUiAndTheUpdateRunsItOnce) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  client::frame::Schedule& schedule = app->frame_schedule;
  std::vector<std::string> ran;
  const std::vector<client::frame::Step> steps = record_steps(schedule, ran);
  h.run_ui([&](platform::shell::Frame& f) { app->ui(f); });
  const auto first = std::find(schedule.names.begin(), schedule.names.end(), "crop and rotation");
  const auto last = std::find(schedule.names.begin(), schedule.names.end(), "end of frame");
  ASSERT_NE(first, schedule.names.end());
  ASSERT_NE(last, schedule.names.end());
  EXPECT_EQ(ran, std::vector<std::string>(first, last + 1));
  EXPECT_FALSE(app->frame_ended_early);
  ran.clear();
  h.run_frame(*app);
  EXPECT_EQ(ran, schedule.names);
  schedule.steps = steps;
}

// On the start page the prologue draws the whole window and hands the board no frame context:
// the frame ends there. Only the ticks that go on with the board hidden run after it, in their
// order (the ruler's clicks, the metronome, hands-free, the listening turn), then the end of the
// frame and what follows the board; hands-free, seeing the board hidden, closes the preferences.
// A score opened from the page is drawn by the whole board frame.
TEST_F(BoardFrameTest, OnTheStartPageTheFrameEndsAfterThePrologueWithTheHiddenBoardsTicks) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  ASSERT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  h.run_frames_until_idle(*app, 4);
  client::frame::Schedule& schedule = app->frame_schedule;
  std::vector<std::string> ran;
  const std::vector<client::frame::Step> steps = record_steps(schedule, ran);
  app->ticks->preferences_open = true;
  h.run_frame(*app);
  const auto prologue = std::find(schedule.names.begin(), schedule.names.end(), "frame prologue");
  ASSERT_NE(prologue, schedule.names.end());
  std::vector<std::string> want(schedule.names.begin(), prologue + 1);
  for (const char* kept : {"ruler audio", "metronome", "hands-free", "ticks", "end of frame", "woodwork",
                           "test driver", "full glyph set"})
    want.emplace_back(kept);
  EXPECT_EQ(ran, want);
  EXPECT_TRUE(app->frame_ended_early);
  EXPECT_FALSE(app->board->frame.has_value());
  EXPECT_FALSE(app->ticks->preferences_open);

  ran.clear();
  ASSERT_TRUE(app->open_file_path(score()));
  h.run_frame(*app);
  EXPECT_FALSE(app->frame_ended_early);
  EXPECT_NE(std::find(ran.begin(), ran.end(), "canvas"), ran.end());
  EXPECT_EQ(ran, schedule.names);
  schedule.steps = steps;
}

TEST_F(BoardFrameTest, TheCropTurnsThePagesForTheFrameOnlyAndBothWaysOutRestoreIt) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  sidecar::write_document_crop(*app->annotations->doc, geometry::DocumentCrop{0, 0, 1, 1, 90});
  // Whatever the thread's view turn held before the frame (put back when the test ends).
  const ::client::canvas::view_frame::TurnScope before(geometry::Rotation{3});
  int seen_turn = -1;
  // The turn as the frame's steps see it, read just before the converting screen's step, which
  // runs in every frame.
  {
    client::frame::Schedule& schedule = app->frame_schedule;
    const auto at = std::find(schedule.names.begin(), schedule.names.end(), "converting screen");
    ASSERT_NE(at, schedule.names.end());
    const auto i = at - schedule.names.begin();
    schedule.names.insert(schedule.names.begin() + i, "turn probe");
    schedule.steps.insert(schedule.steps.begin() + i, [&](platform::shell::Frame&) {
      seen_turn = ::client::canvas::view_frame::turn().quarter_turns;
    });
    schedule.ends.insert(schedule.ends.begin() + i, nullptr);
    schedule.kept.insert(schedule.kept.begin() + i, false);
  }
  h.run_frame(*app);
  EXPECT_EQ(seen_turn, 1) << "90 degrees is one quarter turn while the frame runs";
  EXPECT_EQ(::client::canvas::view_frame::turn().quarter_turns, 3);
  EXPECT_EQ(app->board->crop.rotation_degrees, 90);
  // Turned a quarter, the 300 × 400 page shows 400 points wide at the opening zoom.
  EXPECT_FLOAT_EQ(app->board->drawn.page_rects.at(0).width(), 400.0f * frame_testing::kOpenedZoom);
  // And its image turns with it: turned clockwise, the page's bottom-left corner shows at the
  // top-left of its place on the board, its top-left corner at the top-right.
  {
    const std::optional<std::vector<frame_testing::DrawnVertex>> board = frame_testing::board_vertices(h);
    ASSERT_TRUE(board.has_value()) << "the board window is drawn";
    const theme::Rect r = app->board->drawn.page_rects.at(0);
    const auto uv_at = [&](float x, float y) -> std::optional<theme::Vec2> {
      // The page at the opening zoom lies between whole points; its image is put on the nearest
      // pixels.
      for (const frame_testing::DrawnVertex& v : *board)
        if (std::abs(v.pos.x - x) < 1.0f && std::abs(v.pos.y - y) < 1.0f) return v.uv;
      return std::nullopt;
    };
    const auto top_left = uv_at(r.min.x, r.min.y), top_right = uv_at(r.max.x, r.min.y);
    ASSERT_TRUE(top_left && top_right);
    EXPECT_EQ(top_left->x, 0.0f);
    EXPECT_EQ(top_left->y, 1.0f);
    EXPECT_EQ(top_right->x, 0.0f);
    EXPECT_EQ(top_right->y, 0.0f);
  }

  // A screen took the window (a picture being converted): the board draws nothing, and the turn
  // is put back.
  app->board->drawn = {};
  seen_turn = -1;
  app->documents->picture.converting = true;
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  h.tap_key(sh::Key::Equals, ctrl);
  h.run_frame(*app);
  EXPECT_EQ(seen_turn, 1);
  EXPECT_EQ(::client::canvas::view_frame::turn().quarter_turns, 3);
  EXPECT_TRUE(app->board->drawn.page_rects.empty());
  EXPECT_FLOAT_EQ(app->document->zoom_factor, frame_testing::kOpenedZoom) << "no zoom while the board is not shown";
  app->documents->picture.converting = false;
}

// A crop or rotation that changes asks for a scroll to the current page once the pages are laid
// out, unless a fit to a presenter's framing is still to be applied, also when a scroll is already
// asked.
TEST_F(BoardFrameTest, AChangedCropScrollsToTheCurrentPageOnlyOnceLaidOutAndNoFitWaits) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(pages_in_a_room(h, *app));
  board::BoardState& b = *app->board;
  const struct {
    const char* name;
    std::uint16_t rotation;
    bool framing_waits, laid_out, scroll_asked, scroll_pending = false;
  } rows[] = {
      {"turned, laid out", 90, false, true, true},
      {"turned back, a framing waiting", 0, true, true, false},
      {"turned, not laid out yet", 180, false, false, false},
      {"the same crop again", 180, false, true, false},
      {"turned back, laid out", 0, false, true, true},
      {"turned, a scroll to another page already asked", 90, false, true, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.framing_waits) a_framing_waits(*app);
    if (row.scroll_pending) board::scroll_to_page(b, b.canvas.current_page + 1);
    sidecar::write_document_crop(*app->annotations->doc, geometry::DocumentCrop{0, 0, 1, 1, row.rotation});
    if (!row.laid_out) b.drawn = {};
    const std::uint64_t asked = b.page_scrolls_asked;
    h.run_frame(*app);
    EXPECT_EQ(b.crop.rotation_degrees, row.rotation);
    EXPECT_EQ(b.page_scrolls_asked > asked, row.scroll_asked);
    overlays::state(*app).room_view.presenter_viewport.reset();
    h.run_frames_until_idle(*app, 4);
  }
}

TEST_F(BoardFrameTest, PedalActionsTurnAndScrollTheBoard) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  // The pedal's keys bound to a half page on and to the last page, read with the settings of the
  // moment.
  namespace pk = shared::pedal::key;
  app->history->config.pedal.key_bindings = {{pk::ArrowRight{}, canvas::pedal::PedalAction::NextHalfPage},
                                             {pk::ArrowLeft{}, canvas::pedal::PedalAction::LastPage}};
  h.run_frame(*app);
  const float top0 = app->board->drawn.page_rects.at(0).min.y;
  const float visible = app->board->canvas.viewport->height();
  h.key(sh::Key::ArrowRight, true);
  h.run_frame(*app);
  h.key(sh::Key::ArrowRight, false);
  h.run_frame(*app);
  EXPECT_NEAR(app->board->drawn.page_rects.at(0).min.y, top0 - visible / 2, 1.0f) << "half the board's height";
  ASSERT_TRUE(app->board->pedal_flash.has_value());
  EXPECT_TRUE(app->board->pedal_flash->forward);
  // While the flash shows, every frame asks for the next one at once, so that it fades.
  h.run_frames_until_idle(*app, 12);
  h.advance(100ms);
  EXPECT_TRUE(h.run_frame(*app).repaint_requested) << "the flash asks for the next frame";
  ASSERT_TRUE(app->board->pedal_flash.has_value());

  h.advance(600ms);  // past the pedal's debounce
  h.key(sh::Key::ArrowLeft, true);
  h.run_frame(*app);
  h.key(sh::Key::ArrowLeft, false);
  h.run_frames_until_idle(*app, 12);
  EXPECT_EQ(app->board->canvas.current_page, 2u);
  h.advance(700ms);
  h.run_frame(*app);
  EXPECT_FALSE(app->board->pedal_flash.has_value()) << "the flash is gone after 600 ms";
}

// The pedal's own key reading, end to end: Page Down turns the page once however long it is
// held, Shift with it leaves it to the board, and a learned letter turns forward.
TEST_F(BoardFrameTest, PedalKeysTurnThePageAndALearnedKeyJoinsThem) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 12);
  ASSERT_EQ(app->board->canvas.current_page, 0u);
  h.key(sh::Key::PageDown, true);
  h.run_frame(*app);
  EXPECT_EQ(app->board->canvas.current_page, 1u);
  ASSERT_TRUE(app->board->pedal_flash.has_value());
  EXPECT_EQ(app->board->pedal_flash->page, 1u);
  h.advance(600ms);
  sh::KeyEvent repeat;
  repeat.key = sh::Key::PageDown;
  repeat.pressed = true;
  repeat.repeat = true;
  h.push(repeat);
  h.key(sh::Key::PageDown, true, {.shift = true});
  h.run_frames_until_idle(*app, 12);
  EXPECT_EQ(app->board->canvas.current_page, 1u) << "a held key turns once; Shift leaves it to the board";
  EXPECT_TRUE(app->board->pedal_filter.held_keys.contains(shared::pedal::key::PageDown{}));
  h.focus(false);
  h.run_frame(*app);
  EXPECT_TRUE(app->board->pedal_filter.held_keys.empty()) << "losing the focus lets go of the keys";
  h.focus(true);
  h.key(sh::Key::PageDown, false);
  h.run_frames_until_idle(*app, 12);

  h.advance(600ms);
  app->board->learning_pedal = true;
  h.tap_key(sh::Key::Q);
  h.run_frame(*app);
  EXPECT_FALSE(app->board->learning_pedal);
  ASSERT_TRUE(app->board->learned_key.has_value());
  EXPECT_EQ(shared::pedal::label(*app->board->learned_key), "Key 'Q'");
  EXPECT_EQ(app->history->config.pedal.action_for(shared::pedal::key::Char{U'q'}),
            canvas::pedal::PedalAction::NextPage);
  h.advance(600ms);
  h.tap_key(sh::Key::Q);
  h.run_frames_until_idle(*app, 12);
  EXPECT_EQ(app->board->canvas.current_page, 2u);
}

// A page turned to is shown in the frame that asked for it, at its place below the bars. A page
// far away, whose image the board held none of, is shown in that frame too, as its white sheet:
// the frame does not wait for the loader, and the image is put in in a later frame, as it comes.
TEST_F(BoardFrameTest, APageTurnedToIsShownInTheFrameThatAskedForItAndAFarOneDrawnAsItsImageComes) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  ASSERT_TRUE(long_score_settled(h, *app, docs / "long.pdf"));
  BoardState& b = *app->board;
  ASSERT_EQ(b.canvas.current_page, 0u);
  ASSERT_FLOAT_EQ(app->document->zoom_factor, 1.0f);
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  const struct {
    const char* way;
    std::size_t to;
    // Whether the board held its image already; none: the loader may have drawn it by then.
    std::optional<bool> held;
    std::function<void()> act;
  } rows[] = {
      {"the next page key", 1, true, [&] { h.tap_key(sh::Key::ArrowRight, ctrl); }},
      {"a far page", 30, false, [&] { scroll_to_page(b, 30); }},
      {"the pedal's Page Down after it", 31, std::nullopt, [&] { h.tap_key(sh::Key::PageDown); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.way);
    if (row.held) {
      ASSERT_EQ(canvas::page_lacks_image(b.pages, row.to), !*row.held);
    }
    row.act();
    h.run_frame(*app);
    EXPECT_FALSE(b.canvas.scroll_request) << "the page stands where it was asked to in this frame";
    EXPECT_EQ(b.canvas.current_page, row.to);
    EXPECT_EQ(b.drawn.best_visible, row.to) << "the page the board shows most of";
    const auto& seen = b.drawn.visible_pages;
    EXPECT_NE(std::find(seen.begin(), seen.end(), row.to), seen.end());
    if (row.held) {
      EXPECT_EQ(canvas::page_lacks_image(b.pages, row.to), !*row.held)
          << "drawn if its image was held, else its white sheet in this frame";
    }
    // The loader draws on a thread of its own: on a loaded machine its image is waited for, up
    // to a limit of wall time, a frame at a time.
    for (const auto deadline = std::chrono::steady_clock::now() + 30s;
         canvas::page_lacks_image(b.pages, row.to) && std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(10ms);
      h.run_frame(*app);
    }
    EXPECT_FALSE(canvas::page_lacks_image(b.pages, row.to)) << "the page is drawn once its image comes";
    EXPECT_EQ(b.drawn.best_visible, row.to) << "and stays where it was shown";
    // The pedal takes two turns at least its debounce apart.
    h.advance(700ms);
    h.run_frames_until_idle(*app, 12);
  }
}

// A page turned to that has its image is shown in the frame of the key, and the drawing of the
// neighbours the turn brings near the view waits until that frame is drawn: held through the
// frame, let go by the next, and the neighbours then drawn.
TEST_F(BoardFrameTest, APageTurnedToWithItsImageHoldsTheNeighboursDrawingUntilItsFrameIsDrawn) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  ASSERT_TRUE(long_score_settled(h, *app, docs / "long.pdf"));
  BoardState& b = *app->board;
  ASSERT_TRUE(b.pages.wants);
  ASSERT_EQ(b.canvas.current_page, 0u);
  ASSERT_FALSE(b.pages.wants->held_back());
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  for (const std::size_t to : {1u, 2u, 3u}) {
    SCOPED_TRACE(to);
    ASSERT_FALSE(canvas::page_lacks_image(b.pages, to)) << "the page turned to has its image already";
    h.tap_key(sh::Key::ArrowRight, ctrl);
    h.run_frame(*app);
    EXPECT_EQ(b.drawn.best_visible, to) << "the page is shown in the frame of the key";
    EXPECT_TRUE(b.pages.wants->held_back()) << "the neighbours wait while the frame is drawn";
    h.run_frame(*app);
    EXPECT_FALSE(b.pages.wants->held_back()) << "the next frame lets them go";
    h.advance(700ms);
    h.run_frames_until_idle(*app, 12);
    // The loader draws on a thread of its own: on a loaded machine the neighbour is waited for,
    // up to a limit of wall time.
    for (const auto deadline = std::chrono::steady_clock::now() + 30s;
         canvas::page_lacks_image(b.pages, to + 2) && std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(10ms);
      h.run_frame(*app);
    }
    EXPECT_FALSE(canvas::page_lacks_image(b.pages, to + 2)) << "the neighbour two pages on is drawn";
  }
}

// A far page whose image the board lacks is shown as its white sheet in the frame of the jump,
// and its image comes in a later frame: the loader, having sent that image, draws no neighbour
// until the frame that shows the page drawn from it has been drawn (on one processor the
// neighbours' drawing would slow that frame), and the frame after lets it go on.
TEST_F(BoardFrameTest, AFarPageHoldsTheNeighboursDrawingUntilTheFrameThatShowsItsImageIsDrawn) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  ASSERT_TRUE(long_score_settled(h, *app, docs / "long.pdf"));
  BoardState& b = *app->board;
  ASSERT_TRUE(b.pages.wants);
  constexpr std::size_t kFar = 30;
  ASSERT_TRUE(canvas::page_lacks_image(b.pages, kFar)) << "the board holds no image of the far page";
  scroll_to_page(b, kFar);
  h.run_frame(*app);
  ASSERT_EQ(b.canvas.current_page, kFar);
  ASSERT_TRUE(canvas::page_lacks_image(b.pages, kFar)) << "the frame of the jump shows the white sheet";
  EXPECT_FALSE(b.pages.wants->held_back()) << "nothing holds the loader before it has sent the page";
  // The loader draws on a thread of its own; once it has sent the far page it is held.
  ASSERT_TRUE(test_support::eventually([&] { return b.pages.wants->held_back(); }));
  h.run_frame(*app);
  ASSERT_FALSE(canvas::page_lacks_image(b.pages, kFar)) << "this frame takes the page's image";
  EXPECT_TRUE(b.pages.wants->held_back()) << "the neighbours wait while the frame that shows it is drawn";
  h.run_frame(*app);
  EXPECT_FALSE(b.pages.wants->held_back()) << "the frame after lets them go";
  EXPECT_TRUE(test_support::eventually([&] {
    h.run_frame(*app);
    return !canvas::page_lacks_image(b.pages, kFar + 1);
  })) << "and the neighbours are drawn";
}

// A long score stepped through page by page keeps the images of the pages in view and of up to
// two pages either side of them, and no others: each page the view left gives its image back
// (keeping its white texture of one texel for its next image). Counted from the textures the
// store holds, so a texture left behind by a slot that forgot it shows too.
TEST_F(BoardFrameTest, SteppingThroughALongScoreKeepsTheImagesOfThePagesNearTheViewOnly) {
  sh::Harness& h = shared_harness();
  const std::filesystem::path long_score = docs / "long.pdf";
  frame_testing::write_blank_score(long_score, 40);
  PdfViewerApp* app = start(h, {});
  ASSERT_TRUE(app->open_file_path(long_score.string()));
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 12);
  BoardState& b = *app->board;
  ASSERT_EQ(b.pages.page_count(), 40u);
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  const canvas::RecordingTextureStore& textures = store(*app);
  for (const std::size_t stop : {std::size_t{20}, std::size_t{39}}) {
    SCOPED_TRACE(stop);
    while (b.canvas.current_page < stop) {
      h.tap_key(sh::Key::ArrowRight, ctrl);
      h.run_frame(*app);
    }
    h.run_frames_until_idle(*app, 12);
    for (int i = 0; i < 8; ++i) h.run_frame(*app);
    ASSERT_EQ(b.canvas.current_page, stop);
    const auto& seen = b.drawn.visible_pages;
    ASSERT_FALSE(seen.empty());
    const std::size_t lo = *std::min_element(seen.begin(), seen.end());
    const std::size_t hi = *std::max_element(seen.begin(), seen.end());
    std::set<std::size_t> near;
    for (std::size_t p = lo >= 2 ? lo - 2 : 0; p <= std::min<std::size_t>(hi + 2, 39); ++p) near.insert(p);
    // The loader draws on a thread of its own: on a loaded machine the pages near the view are
    // waited for, up to a limit of wall time.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    auto near_drawn = [&] {
      return std::all_of(near.begin(), near.end(), [&](std::size_t p) { return !b.pages.textures[p].placeholder; });
    };
    while (!near_drawn() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
      h.run_frame(*app);
    }
    // Every page texture alive, by handle, at the size it was last given.
    std::map<canvas::TextureHandle, std::pair<std::uint32_t, std::uint32_t>> alive;
    for (const auto& up : textures.uploads)
      if (up.name.rfind("pdf_page_", 0) == 0) alive[up.handle] = {up.width, up.height};
    for (const canvas::TextureHandle gone : textures.released) alive.erase(gone);
    std::set<std::size_t> drawn;
    std::size_t images = 0, one_texel = 0;
    for (const auto& [handle, size] : alive) (size == std::pair<std::uint32_t, std::uint32_t>{1, 1} ? one_texel : images)++;
    for (std::size_t p = 0; p < b.pages.page_count(); ++p) {
      const canvas::PageTexture& t = b.pages.textures[p];
      if (t.placeholder) continue;
      drawn.insert(p);
      ASSERT_TRUE(alive.contains(t.handle)) << "page " << p << " shows a texture the store let go";
      EXPECT_NE(alive.at(t.handle), (std::pair<std::uint32_t, std::uint32_t>{1, 1})) << p;
    }
    EXPECT_EQ(drawn, near) << "the pages in view " << lo << " to " << hi << " and two either side";
    EXPECT_EQ(images, near.size()) << "no page image is alive beyond those the board shows";
    EXPECT_EQ(one_texel, b.pages.page_count() - near.size()) << "every other page has its white texel";
  }
}

// The pages' sizes make every page a white texture of one texel of its own, named after the page,
// in page order, and a page whose image has not come is drawn from it; the page's image then
// takes its place.
TEST_F(BoardFrameTest, APageNotYetDrawnIsDrawnFromAWhiteTextureOfItsOwn) {
  sh::Harness& h = shared_harness();
  const std::filesystem::path score_path = docs / "twelve.pdf";
  frame_testing::write_blank_score(score_path, 12);
  PdfViewerApp* app = start(h, {});
  const canvas::RecordingTextureStore& textures = store(*app);
  const std::size_t before = textures.uploads.size();
  ASSERT_TRUE(app->open_file_path(score_path.string()));
  BoardState& b = *app->board;
  test_support::eventually([&] {
    h.run_frame(*app);
    return b.pages.page_count() != 0;
  });
  ASSERT_EQ(b.pages.page_count(), 12u);
  std::vector<canvas::RecordingTextureStore::Upload> made;
  for (std::size_t u = before; u < textures.uploads.size(); ++u)
    if (textures.uploads[u].name.ends_with("_ph")) made.push_back(textures.uploads[u]);
  ASSERT_EQ(made.size(), 12u);
  for (std::size_t p = 0; p < 12; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(made[p].name, fmt::format("pdf_page_{}_ph", p));
    EXPECT_EQ(made[p].width, 1u);
    EXPECT_EQ(made[p].height, 1u);
    EXPECT_NE(made[p].handle, 0u);
  }
  // Zoomed far out at once, the board shows pages it had no reason to draw yet: in that frame each
  // is one white quad of its own texture.
  h.run_frames_until_idle(*app, 12);
  app->document->zoom_factor = 0.25f;
  int white_pages_seen = 0;
  for (int i = 0; i < 400; ++i) {
    h.run_frame(*app);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(h.imgui());
    const ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    bool all_drawn = true;
    for (const std::size_t page : b.drawn.visible_pages) {
      const canvas::PageTexture& t = b.pages.textures.at(page);
      if (!t.placeholder) continue;
      all_drawn = false;
      ++white_pages_seen;
      EXPECT_EQ(t.handle, made[page].handle) << page;
      int quads = 0;
      for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList& list = *data->CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer)
          if (reinterpret_cast<std::uintptr_t>(cmd.TextureId) == t.handle && cmd.ElemCount == 6 &&
              list.VtxBuffer[list.IdxBuffer[cmd.IdxOffset] + cmd.VtxOffset].col == IM_COL32_WHITE)
            ++quads;
      }
      EXPECT_EQ(quads, 1) << "page " << page << " drawn white from its own texture";
    }
    ImGui::SetCurrentContext(previous);
    if (all_drawn && !b.drawn.visible_pages.empty()) break;
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_GT(white_pages_seen, 0) << "the pages in view were white for a frame at least";
  for (const std::size_t page : b.drawn.visible_pages) {
    EXPECT_FALSE(b.pages.textures.at(page).placeholder) << page;
    EXPECT_EQ(b.pages.textures.at(page).name, fmt::format("pdf_page_{}", page));
  }
}

// Every way a user turns the board to a page asks for it once, through the board's one road
// (scroll_to_page), and the board lands on that page with nothing left pending.
TEST_F(BoardFrameTest, EveryWayToAPageAsksTheBoardsOneScroll) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 12);
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  const struct {
    const char* way;
    std::size_t from, to;
    std::function<void()> act;
    // The page field goes to a typed number once, at Enter.
    std::uint64_t asks = 1;
  } rows[] = {
      {"the page field",
       0,
       2,
       [&] {
         ASSERT_TRUE(h.click_item("##page_field"));
         h.run_frames_until_idle(*app, 4);
         h.key(sh::Key::Backspace, true);
         h.key(sh::Key::Backspace, false);
         h.run_frame(*app);
         h.text("3");
         h.run_frame(*app);
         h.tap_key(sh::Key::Enter);
       }},
      {"the next page key", 0, 1, [&] { h.tap_key(sh::Key::ArrowRight, ctrl); }},
      {"the previous page key", 2, 1, [&] { h.tap_key(sh::Key::ArrowLeft, ctrl); }},
      {"the pedal's Page Down", 1, 2, [&] { h.tap_key(sh::Key::PageDown); }},
      // What a bookmark or a setlist's stop leaves once its score is open.
      {"a page of the library", 0, 2, [&] { app->library->runtime.pending_page = 2; }},
      {"a comment's pin far away", 0, 2, [&] { overlays::jump_to_comment(*app, 2, 0.5f, 0.5f); }},
      {"the bar fixer's bar", 0, 1, [&] { bar_fixer::bring_bar_into_view(*app, {.page = 1}); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.way);
    scroll_to_page(*app->board, row.from);
    h.advance(700ms);
    for (int i = 0; i < 8; ++i) h.run_frame(*app);
    ASSERT_EQ(app->board->canvas.current_page, row.from);
    const std::uint64_t asked = app->board->page_scrolls_asked;
    row.act();
    // The scripted input first, then the frames that bring the page up and settle it.
    h.run_frames_until_idle(*app, 12);
    for (int i = 0; i < 8; ++i) h.run_frame(*app);
    EXPECT_EQ(app->board->page_scrolls_asked, asked + row.asks);
    EXPECT_EQ(app->board->canvas.current_page, row.to);
    EXPECT_FALSE(app->board->canvas.scroll_request) << "the scroll has landed";
  }
}

// The search's current match is centred in the frame the search asks for it, wherever its page
// stands: on the board or thirty pages away, without turning to its page first. While a page
// asked for is on its way the match waits for it, and is centred once that page is there.
TEST_F(BoardFrameTest, TheSearchsCurrentMatchIsCentredStraightFromWhereverItsPageStands) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  ASSERT_TRUE(long_score_settled(h, *app, docs / "long.pdf"));
  BoardState& b = *app->board;
  modal_router::SearchBar& bar = app->modals->windows.search;
  const struct {
    const char* name;
    std::uint32_t match_page;
    std::optional<std::size_t> asked;  // a page asked for in the same frame
  } cases[] = {
      {"a match low on the page in view", 0, std::nullopt},
      {"a match thirty pages away", 30, std::nullopt},
      {"a match while a page asked for is on its way", 30, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scroll_to_page(b, 0);
    h.advance(700ms);
    for (int i = 0; i < 8; ++i) h.run_frame(*app);
    ASSERT_EQ(b.canvas.current_page, 0u);
    bar.search_results = {pdf_search::SearchMatch{c.match_page, {geometry::NormRect{0.3f, 0.62f, 0.5f, 0.66f}}}};
    bar.search_current = 0;
    bar.search_jump = true;
    if (c.asked) scroll_to_page(b, *c.asked);
    const std::uint64_t asked = b.page_scrolls_asked;
    h.run_frame(*app);
    if (!c.asked) {
      EXPECT_FALSE(bar.search_jump) << "centred in the frame that asked for it";
    }
    // The scroll given in a frame shows in the next.
    for (int i = 0; i < 4; ++i) h.run_frame(*app);
    EXPECT_FALSE(bar.search_jump);
    EXPECT_EQ(b.page_scrolls_asked, asked) << "the search asks for no page on the way";
    EXPECT_FALSE(b.canvas.scroll_request);
    ASSERT_TRUE(b.drawn.current_match.has_value()) << "the match is on the board";
    ASSERT_TRUE(b.canvas.viewport.has_value());
    EXPECT_NEAR(b.drawn.current_match->center().y, b.canvas.viewport->center().y, 1.0f);
    EXPECT_EQ(b.canvas.current_page, c.match_page);
  }
  bar.search_results.clear();
}

// The page keys step on from the page they reach at once: a press in the frame after a turn
// turns again from the page just reached, though the scroll to it has not landed; two presses in
// one frame turn one page, as every chord is tested once a frame. At either end a press changes
// nothing: the view stays where the reader scrolled it.
TEST_F(BoardFrameTest, ThePageKeysStepOnFromThePageJustReachedAndLeaveTheViewAtTheEnds) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(pages_settled(h, *app));
  BoardState& b = *app->board;
  ASSERT_EQ(b.canvas.current_page, 0u);
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  // The chord is tested once a frame: two presses in one frame turn one page.
  h.tap_key(sh::Key::ArrowRight, ctrl);
  h.tap_key(sh::Key::ArrowRight, ctrl);
  h.run_frame(*app);
  EXPECT_EQ(b.canvas.current_page, 1u) << "two presses in one frame turn one page";
  // A press in the next frame steps on from the page just reached, before its scroll is done.
  h.tap_key(sh::Key::ArrowRight, ctrl);
  h.run_frame(*app);
  EXPECT_EQ(b.canvas.current_page, 2u) << "the next frame's press stepped on from page 2";
  h.run_frames_until_idle(*app, 12);
  EXPECT_EQ(b.canvas.current_page, 2u);
  const struct {
    const char* end;
    std::size_t page;
    sh::Key key;
  } rows[] = {{"forward from the last page", 2, sh::Key::ArrowRight}, {"back from the first page", 0, sh::Key::ArrowLeft}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.end);
    scroll_to_page(b, row.page);
    for (int i = 0; i < 8; ++i) h.run_frame(*app);
    ASSERT_EQ(b.canvas.current_page, row.page);
    const std::uint64_t asked = b.page_scrolls_asked;
    h.tap_key(row.key, ctrl);
    h.run_frames_until_idle(*app, 12);
    EXPECT_EQ(b.page_scrolls_asked, asked) << "no scroll back to the page's top";
    EXPECT_FALSE(b.canvas.scroll_request);
    EXPECT_EQ(b.canvas.current_page, row.page);
  }
}

// The application's page step turns in the layout in force at the call, even before a frame has
// shown it: in spreads with the cover alone the first page steps to the spread of pages 2 and 3.
// Past the last page it asks for the setlist's next stop only while a setlist plays that has one.
TEST_F(BoardFrameTest, APageStepTurnsInTheLayoutInForceAndAsksForANextStopOnlyWhenThereIsOne) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(pages_settled(h, *app));
  BoardState& b = *app->board;
  using M = canvas::PageViewMode;
  const struct {
    const char* what;
    M mode;
    bool cover;
    std::size_t from;
    bool forward;
    std::size_t to;
  } steps[] = {
      {"spreads with the cover alone, on from the cover", M::TwoPage, true, 0, true, 1},
      {"spreads with the cover alone, back to the cover", M::TwoPage, true, 1, false, 0},
      {"spreads from the first page", M::TwoPage, false, 0, true, 2},
      {"spreads, back from the last", M::TwoPage, false, 2, false, 0},
      {"one page", M::Single, true, 0, true, 1},
      {"a book turns one page", M::Book, false, 1, true, 2},
  };
  for (const auto& row : steps) {
    SCOPED_TRACE(row.what);
    // The layout changes between frames: the board has not shown it yet.
    b.page_view.own_page_view_mode = row.mode;
    b.page_view.cover_page = row.cover;
    b.canvas.current_page = row.from;
    app->step_page(row.forward);
    EXPECT_EQ(b.canvas.current_page, row.to);
  }
  b.page_view.own_page_view_mode = M::Single;
  b.page_view.cover_page = false;

  const auto stop = [](const char* title) { return shared::library::SetlistStop{title, "/scores/none.pdf", 0}; };
  const struct {
    const char* what;
    std::optional<shared::library::SetlistPlayback> playback;
    bool asks;
  } ends[] = {
      {"no setlist", std::nullopt, false},
      {"a setlist at its last stop", shared::library::SetlistPlayback{"Recital", {stop("One"), stop("Two")}, 1}, false},
      {"a setlist with a next stop", shared::library::SetlistPlayback{"Recital", {stop("One"), stop("Two")}, 0}, true},
  };
  for (const auto& row : ends) {
    SCOPED_TRACE(row.what);
    app->library->runtime.playback = row.playback;
    b.canvas.current_page = 2;
    app->library->runtime.advance_requested = false;
    app->step_page(true);
    EXPECT_EQ(b.canvas.current_page, 2u);
    EXPECT_EQ(app->library->runtime.advance_requested, row.asks);
  }
  app->library->runtime.playback.reset();
  app->library->runtime.advance_requested = false;
}

// The pedal's page forward is the page keys' own step: from the last page it asks for a setlist's
// next stop only while a setlist plays that has one, and elsewhere it turns one page.
TEST_F(BoardFrameTest, ThePedalsPageForwardIsThePageKeysOwnStep) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(pages_settled(h, *app));
  BoardState& b = *app->board;
  app->history->config.pedal.enabled = true;
  b.page_view.own_page_view_mode = canvas::PageViewMode::Single;
  const std::size_t last = b.pages.page_count() - 1;
  ASSERT_GE(last, 1u);
  const auto& names = app->frame_schedule.names;
  const auto at = std::find(names.begin(), names.end(), "pedal");
  ASSERT_NE(at, names.end());
  const auto stop = [](const char* title) { return shared::library::SetlistStop{title, "/scores/none.pdf", 0}; };
  const struct {
    const char* what;
    std::optional<shared::library::SetlistPlayback> playback;
    std::size_t from, to;
    bool asks;
  } rows[] = {
      {"no setlist, last page", std::nullopt, last, last, false},
      {"a setlist at its last stop", shared::library::SetlistPlayback{"Recital", {stop("One"), stop("Two")}, 1}, last,
       last, false},
      {"a setlist with a next stop", shared::library::SetlistPlayback{"Recital", {stop("One"), stop("Two")}, 0}, last,
       last, true},
      {"a setlist with a next stop, first page", shared::library::SetlistPlayback{"Recital", {stop("One"), stop("Two")}, 0},
       0, 1, false},
  };
  sh::FrameRequests requests;
  auto signal = std::make_shared<sh::RepaintSignal>([] { return sh::Clock::now(); }, [] {});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    app->library->runtime.playback = row.playback;
    b.canvas.current_page = row.from;
    b.pedal_filter = {};
    b.pedal_actions.clear();
    sh::KeyEvent press;
    press.key = sh::Key::PageDown;
    press.pressed = true;
    // Taken before the frame, as the input's own reading takes it; the step turns the page.
    std::vector<sh::KeyEvent> keys{press};
    board::take_pedal_keys(b, keys, app->history->config.pedal, board_calls::pedal_gate(*app, false), 0);
    ASSERT_TRUE(keys.empty()) << "Page Down is the pedal's";
    app->commands->queued.clear();
    app->library->runtime.advance_requested = false;
    sh::Frame frame(h.imgui(), signal, sh::Clock::now(), sh::Clock::now(), {}, requests);
    app->frame_schedule.steps[static_cast<std::size_t>(at - names.begin())](frame);
    EXPECT_EQ(b.canvas.current_page, row.to);
    EXPECT_EQ(app->library->runtime.advance_requested, row.asks);
  }
  app->commands->queued.clear();
  app->library->runtime.playback.reset();
  app->library->runtime.advance_requested = false;
}

// The hands-free pause key and the preferences key are carried out right after hands-free, before
// the room's messages and the rest of the frame's commands; a key of another step waits for it.
TEST_F(BoardFrameTest, TheHandsFreePauseAndPreferencesKeysGoRightAfterHandsFree) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(pages_settled(h, *app));
  const auto& names = app->frame_schedule.names;
  const auto at = std::find(names.begin(), names.end(), "hands-free and preferences keys");
  ASSERT_NE(at, names.end());
  ASSERT_NE(at, names.begin());
  EXPECT_EQ(*(at - 1), "hands-free");
  app->history->config.hands_free.enabled = true;
  app->ticks->preferences_open = false;
  const bool paused = app->bars->toolbox.hands_free.paused();
  using client::frame::commands::Command;
  app->commands->queued = {{Command::OpenFile, {}, true},
                           {Command::ToggleHandsFreePause, {}, true},
                           {Command::OpenPreferences, {}, true}};
  sh::FrameRequests requests;
  auto signal = std::make_shared<sh::RepaintSignal>([] { return sh::Clock::now(); }, [] {});
  sh::Frame frame(h.imgui(), signal, sh::Clock::now(), sh::Clock::now(), {}, requests);
  app->frame_schedule.steps[static_cast<std::size_t>(at - names.begin())](frame);
  EXPECT_TRUE(app->ticks->preferences_open);
  EXPECT_NE(app->bars->toolbox.hands_free.paused(), paused);
  ASSERT_EQ(app->commands->queued.size(), 1u);
  EXPECT_EQ(app->commands->queued.front().command, Command::OpenFile);
  app->commands->queued.clear();
  app->ticks->preferences_open = false;
  h.run_frame(*app);
}

// A failure text goes to the server as the program wrote it: only a panic's location and stack
// trace have their folders redacted, never a message.
TEST(CrashReports, TheFailureTextIsSentAsWritten) {
  BoardState b;
  for (const std::string& text : {std::string("PDF Load Error: cannot open /home/ada/Scores/Étude op. 10.pdf"),
                                 std::string("Worker died at ada's desk"), std::string()}) {
    report_crash(b, text, "ada");
    EXPECT_EQ(b.crash_reports.back(), text);
  }
  EXPECT_EQ(b.crash_reports.size(), 3u);
}

// The zoom's keys and their steps through the window: Ctrl with "=" (or "+", the shifted "=")
// × 1.2, with "-" × 0.8, with "0" back to 1, each clamped to 0.25..5; a key without Ctrl, or with
// Alt instead, is no zoom.
TEST_F(BoardFrameTest, ZoomKeysStepTheZoomWithinTheLimits) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  sh::Modifiers ctrl_shift = ctrl;
  ctrl_shift.shift = true;
  sh::Modifiers alt;
  alt.alt = true;
  struct Case {
    float from;
    sh::Key key;
    sh::Modifiers mods;
    float to;
  };
  for (const Case c : {Case{1.0f, sh::Key::Equals, ctrl, 1.2f}, Case{1.0f, sh::Key::Equals, ctrl_shift, 1.2f},
                       Case{1.0f, sh::Key::Minus, ctrl, 0.8f}, Case{2.0f, sh::Key::Num0, ctrl, 1.0f},
                       Case{4.5f, sh::Key::Equals, ctrl, 5.0f}, Case{0.3f, sh::Key::Minus, ctrl, 0.25f},
                       Case{2.0f, sh::Key::Minus, {}, 2.0f}, Case{2.0f, sh::Key::Num0, alt, 2.0f}}) {
    app->document->zoom_factor = c.from;
    h.tap_key(c.key, c.mods);
    h.run_frames_until_idle(*app, 4);
    EXPECT_FLOAT_EQ(app->document->zoom_factor, c.to)
        << c.from << " with " << sh::key_name(c.key) << (c.mods.shift ? " shifted" : "");
  }
}

// A key and a Ctrl-wheel turn in one frame are one change: the key's step, then the wheel's, on
// one zoom clamped once, stamped once. At 4.5 Ctrl+"=" and the wheel down give 4.5 × 1.2 × 0.9,
// not the limit 5 × 0.9; "0" with the wheel up gives 1.1.
TEST_F(BoardFrameTest, AZoomKeyAndTheWheelInOneFrameAreOneChangeClampedOnce) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  struct Case {
    float from;
    sh::Key key;
    float wheel;
    float to;
  };
  for (const Case c : {Case{4.5f, sh::Key::Equals, -3.0f, 4.5f * 1.2f * 0.9f}, Case{2.0f, sh::Key::Num0, 3.0f, 1.1f},
                       Case{0.3f, sh::Key::Minus, 3.0f, 0.3f * 0.8f * 1.1f}}) {
    SCOPED_TRACE(::testing::Message() << c.from << " with " << sh::key_name(c.key));
    app->document->zoom_factor = c.from;
    h.advance(600ms);
    h.run_frames_until_idle(*app, 4);
    ASSERT_FALSE(app->board->pages.zoom_timers.due().has_value());
    h.key(c.key, true, ctrl);
    h.scroll({0, c.wheel}, ctrl);
    h.run_frame(*app);
    EXPECT_NEAR(app->document->zoom_factor, c.to, 1e-5f);
    ASSERT_TRUE(app->board->pages.zoom_timers.due().has_value()) << "stamped";
    h.key(c.key, false, ctrl);
    h.run_frames_until_idle(*app, 4);
    EXPECT_NEAR(app->document->zoom_factor, c.to, 1e-5f) << "and nothing more once the keys are up";
  }
}

// A frame for the board's own steps: no toolkit, the clock at the shell's start.
struct BareFrame {
  sh::FrameRequests requests;
  std::shared_ptr<sh::RepaintSignal> signal =
      std::make_shared<sh::RepaintSignal>([] { return sh::Clock::now(); }, [] {});
  sh::Instant start = sh::Clock::now();
  sh::Frame frame{nullptr, signal, start, start, {}, requests};
};

// What the board asks of the others once its frame is done: the room is sent the marks changed
// this frame, and nothing is asked outside a room, without a change, or of a frame that ended
// before the board's (its prologue did not run).
TEST(BoardSteps, TheEpilogueAsksForTheRoomUpdateOnlyWhenTheMarksChangedInARoom) {
  const struct {
    const char* name;
    bool frame_ended, changed, in_room;
    std::vector<commands::Queued> queued;
  } rows[] = {
      {"marks changed in a room", false, true, true, {{commands::Command::SendDocumentChanges}}},
      {"nothing changed", false, false, true, {}},
      {"marks changed outside a room", false, true, false, {}},
      {"the frame ended before the board's", true, true, true, {}},
  };
  // The application's own calls, for the requests the epilogue takes (none here).
  const std::unique_ptr<app::PdfViewerApp> app = app::PdfViewerApp::new_sandboxed();
  const board::Deps deps = app::board_calls::deps(*app);
  for (const auto& row : rows) {
    client::frame::OwnedState<BoardState> b = board::make_state();
    canvas::DocumentState document;
    BoardInputs in;
    in.document = &document;
    if (row.in_room) in.room_code = "ROOM42";
    commands::Commands out;
    BareFrame f;
    if (!row.frame_ended) board::frame_prologue(*b, in, out, f.frame);
    if (b->frame) b->frame->document_changed = row.changed;
    board::frame_epilogue(*b, in, *deps.host, out, f.frame);
    EXPECT_EQ(out.queued, row.queued) << row.name;
  }
}

// The wheel with Command held zooms the document the inputs lend, and the overlays hear of the
// change once; a frame that ended before the board's drops the wheel without zooming.
TEST(BoardSteps, TheWheelZoomsTheLentDocumentOnlyInAFrameTheBoardRuns) {
  for (const bool board_shown : {true, false}) {
    SCOPED_TRACE(board_shown);
    client::frame::OwnedState<BoardState> b = board::make_state();
    canvas::DocumentState document;
    // The board's calls into the others: only the zoom's note is counted.
    class ZoomNotes final : public board::BoardCalls {
     public:
      explicit ZoomNotes(int& notes) : notes_(notes) {}
      void save_pedal(const shared::pedal::PedalConfig&) const override {}
      void send_to_room(const shared::room_messages::MessagePayload&) const override {}
      void note_user_zoom_change() const override { ++notes_; }
      void write_viewer_zoom_span() const override {}
      void reset_room_scoped_state() const override {}
      void report_crash(const std::string&) const override {}
      void tick_room_page_layout() const override {}
      void step_page(bool) const override {}
      std::optional<std::pair<shared::metronome::MetronomeGlow, shared::metronome::Rgb>> metronome_glow()
          const override {
        return std::nullopt;
      }

     private:
      int& notes_;
    };
    int notes = 0;
    const ZoomNotes calls(notes);
    BoardInputs in;
    in.document = &document;
    in.calls = &calls;
    commands::Commands out;
    BareFrame f;
    b->command_held = true;
    b->scroll_y = 1;
    if (board_shown) board::frame_prologue(*b, in, out, f.frame);
    board::capture_zoom_input(*b, in, out, f.frame);
    EXPECT_EQ(b->scroll_y, 0.0f) << "the wheel is taken either way";
    if (board_shown) {
      EXPECT_GT(document.zoom_factor, 1.0f);
      EXPECT_EQ(notes, 1);
    } else {
      EXPECT_EQ(document.zoom_factor, 1.0f);
      EXPECT_EQ(notes, 0);
    }
    EXPECT_TRUE(out.queued.empty());
  }
}

// The room's page layout reports reach the board as the room in view reads them: a report of
// this room is kept, one of another room or with no room in view is not, and either way a
// layout report is taken; other messages are left for the others.
TEST(BoardSteps, ARoomsLayoutReportIsKeptForTheRoomInView) {
  namespace rm = shared::room_messages;
  const rm::MessagePayload report = rm::PageLayout{"ROOM42", "Ann", true, true, false};
  const struct {
    const char* name;
    std::optional<std::string> room;
    rm::MessagePayload message;
    bool taken, kept;
  } rows[] = {
      {"this room's report", "ROOM42", report, true, true},
      {"another room's report", "ROOM7", report, true, false},
      {"no room in view", std::nullopt, report, true, false},
      {"a message of another kind", "ROOM42", rm::Presence{"ROOM42", {"Ann"}}, false, false},
  };
  for (const auto& row : rows) {
    client::frame::OwnedState<BoardState> b = board::make_state();
    EXPECT_EQ(board::take_layout_message(*b, row.room, row.message), row.taken) << row.name;
    EXPECT_EQ(b->page_view.room_page_layouts.layout_of("Ann").has_value(), row.kept) << row.name;
  }
}

// A board of blank 600 x 800 pages with a document and stand-in seams: what a page body needs
// to run to its tools.
struct BoardOfPages {
  explicit BoardOfPages(std::size_t pages) {
    load.sizes.assign(pages, geometry::PageSize{600, 800});
    load.sizes_known = true;
    load.textures.resize(pages);
  }
  canvas::BoardDrawInput input() const {
    canvas::BoardDrawInput in;
    in.load = &load;
    in.doc = &doc;
    in.seams = &seams;
    return in;
  }
  canvas::PageLoad load;
  platform::crdt::Doc doc;
  const canvas::paint::MarkupSeams seams = canvas::paint::MarkupSeams::stand_in();
};

// Every page laid out has its body, in page order, and runs its follow rules in it, after its
// search highlights and before its tools; the body of a page not on the board ends after them,
// so that the board still follows onto it. The presenter's framing is taken on its page's turn,
// as its rule.
TEST(BoardPageBody, EachPageFollowsInItsOwnBodyBeforeItsTools) {
  sh::Harness& h = shared_harness();
  const BoardOfPages board(4);
  struct Case {
    const char* name;
    std::size_t framed;
    std::optional<std::size_t> asked;
  };
  const Case cases[] = {{"the framing on the first page, on the board", 0, std::nullopt},
                        {"the framing on the last, off it", 3, std::nullopt},
                        {"a page asked for on its way holds every follow off", 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas::BoardDrawState state;
    state.scroll_request = c.asked;
    std::vector<std::string> steps;
    canvas::BoardDrawInput in = board.input();
    in.presenter_page = c.framed;
    in.page_body = [&](canvas::BoardPageArea& area, const canvas::BoardPageItem& item, const theme::Rect& visible) {
      steps.push_back(fmt::format("body {}", item.page));
      canvas::board_page_body(area, item, visible);
    };
    in.presenter_follow = [&](std::size_t page, const theme::Rect&, const theme::Rect&) {
      steps.push_back(fmt::format("follow {}", page));
    };
    in.page_tools = [&](const canvas::paint::PagePlacement& placement, const theme::Rect&, std::span<const theme::Rect>,
                        canvas::paint::MarksInProgress&) {
      steps.push_back(fmt::format("tools {}", placement.page_index));
      return false;
    };
    canvas::BoardDrawn drawn;
    h.run_ui([&](sh::Frame& f) { drawn = canvas::render_board(f.imgui(), state, in); });
    ASSERT_EQ(drawn.page_rects.size(), 4u);
    ASSERT_FALSE(drawn.visible_pages.empty());
    ASSERT_LT(drawn.visible_pages.size(), 4u) << "a page lies off the board";
    std::vector<std::string> expected;
    for (std::size_t p = 0; p < 4; ++p) {
      const bool on_board =
          std::find(drawn.visible_pages.begin(), drawn.visible_pages.end(), p) != drawn.visible_pages.end();
      expected.push_back(fmt::format("body {}", p));
      if (p == c.framed && !c.asked) expected.push_back(fmt::format("follow {}", p));
      if (on_board) expected.push_back(fmt::format("tools {}", p));
    }
    EXPECT_EQ(steps, expected);
  }
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// In the part view the band that shows the search's current match is centred on it, whether it
// is on the board or not; a match in a part no band shows takes the strip to its page's first
// band.
TEST(BoardPageBody, ThePartViewCentresTheBandThatShowsTheCurrentMatch) {
  sh::Harness& h = shared_harness();
  const BoardOfPages board(4);
  canvas::part_view::Plan plan;
  plan.gap_factor = 0.02f;
  for (std::uint16_t p = 0; p < 4; ++p)
    for (const float top : {0.1f, 0.5f}) plan.bands.push_back({p, geometry::NormRect{0, top, 1, top + 0.2f}, std::nullopt});
  const struct {
    const char* name;
    geometry::NormRect match;
    bool centred;  // else the strip's top is page 2's first band
  } cases[] = {
      {"a match in page 2's second band", {0.4f, 0.6f, 0.5f, 0.62f}, true},
      {"a match between page 2's bands", {0.4f, 0.38f, 0.5f, 0.4f}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    canvas::BoardDrawState state;
    canvas::BoardDrawInput in = board.input();
    in.zoom = 1.5f;
    in.part_plan = &plan;
    canvas::BoardDrawn drawn;
    state.scroll_request = 0;
    h.run_ui([&](sh::Frame& f) { drawn = canvas::render_board(f.imgui(), state, in); });
    h.run_ui([&](sh::Frame& f) { drawn = canvas::render_board(f.imgui(), state, in); });
    ASSERT_TRUE(drawn.part_view);
    ASSERT_TRUE(state.viewport.has_value());
    const std::vector<pdf_search::SearchMatch> matches{{2, {c.match}}};
    in.search = &matches;
    in.search_current = 0;
    in.search_jump = true;
    h.run_ui([&](sh::Frame& f) { drawn = canvas::render_board(f.imgui(), state, in); });
    EXPECT_TRUE(drawn.search_jumped);
    in.search_jump = false;
    h.run_ui([&](sh::Frame& f) { drawn = canvas::render_board(f.imgui(), state, in); });
    h.run_ui([&](sh::Frame& f) { drawn = canvas::render_board(f.imgui(), state, in); });
    if (c.centred) {
      ASSERT_TRUE(drawn.current_match.has_value());
      EXPECT_NEAR(drawn.current_match->center().y, state.viewport->center().y, 1.0f);
    } else {
      const auto first = std::find_if(drawn.bands.begin(), drawn.bands.end(),
                                      [](const canvas::part_view::DrawnBand& band) { return band.page == 2; });
      ASSERT_NE(first, drawn.bands.end());
      EXPECT_NEAR(first->band.min.y, state.viewport->min.y, 1.0f);
    }
  }
}

// Each band of the part view names its area by its place in the strip's layout, so that a band
// keeps its name whichever other bands of its page are on the board; its place among its page's
// bands on the board is what chooses the band an editor stands in.
TEST(BoardPageBody, APartViewBandIsNamedByItsPlaceInTheStrip) {
  sh::Harness& h = shared_harness();
  const BoardOfPages board(2);
  canvas::part_view::Plan plan;
  plan.gap_factor = 0.02f;
  plan.bands = {{0, geometry::NormRect{0, 0.1f, 1, 0.3f}, std::nullopt},
                {5, geometry::NormRect{0, 0.1f, 1, 0.3f}, std::nullopt},  // past the last page: not laid out
                {0, geometry::NormRect{0, 0.5f, 1, 0.7f}, std::nullopt},
                {1, geometry::NormRect{0, 0.1f, 1, 0.3f}, std::nullopt}};
  canvas::BoardDrawState state;
  canvas::BoardDrawInput in = board.input();
  in.zoom = 0.5f;
  in.part_plan = &plan;
  struct Seen {
    std::string area;
    std::size_t band, bands;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  in.page_tools = [&](const canvas::paint::PagePlacement& placement, const theme::Rect&, std::span<const theme::Rect>,
                      canvas::paint::MarksInProgress&) {
    seen.push_back({canvas::page_interaction_id(placement.page_index, placement.band_index), placement.band,
                    placement.bands.size()});
    return false;
  };
  canvas::BoardDrawn drawn;
  // The board starts at its top whatever an earlier board in this window scrolled to.
  state.scroll_request = 0;
  h.run_ui([&](sh::Frame& f) { drawn = canvas::render_board(f.imgui(), state, in); });
  seen.clear();
  h.run_ui([&](sh::Frame& f) { drawn = canvas::render_board(f.imgui(), state, in); });
  ASSERT_TRUE(drawn.part_view);
  ASSERT_EQ(drawn.bands.size(), 3u);
  const std::vector<Seen> expected{{"pdf_canvas_0_0", 0, 2}, {"pdf_canvas_0_2", 1, 2}, {"pdf_canvas_1_3", 0, 1}};
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace client::app
