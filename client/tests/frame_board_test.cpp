// The board's frame with stored marks on the pages: shown when the score opens, kept across the
// autosave and the return to the dashboard, and undone by the shortcuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <imgui.h>

#include "client/src/app/app.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/audio/ruler_player.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/app/autosave.hpp"
#include "client/src/document_actions/autosave.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/audio_test_support.hpp"
#include "client/tests/frame_board_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using frame_testing::run_until_pages;
using namespace std::chrono_literals;
using frame_testing::BoardFrameTest;
using frame_testing::shared_harness;
using frame_testing::stroke_on;

TEST_F(BoardFrameTest, OpenScoreShowsItsPagesInAColumnWithTheirMarks) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  sidecar::sync_to_doc(stroke_on(0, "s1"), *app->annotations->doc);
  ASSERT_TRUE(run_until_pages(h, *app)) << "the loader's pages never arrived";

  // The pages' sizes gave each page a white texture of one texel, in page order; then one image
  // per page at the screen's pixels per point (one here) and the opening zoom.
  const auto& uploads = store(*app).uploads;
  ASSERT_GE(uploads.size(), 6u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(uploads[i].name, "pdf_page_" + std::to_string(i) + "_ph");
    EXPECT_EQ(uploads[i].width, 1u);
    EXPECT_EQ(uploads[i].height, 1u);
  }
  for (std::size_t u = 3; u < uploads.size(); ++u) EXPECT_EQ(uploads[u].name.find("_ph"), std::string::npos) << uploads[u].name;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(app->board->pages.textures[i].name, "pdf_page_" + std::to_string(i));
    EXPECT_EQ(app->board->pages.textures[i].width, 392u);   // 300 points at 800 / 612
    EXPECT_EQ(app->board->pages.textures[i].height, 523u);  // 400 points
  }
  h.run_frame(*app);
  const canvas::BoardDrawn& drawn = app->board->drawn;
  ASSERT_EQ(drawn.page_rects.size(), 3u);
  // A column: same width, each below the one before.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(drawn.page_rects[i].width(), 300.0f * frame_testing::kOpenedZoom);
  EXPECT_GT(drawn.page_rects[1].min.y, drawn.page_rects[0].max.y);
  EXPECT_GT(drawn.page_rects[2].min.y, drawn.page_rects[1].max.y);
  ASSERT_FALSE(drawn.visible_pages.empty());
  EXPECT_EQ(drawn.visible_pages.front(), 0u);
  EXPECT_GT(drawn.marks_shapes, 0u) << "the stored stroke is painted over page 0";
}

TEST_F(BoardFrameTest, AStrokeSurvivesTheAutosaveAndReopening) {
  {
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    h.advance(31s);
    h.run_frame(*app);  // the save slot ran: nothing marked, no file
    EXPECT_FALSE(fs::exists(docs / "score.zorv"));
    sidecar::sync_to_doc(stroke_on(1, "kept"), *app->annotations->doc);
    // The periodic save writes the sidecar within the frame whose save slot runs it.
    frame_testing::run_periodic_save(h, *app);
    ASSERT_TRUE(fs::exists(docs / "score.zorv"));
    EXPECT_EQ(app->board->autosave.saved_marks_digest,
              app::autosave::marks_digest(*app->annotations->doc));
    // The file is the encoding of the document's marks with the score's path and bytes.
    sidecar::SidecarState expected = sidecar::from_doc(*app->annotations->doc);
    expected.pdf_path = score().string();
    std::ifstream pdf(score(), std::ios::binary);
    expected.embedded_pdf = sidecar::Bytes(std::istreambuf_iterator<char>(pdf), {});
    const sidecar::Bytes encoded = sidecar::encode_sidecar(expected);
    std::ifstream saved(docs / "score.zorv", std::ios::binary);
    EXPECT_TRUE(sidecar::Bytes(std::istreambuf_iterator<char>(saved), {}) == encoded);
    holder.reset();
  }
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  const sidecar::SidecarState loaded = sidecar::from_doc(*app->annotations->doc);
  EXPECT_EQ(loaded.strokes.count("kept"), 1u);
  EXPECT_FALSE(app->annotations->undo->can_undo()) << "what was loaded cannot be undone";
  ASSERT_TRUE(app->board->autosave.saved_marks_digest.has_value());
  // Opening and saving without an edit writes nothing.
  const auto written = fs::last_write_time(docs / "score.zorv");
  app->autosave_annotations();
  EXPECT_EQ(fs::last_write_time(docs / "score.zorv"), written);
}

// A sidecar that cannot be written is told on the standard error at every periodic save, the toast
// once, and the next save after the folder is back writes it.
TEST_F(BoardFrameTest, AnAutosaveThatCannotWriteSaysSoAndTriesAgain) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const fs::path away = docs / "away";
  app->document->path = away / "score.pdf";  // a folder that is not there (yet)
  sidecar::sync_to_doc(stroke_on(0, "pending"), *app->annotations->doc);
  app->board->toasts.clear();
  ::testing::internal::CaptureStderr();
  frame_testing::run_periodic_save(h, *app);
  frame_testing::run_periodic_save(h, *app);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string line = std::string(document_actions::autosave::kFailureLine) + "No such file or directory\n";
  std::size_t lines = 0;
  for (std::size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << err;
  EXPECT_EQ(std::count(app->board->toasts.begin(), app->board->toasts.end(),
                       std::string(document_actions::autosave::kFailureToast)),
            1);
  EXPECT_FALSE(app->board->autosave.saved_marks_digest == app::autosave::marks_digest(*app->annotations->doc));
  fs::create_directories(away);
  frame_testing::run_periodic_save(h, *app);
  EXPECT_TRUE(fs::exists(away / "score.zorv"));
  EXPECT_FALSE(fs::exists(away / "score.zorv.part"));
  EXPECT_EQ(app->board->autosave.saved_marks_digest, app::autosave::marks_digest(*app->annotations->doc));
}

// The close's save writes the sidecar before the window goes.
TEST_F(BoardFrameTest, ClosingTheWindowWritesTheSidecarFirst) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  for (int i = 0; i < 200; ++i) sidecar::sync_to_doc(stroke_on(i % 3, "closing-" + std::to_string(i)), *app->annotations->doc);
  h.close(*app);
  EXPECT_EQ(app->board->autosave.saved_marks_digest, app::autosave::marks_digest(*app->annotations->doc));
  auto saved = sidecar::load_sidecar(docs / "score.zorv");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->strokes.size(), 200u);
}

TEST_F(BoardFrameTest, ShortcutsTurnPagesSwitchSpreadsAndUndoMarks) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;

  h.tap_key(sh::Key::ArrowRight, ctrl);
  h.run_frames_until_idle(*app, 12);
  EXPECT_EQ(app->board->canvas.current_page, 1u) << "Ctrl+Right is the next page";
  h.tap_key(sh::Key::ArrowLeft, ctrl);
  h.run_frames_until_idle(*app, 12);
  EXPECT_EQ(app->board->canvas.current_page, 0u);

  sh::Modifiers ctrl_alt = ctrl;
  ctrl_alt.alt = true;
  h.tap_key(sh::Key::Num2, ctrl_alt);
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(app->board->view.mode, canvas::PageViewMode::TwoPage);
  EXPECT_EQ(app->history->config.page_view_mode, shared::page_view::PageViewMode::TwoPage) << "kept in the settings";
  h.run_frame(*app);
  const auto& rects = app->board->drawn.page_rects;
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_FLOAT_EQ(rects[0].min.y, rects[1].min.y) << "pages 1 and 2 side by side";
  EXPECT_LT(rects[0].max.x, rects[1].min.x);
  h.tap_key(sh::Key::Num2, ctrl_alt);
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(app->board->view.mode, canvas::PageViewMode::Single);

  auto strokes_now = [&] { return sidecar::from_doc(*app->annotations->doc).strokes.size(); };
  sidecar::sync_to_doc(stroke_on(0, "undone"), *app->annotations->doc);
  ASSERT_EQ(strokes_now(), 1u);
  h.tap_key(sh::Key::Z, ctrl);
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(strokes_now(), 0u) << "Ctrl+Z undoes the stroke";
  sh::Modifiers ctrl_shift = ctrl;
  ctrl_shift.shift = true;
  h.tap_key(sh::Key::Z, ctrl_shift);
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(strokes_now(), 1u) << "Ctrl+Shift+Z redoes it";
}

// The chrome dims while the board moves: it learns where the board stands in the very frame the
// pages are drawn there, not a frame later.
TEST_F(BoardFrameTest, TheChromeLearnsWhereTheBoardStandsInTheFrameThatDrawsIt) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 12);
  auto drawn_at = [&] {
    return canvas::board_position(app->board->canvas.viewport.value_or(theme::Rect{}).min,
                                  app->board->drawn.page_rects);
  };
  const theme::Vec2 before = drawn_at();
  h.tap_key(sh::Key::PageDown);
  bool moved = false;
  for (int i = 0; i < 6; ++i) {
    h.run_frame(*app);
    const theme::Vec2 at = drawn_at();
    const ui::chrome::BoardMotion motion = ui::chrome::board_motion(h.imgui());
    ASSERT_TRUE(motion.last_position) << "frame " << i;
    EXPECT_EQ(motion.last_position->x, at.x) << "frame " << i;
    EXPECT_EQ(motion.last_position->y, at.y) << "frame " << i;
    moved = moved || at.y != before.y;
  }
  EXPECT_TRUE(moved) << "Page Down scrolled the board";
  EXPECT_TRUE(ui::chrome::board_motion(h.imgui()).last_motion) << "the scroll counted as a movement";
}

TEST_F(BoardFrameTest, ReturningToTheDashboardSavesTheMarksFirst) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  sidecar::sync_to_doc(stroke_on(2, "last"), *app->annotations->doc);
  app->close_to_dashboard();
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  EXPECT_FALSE(app->board->autosave.saved_marks_digest.has_value());
  EXPECT_EQ(app->board->pages.page_count(), 0u);
  auto saved = sidecar::load_sidecar(docs / "score.zorv");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->strokes.count("last"), 1u);
  // On the dashboard the autosave does nothing, whatever the document holds.
  sidecar::sync_to_doc(stroke_on(0, "after"), *app->annotations->doc);
  app->autosave_annotations();
  saved = sidecar::load_sidecar(docs / "score.zorv");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->strokes.count("after"), 0u);
  h.run_frame(*app);
  EXPECT_TRUE(app->board->drawn.page_rects.empty());
}

// The clearance above the first page is kept for the pills alone: opening the metronome bar
// under them leaves the first page where it stood.
TEST_F(BoardFrameTest, TheOpenMetronomeBarLeavesTheFirstPageWhereItStood) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  app->audio_output_mode = 1;
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  h.tap_key(sh::Key::P);  // the pen's settings and its tip above the bar
  h.run_frames_until_idle(*app, 6);
  scroll_to_page(*app->board, 0);
  h.run_frames_until_idle(*app, 6);
  ASSERT_FALSE(app->board->drawn.page_rects.empty());
  const float before = app->board->drawn.page_rects[0].min.y;
  app::practice_calls::metronome(*app).bar_open = true;
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(ui::chrome::rect_of(ImGui::GetCurrentContext(), "metronome_bar")) << "the metronome bar is shown";
  scroll_to_page(*app->board, 0);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(app->board->drawn.page_rects[0].min.y, before);
}

// While the metronome plays, the board's edges flash on its beats and go dark between them.
TEST_F(BoardFrameTest, TheMetronomeStartedWithSpaceMakesTheBoardsEdgesGlowOnItsBeats) {
  audio_test::ManualClock clock;  // the metronome's clock, moved on frame by frame
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  app->audio_output_mode = 1;
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  EXPECT_FALSE(app->board->glow_drawn) << "no glow while the metronome is silent";
  app::practice_calls::metronome(*app).bar_open = true;  // Space starts it while its bar is open
  h.run_frame(*app);
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 3);
  ASSERT_NE(app::practice_calls::metronome(*app).player(), nullptr) << "Space started the metronome";
  bool lit = false, dark = false;
  for (int i = 0; i < 120 && !(lit && dark); ++i) {
    clock.advance(0.04);
    h.advance(40ms);
    h.run_frame(*app);
    const auto& glow = app->board->glow_drawn;
    if (glow) {
      EXPECT_GT(glow->strength, 0.0f);
      EXPECT_LE(glow->strength, 0.75f);
      lit = lit || (glow->left && glow->right && glow->top && glow->bottom);
    } else {
      dark = true;
    }
  }
  EXPECT_TRUE(lit) << "a beat lights the four edges";
  EXPECT_TRUE(dark) << "and the glow goes between beats";
  app::practice_calls::metronome(*app).stop_metronome();
  h.run_frame(*app);
  EXPECT_FALSE(app->board->glow_drawn);
}

// The glow lies over the viewport the board recorded, also over a board without pages: it still
// stands (the placeholder on the canvas colour) and records its viewport before the glow.
TEST_F(BoardFrameTest, TheMetronomesGlowCoversTheBoardsViewportWithOrWithoutPages) {
  audio_test::ManualClock clock;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  app->audio_output_mode = 1;
  ASSERT_TRUE(run_until_pages(h, *app));
  app::practice_calls::metronome(*app).bar_open = true;
  h.run_frame(*app);
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 3);
  ASSERT_NE(app::practice_calls::metronome(*app).player(), nullptr) << "Space started the metronome";
  const auto glow_frame = [&] {
    for (int i = 0; i < 120; ++i) {
      clock.advance(0.04);
      h.advance(40ms);
      h.run_frame(*app);
      if (app->board->glow_drawn) return true;
    }
    return false;
  };
  ASSERT_TRUE(glow_frame()) << "a beat lights the board";
  ASSERT_TRUE(app->board->canvas.viewport);
  ASSERT_TRUE(app->board->glow_area);
  EXPECT_EQ(*app->board->glow_area, *app->board->canvas.viewport);

  // The pages gone and no document on its way: the board still stands, shows the placeholder and
  // records its viewport in the frame, before the glow reads it.
  canvas::reset_page_load(app->board->pages, store(*app));
  app->document->pdf_bytes.reset();
  app->board->canvas.viewport.reset();
  ASSERT_TRUE(glow_frame()) << "the glow goes on without the board's pages";
  EXPECT_TRUE(app->board->drawn.placeholder);
  ASSERT_TRUE(app->board->canvas.viewport);
  ASSERT_TRUE(app->board->glow_area);
  EXPECT_EQ(*app->board->glow_area, *app->board->canvas.viewport);
  app::practice_calls::metronome(*app).stop_metronome();
  h.run_frame(*app);
  EXPECT_FALSE(app->board->glow_drawn);
  EXPECT_FALSE(app->board->glow_area);
}

}  // namespace
}  // namespace client::app
