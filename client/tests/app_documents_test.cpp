// The document commands acting on the application's own document: what a user opens, draws,
// saves, closes, reopens and exports, driven frame by frame through the application object.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "base/src/file_bytes.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/reading/reading_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/document_actions/pdf_key.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/transposition/transposition.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/account/account.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/ui/onboarding/instrument_welcome.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/pdf/loader.hpp"
#include "pdf_test_support.hpp"
#include "client/src/modal_router/unsaved_marks.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/app/autosave.hpp"
#include "client/src/document_actions/autosave.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/theme/style.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/frame_ticks_support.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/run_tool.hpp"
#include "platform/src/shell/cursors.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/app/pages_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/adding_pages/pages.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/hands_free/hands_free.hpp"
#include "client/tests/app_bar_fixer_support.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/app_reading_tools_support.hpp"
#include "score_reader/src/notation/page.hpp"

namespace client::app::documents_test {
namespace {

using frame_testing::board_toasts;

TEST_F(AppDocumentsTest, OpenedByTheFileDialogMarkedSavedClosedAndReopenedTheMarksAreThere) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));

  // Ctrl+O in a run without a window takes the queued path.
  queue_import(*app, score());
  h.tap_key(sh::Key::O, ctrl());
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_EQ(app->document_path(), score());
  EXPECT_EQ(recent_item_ids(*app).front(), score().string());
  // The commands hold no document of their own between commands: the application's is the one.
  EXPECT_EQ(app->documents->session.doc, nullptr);
  EXPECT_FALSE(app->documents->session.pdf_bytes.has_value());

  h.run_frame(*app);
  draw_line(h, *app, 0.3f);
  draw_line(h, *app, 0.6f);
  ASSERT_EQ(strokes_in(*app), 2u);

  h.tap_key(sh::Key::S, ctrl());
  h.run_frames_until_idle(*app, 4);
  ASSERT_FALSE(board_toasts(*app).empty());
  EXPECT_EQ(board_toasts(*app).back(), "Saved annotations (.zorv)");
  auto written = sidecar::load_sidecar(docs / "score.zorv");
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(written->strokes.size(), 2u);
  ASSERT_TRUE(written->embedded_pdf.has_value());
  EXPECT_EQ(*written->embedded_pdf, *app->document->pdf_bytes);

  // Marks undone after a save stay gone at the next save, and come back with a redo: the file
  // follows the document. (The two strokes were drawn quickly enough to be one undo step.)
  h.tap_key(sh::Key::Z, ctrl());
  h.run_frames_until_idle(*app, 4);
  ASSERT_EQ(strokes_in(*app), 0u);
  h.tap_key(sh::Key::S, ctrl());
  h.run_frames_until_idle(*app, 4);
  written = sidecar::load_sidecar(docs / "score.zorv");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->strokes.size(), 0u);
  h.tap_key(sh::Key::Z, ctrl(true));
  h.run_frames_until_idle(*app, 4);
  ASSERT_EQ(strokes_in(*app), 2u);
  h.tap_key(sh::Key::S, ctrl());
  h.run_frames_until_idle(*app, 4);

  // Closed: the dashboard, no pages, no marks on the board.
  app->close_to_dashboard();
  h.run_frame(*app);
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  EXPECT_FALSE(app->document->pdf_bytes.has_value());
  EXPECT_EQ(strokes_in(*app), 0u);
  EXPECT_EQ(board_page_count(*app), 0u);

  // Reopened from the start page's recent list (the same opener): the mark is there, and what
  // was loaded cannot be undone.
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_EQ(strokes_in(*app), 2u);
  h.tap_key(sh::Key::Z, ctrl());
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(strokes_in(*app), 2u);
}

// A save writes nothing of its own into the document's history: the first Ctrl+Z after it takes
// back the last mark drawn, even when the save came long after the mark (a step of its own). The
// saved file holds the mark once, and the save changes nothing the autosave would write again.
TEST_F(AppDocumentsTest, CtrlZAfterASaveTakesBackTheLastMark) {
  sh::Harness& h = shared_harness();
  fs::remove(docs / "score.zorv");
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  std::uint64_t now = 1'000'000;
  app->annotations->undo->set_clock([&now] { return now; });
  draw_line(h, *app, 0.4f);
  ASSERT_EQ(strokes_in(*app), 1u);
  now += 60'000;
  const std::size_t steps = app->annotations->undo->undo_stack_len();
  h.tap_key(sh::Key::S, ctrl());
  h.run_frames_until_idle(*app, 4);
  auto written = sidecar::load_sidecar(docs / "score.zorv");
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(written->strokes.size(), 1u);
  EXPECT_EQ(app->annotations->undo->undo_stack_len(), steps);
  EXPECT_EQ(app->board->autosave.saved_marks_digest,
            app::autosave::marks_digest(*app->annotations->doc));
  now += 60'000;
  h.tap_key(sh::Key::Z, ctrl());
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(strokes_in(*app), 0u);
}

// Closing keeps the closed score's path as the current one while nothing of it stays in memory:
// a save in place on the dashboard then writes nothing over its marks, and the audition of the
// closed score is gone, all but the verdicts still on their way.
TEST_F(AppDocumentsTest, ClosingKeepsThePathEndsTheAuditionAndASaveOnTheDashboardLeavesTheMarksFile) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  draw_line(h, *app, 0.4f);
  h.tap_key(sh::Key::S, ctrl());
  h.run_frames_until_idle(*app, 4);
  const std::string saved = history::testing::slurp(docs / "score.zorv");
  ASSERT_FALSE(saved.empty());

  // An audition under way on the score, with its verdict card open and one verdict being sent.
  app->board->tools->page.audition.selection = std::make_pair(std::uint16_t{0}, tools::NormRect4{0.1f, 0.1f, 0.5f, 0.4f});
  instrument_frame::PassageAudition& audition = *app->board->tools->instruments->audition_passage;
  audition.tap_serial = 3;
  audition.position_secs = 2.5f;
  audition.audience = shared::audition_room::AuditionAudience::Room;
  app->modals->verdicts.verdict_card = modal_router::VerdictCard{};
  auto [sending, result] = base::channel<base::Result<void>>();
  app->modals->verdicts.pending.push_back(modals::PendingVerdict{std::move(result), "verdict", 1, 2});
  app->modals->verdicts.server = "http://127.0.0.1:9";

  app->close_to_dashboard();
  h.run_frame(*app);
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  EXPECT_EQ(app->document_path(), score()) << "the path stays the current one";
  EXPECT_FALSE(app->document->pdf_bytes.has_value());
  EXPECT_EQ(strokes_in(*app), 0u);
  EXPECT_FALSE(app->board->tools->page.audition.selection.has_value());
  const instrument_frame::PassageAudition& after = *app->board->tools->instruments->audition_passage;
  EXPECT_EQ(after.tap_serial, 0u);
  EXPECT_EQ(after.position_secs, 0.0f);
  EXPECT_EQ(after.audience, shared::audition_room::AuditionAudience::JustMe);
  EXPECT_FALSE(app->modals->verdicts.verdict_card.has_value()) << "the card about a bar of the closed score goes";
  EXPECT_EQ(app->modals->verdicts.pending.size(), 1u) << "a verdict on its way is kept";
  EXPECT_EQ(app->modals->verdicts.server, "http://127.0.0.1:9");

  // Ctrl+S and File > Save on the dashboard: the closed score's marks stay in their file.
  const std::size_t toasts_before = board_toasts(*app).size();
  h.tap_key(sh::Key::S, ctrl());
  h.run_frames_until_idle(*app, 4);
  ui::chrome::MenuRow row;
  row.action = ui::chrome::MenuAction::Save;
  app->menus->picked = row;
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(history::testing::slurp(docs / "score.zorv"), saved);
  EXPECT_EQ(board_toasts(*app).size(), toasts_before);

  // The score opened again has its marks.
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_EQ(strokes_in(*app), 1u);
}

// Closing saves the marks of a local score before they go, with no save asked for; a score
// shown in a room keeps its own file as it was (the room's marks are the room's), and the room is
// left: the dashboard, no pages, an empty document, in either case.
TEST_F(AppDocumentsTest, ClosingSavesALocalScoresMarksFirstAndNothingOfARoomsMarks) {
  sh::Harness& h = shared_harness();
  for (const bool in_room : {false, true}) {
    SCOPED_TRACE(in_room ? "in a room" : "a local score");
    fs::remove(docs / "score.zorv");
    PdfViewerApp* app = start(h);
    ASSERT_TRUE(app->open_file_path(score()));
    ASSERT_TRUE(run_until_pages(h, *app));
    h.run_frame(*app);
    if (in_room) app->mode = mode::Room{"CLOSE1", std::string("Duo"), true};
    draw_line(h, *app, 0.4f);
    ASSERT_EQ(strokes_in(*app), 1u);
    ASSERT_FALSE(fs::exists(docs / "score.zorv")) << "nothing was saved before the close";

    app->close_to_dashboard();
    h.run_frame(*app);
    EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
    EXPECT_FALSE(app->document->pdf_bytes.has_value());
    EXPECT_EQ(board_page_count(*app), 0u);
    EXPECT_EQ(strokes_in(*app), 0u);
    if (in_room) {
      EXPECT_FALSE(fs::exists(docs / "score.zorv")) << "the room's mark is not the score's";
    } else {
      auto written = sidecar::load_sidecar(docs / "score.zorv");
      ASSERT_TRUE(written) << written.error();
      EXPECT_EQ(written->strokes.size(), 1u) << "the mark was saved while the document still held it";
    }
  }
}

// The score open with a mark drawn that cannot be saved: the sidecar's name is taken by a folder.
class UnsavedMarksTest : public AppDocumentsTest {
 protected:
  PdfViewerApp* open_with_unsaveable_mark(sh::Harness& h) {
    PdfViewerApp* app = start(h);
    EXPECT_TRUE(app->open_file_path(score()));
    EXPECT_TRUE(run_until_pages(h, *app));
    h.run_frame(*app);
    fs::create_directory(docs / "score.zorv");
    draw_line(h, *app, 0.4f);
    return app;
  }
};

// A save that cannot be written does not let the marks go with the score: closing and quitting
// ask, and saving them elsewhere lets the close go on with the marks in the new file.
TEST_F(UnsavedMarksTest, MarksThatCannotBeSavedAreAskedAboutBeforeCloseOrQuit) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open_with_unsaveable_mark(h);
  ASSERT_EQ(strokes_in(*app), 1u);

  app->close_to_dashboard();
  h.run_frames_until_idle(*app, 4);
  EXPECT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode)) << "the score stays open";
  EXPECT_EQ(strokes_in(*app), 1u);
  ASSERT_TRUE(app->documents->unsaved);
  EXPECT_FALSE(app->documents->unsaved->quitting);
  EXPECT_FALSE(app->documents->unsaved->reason.empty());
  const char* window = modal_router::kUnsavedMarksWindowId;
  ASSERT_TRUE(window_rect(h, window)) << "the question is on the screen";

  // Trying again fails the same way and asks again; Cancel keeps the score.
  ASSERT_TRUE(click_in(h, window, "Try Again"));
  h.run_frames_until_idle(*app, 4);
  EXPECT_TRUE(app->documents->unsaved);
  ASSERT_TRUE(click_in(h, window, "Cancel"));
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(app->documents->unsaved);
  EXPECT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));

  // Quitting asks too, and the window stays.
  EXPECT_FALSE(app->may_close());
  ASSERT_TRUE(app->documents->unsaved);
  EXPECT_TRUE(app->documents->unsaved->quitting);
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(click_in(h, window, "Cancel"));
  h.run_frames_until_idle(*app, 4);

  // Saved elsewhere: the close goes on, and the marks are in the file chosen.
  app->close_to_dashboard();
  h.run_frames_until_idle(*app, 4);
  answer_save_dialog(*app, docs / "kept.zorv");
  ASSERT_TRUE(click_in(h, window, "Save Elsewhere..."));
  h.run_frames_until_idle(*app, 4);
  h.run_frame(*app);  // the frame the question asks for after the file was chosen
  EXPECT_FALSE(app->documents->unsaved) << (app->documents->unsaved ? app->documents->unsaved->reason : "")
                                        << " path " << app->document_path().value_or("").string();
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  auto kept = sidecar::load_sidecar(docs / "kept.zorv");
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(kept->strokes.size(), 1u);
}

// Letting the marks go is the user's choice, and then the quit goes ahead.
TEST_F(UnsavedMarksTest, QuittingWithoutSavingIsTheUsersChoice) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open_with_unsaveable_mark(h);
  EXPECT_FALSE(app->may_close());
  // A window sized to its contents is laid out in its first frame and shown in the next: the
  // question is clicked where it stands once shown, as the window keeps drawing while it is open.
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(click_in(h, modal_router::kUnsavedMarksWindowId, "Quit Without Saving"));
  bool closed = false;
  for (int i = 0; i < 4; ++i) closed = h.run_frame(*app).close_requested || closed;
  EXPECT_TRUE(closed) << "the window is asked to close";
  EXPECT_FALSE(app->documents->unsaved);
  EXPECT_TRUE(app->may_close());
}

// The window is cleared with 9/9/9 at alpha 180 whatever shows, and the board fills its own
// area with the canvas colour of the theme (its window keeps its background).
TEST_F(AppDocumentsTest, TheWindowsClearColourIsOneDarkVeilAndTheBoardPaintsItsOwnBackground) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  const std::array<float, 4> veil = {9.0f / 255.0f, 9.0f / 255.0f, 9.0f / 255.0f, 180.0f / 255.0f};
  h.run_frame(*app);
  EXPECT_EQ(app->clear_color(), veil) << "on the start page";
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  EXPECT_EQ(app->clear_color(), veil) << "with the pages shown";
  const ImGuiWindow* board = ImGui::FindWindowByName("##board");
  ASSERT_NE(board, nullptr);
  EXPECT_FALSE(board->Flags & ImGuiWindowFlags_NoBackground);
}

TEST_F(AppDocumentsTest, ASidecarAloneOpensWithItsEmbeddedPdfAndItsMarks) {
  // The sidecar was sent without its PDF: the score comes out of the sidecar itself.
  sidecar::SidecarState state;
  model::StrokeData stroke;
  stroke.id = "s1";
  stroke.author = "ada";
  stroke.page_index = 2;
  stroke.points = {{0.1f, 0.1f}, {0.4f, 0.2f}};
  stroke.thickness = 2;
  state.strokes["s1"] = stroke;
  const auto pdf_text = history::testing::slurp(score());
  state.embedded_pdf = std::vector<std::uint8_t>(pdf_text.begin(), pdf_text.end());
  history::testing::TempDir elsewhere;
  const fs::path side = elsewhere / "sent.zorv";
  history::testing::spit(side, [&] {
    const auto bytes = sidecar::encode_sidecar(state);
    return std::string(bytes.begin(), bytes.end());
  }());

  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {side.string()});
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_EQ(board_page_count(*app), 3u);
  EXPECT_EQ(app->document_path(), elsewhere / "sent.pdf");
  const auto marks = sidecar::from_doc(*app->annotations->doc).strokes;
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks.begin()->second.page_index, 2);
}

TEST_F(AppDocumentsTest, CtrlZTakesBackACropExceptForAGuestInARoom) {
  struct Case {
    const char* who;
    bool in_room;
    bool crop_kept;
  };
  const geometry::DocumentCrop crop{0.1f, 0.05f, 0.9f, 0.95f, 0};
  for (const Case c : {Case{"alone", false, false}, Case{"a guest", true, true}}) {
    SCOPED_TRACE(c.who);
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    if (c.in_room) app->mode = mode::Room{"QRT-221", std::nullopt, false};
    // The crop arrives as a change of this document (the host's, in a room) that undo would take.
    sidecar::write_document_crop(*app->annotations->doc, crop);
    ASSERT_TRUE(app->annotations->undo->can_undo());
    h.tap_key(sh::Key::Z, ctrl());
    h.run_frames_until_idle(*app, 4);
    const geometry::DocumentCrop now = document_actions::stored_crop_or_full(*app->annotations->doc);
    EXPECT_EQ(now.left == crop.left && now.top == crop.top && now.right == crop.right && now.bottom == crop.bottom,
              c.crop_kept);
  }
}

// Opening the score that is already open again keeps its document and what undo can take back;
// opening another score starts the new one with nothing to undo.
TEST_F(AppDocumentsTest, ReopeningTheOpenScoreKeepsItsUndoHistory) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  sidecar::write_document_crop(*app->annotations->doc, geometry::DocumentCrop{0.1f, 0.05f, 0.9f, 0.95f, 0});
  ASSERT_TRUE(app->annotations->undo->can_undo());
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_TRUE(app->annotations->undo->can_undo()) << "the same score: the crop can still be taken back";
  const fs::path other = docs / "other.pdf";
  fs::copy_file(score(), other);
  ASSERT_TRUE(app->open_file_path(other));
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_FALSE(app->annotations->undo->can_undo()) << "another score starts with nothing to undo";
}

TEST_F(AppDocumentsTest, WhatCannotBeOpenedLeavesTheBoardAsItWas) {
  history::testing::spit(docs / "notes.txt", "not a score");
  history::testing::spit(docs / "short.pdf", "%PD");
  history::testing::TempDir empty;
  const fs::path lonely = empty / "lonely.zorv";
  history::testing::spit(lonely, "broken");
  struct Case {
    fs::path path;
    bool score_open;  // with a score open, a sidecar without a PDF of its own would take that one
    std::string says;
  };
  // A score cut off after its first 3000 bytes, as an interrupted download leaves it.
  const std::string engraved = history::testing::slurp(fs::path(TESSALINE_SOURCE_DIR) /
                                                       "score_reader/tests/corpus/played/lilypond-suite.pdf");
  history::testing::spit(docs / "cut.pdf", engraved.substr(0, 3000));
  history::testing::spit(docs / "header-only.pdf", "%PDF-1.7\n% nothing follows\n");
  const std::string damaged = "The file is damaged or incomplete: none of its pages can be shown.";
  const Case cases[] = {
      {docs / "cut.pdf", false, damaged},
      {lonely, false, "Could not open lonely.zorv: PDF sheet music not found. Please locate the PDF file."},
      {docs / "notes.txt", true, "notes.txt is not a PDF file."},
      {docs / "short.pdf", true, "short.pdf is not a PDF file."},
      {docs / "gone.pdf", true, "Could not open gone.zorv: PDF sheet music not found. Please locate the PDF file."},
      {docs / "cut.pdf", true, damaged},
      {docs / "header-only.pdf", true, damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    std::error_code ec;
    fs::remove(docs / "score.zorv", ec);
    sh::Harness& h = shared_harness();
    PdfViewerApp* app =
        start(h, c.score_open ? std::vector<std::string>{score().string()} : std::vector<std::string>{});
    if (c.score_open) {
      ASSERT_TRUE(run_until_pages(h, *app));
      draw_line(h, *app, 0.3f);
      ASSERT_EQ(strokes_in(*app), 1u);
    }
    const std::vector<std::string> recent = recent_item_ids(*app);
    auto opened = app->open_file_path(c.path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), c.says);
    h.run_frames_until_idle(*app, 4);
    if (c.score_open) {
      // The score being left was saved first, though nothing else came of the open.
      auto saved = sidecar::load_sidecar(docs / "score.zorv");
      ASSERT_TRUE(saved) << saved.error();
      EXPECT_EQ(saved->strokes.size(), 1u);
      EXPECT_EQ(strokes_in(*app), 1u);
    }
    // Nothing is remembered of a file that did not open: the next start does not reopen it.
    EXPECT_EQ(recent_item_ids(*app), recent);
    if (c.score_open) {
      EXPECT_EQ(app->document_path(), score());
      EXPECT_EQ(board_page_count(*app), 3u);
    } else {
      EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
      EXPECT_EQ(board_page_count(*app), 0u);
    }
  }
}

// One click on the page field makes it typable: the digits go into it, not to the tools'
// shortcuts, and Enter goes to the page typed, not to the next one; nothing is gone to before
// Enter (a number is typed a digit at a time), and Escape goes nowhere.
TEST_F(AppDocumentsTest, OneClickOnThePageFieldTakesTheNumberTyped) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  for (int i = 0; i < 4; ++i) h.run_frame(*app);
  const tools::ToolType before = app->chrome->current_tool;
  ASSERT_EQ(current_page(*app), 0u);
  ASSERT_TRUE(h.click_item("##page_field"));
  h.run_frames_until_idle(*app, 4);
  h.key(sh::Key::Backspace, true);
  h.key(sh::Key::Backspace, false);
  h.run_frame(*app);
  h.text("3");
  h.run_frame(*app);
  EXPECT_EQ(app->chrome->current_tool, before) << "the digit armed no tool";
  const std::uint64_t asked = app->board->page_scrolls_asked;
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(app->board->page_scrolls_asked, asked) << "a typed digit waits for Enter";
  EXPECT_EQ(current_page(*app), 0u);
  h.tap_key(sh::Key::Enter);
  h.run_frame(*app);
  // The bar has drawn after the board: its ask waits in the queue for the next frame's commands.
  // The board is asked to go to page 3 (index 2), not to the page after the first.
  ASSERT_EQ(app->commands->queued.size(), 1u);
  EXPECT_EQ(app->commands->queued.front(),
            (commands::Queued{commands::Command::ScrollToPage, commands::PageScroll{2, commands::PageMove::Jump}}));
  h.run_frame(*app);
  EXPECT_EQ(app->board->page_scrolls_asked, asked + 1);
  h.run_frames_until_idle(*app, 12);
  EXPECT_EQ(current_page(*app), 2u);

  h.run_frames_until_idle(*app, 12);
  const std::uint64_t before_escape = app->board->page_scrolls_asked;
  ASSERT_TRUE(h.click_item("##page_field"));
  h.run_frames_until_idle(*app, 4);
  h.key(sh::Key::Backspace, true);
  h.key(sh::Key::Backspace, false);
  h.run_frame(*app);
  h.text("2");
  h.run_frame(*app);
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 12);
  EXPECT_EQ(app->board->page_scrolls_asked, before_escape) << "Escape leaves the typed number";
}

// A fast zig-zag: the window system reports three positions between two frames. The stroke
// keeps every corner, not only the position of each frame.
TEST_F(AppDocumentsTest, AFastStrokeKeepsEveryPositionReportedBetweenFrames) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  h.tap_key(sh::Key::P);
  h.run_frames_until_idle(*app, 4);
  ASSERT_EQ(app->chrome->current_tool, tools::ToolType::Pen);
  const sh::Vec2 start = on_page(*app, 0, 0.2f, 0.3f);
  constexpr int kCorners = 24;
  auto corner = [&](int i) { return sh::Vec2{start.x + 13.0f * i, start.y + (i % 2 ? 13.0f : 0.0f)}; };
  h.move_pointer(start);
  h.press();
  h.run_frame(*app);
  // Past the drag threshold first, then the corners three to a frame.
  h.move_pointer({start.x + 6, start.y});
  h.run_frame(*app);
  for (int i = 1; i <= kCorners; ++i) {
    h.move_pointer(corner(i));
    if (i % 3 == 0) h.run_frame(*app);
  }
  h.run_frame(*app);
  h.release();
  h.run_frames_until_idle(*app, 8);
  const auto strokes = sidecar::from_doc(*app->annotations->doc).strokes;
  ASSERT_EQ(strokes.size(), 1u);
  const auto& points = strokes.begin()->second.points;
  const auto& page = app->board->drawn.page_rects.at(0);
  // Each corner is a point of the stroke, the low ones and the high ones alike.
  int found = 0;
  for (int i = 1; i <= kCorners; ++i) {
    const sh::Vec2 c = corner(i);
    for (const auto& p : points)
      if (std::abs(page.min.x + p[0] * page.width() - c.x) < 1.0f &&
          std::abs(page.min.y + p[1] * page.height() - c.y) < 1.0f) {
        ++found;
        break;
      }
  }
  EXPECT_EQ(found, kCorners);
}

TEST_F(AppDocumentsTest, AScoreOpenedAfterPagesWereTurnedStartsAtItsFirstPage) {
  history::testing::spit(docs / "second.pdf", history::testing::slurp(score()));
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.tap_key(sh::Key::ArrowRight, ctrl());
  h.run_frames_until_idle(*app, 12);
  ASSERT_EQ(current_page(*app), 1u);
  ASSERT_TRUE(app->open_file_path(docs / "second.pdf"));
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 12);
  EXPECT_EQ(current_page(*app), 0u);
}

// A score opens fitted to the width of the window it is drawn in (the page's 612 points across
// the window), whatever zoom the board had; a zoom the history remembers for the file wins.
TEST_F(AppDocumentsTest, AScoreOpensAtTheWindowsWidthUnlessTheHistoryRemembersAZoom) {
  history::testing::spit(docs / "second.pdf", history::testing::slurp(score()));
  const auto remembered_zoom = [&](PdfViewerApp& app, const fs::path& file) -> std::optional<float> {
    for (const history::HistoryItem& item : history::items(*app.history))
      if (item.id == file.string()) return item.zoom_factor;
    return std::nullopt;
  };
  sh::Harness& h = shared_harness();  // 800 points wide
  // Given at start, the score opens before the first frame, at the window's width as created.
  PdfViewerApp* app = start(h, {score().string()});
  EXPECT_FLOAT_EQ(app->document->zoom_factor, 800.0f / 612.0f);
  EXPECT_EQ(remembered_zoom(*app, score()), std::optional<float>(800.0f / 612.0f));
  ASSERT_TRUE(run_until_pages(h, *app));

  history::track_item_with_name(*app->history, (docs / "second.pdf").string(), history::ItemType::LocalPdf, 2.5f,
                                std::nullopt, std::nullopt);
  ASSERT_TRUE(app->open_file_path(docs / "second.pdf"));
  EXPECT_FLOAT_EQ(app->document->zoom_factor, 2.5f);
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_FLOAT_EQ(app->document->zoom_factor, 2.5f);

  // In a wider window, a score the history does not know opens at that window's width.
  history::testing::spit(docs / "third.pdf", history::testing::slurp(score()));
  sh::HarnessOptions wide_window;
  wide_window.display_size = {1224.0f, 700.0f};
  sh::Harness wide(wide_window);
  app = start(wide);
  wide.run_frame(*app);
  ASSERT_TRUE(app->open_file_path(docs / "third.pdf"));
  EXPECT_FLOAT_EQ(app->document->zoom_factor, 2.0f);
  holder.reset();
}

TEST_F(AppDocumentsTest, APictureIsConvertedOnAWorkerAndOpensAsAOnePagePdf) {
  ASSERT_TRUE(test_support::require_tool("convert"));
  const fs::path picture = docs / "sketch.png";
  ASSERT_EQ(test_support::run_tool({"convert", "-size", "40x30", "xc:white", picture.string()}).status, 0);
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  draw_line(h, *app, 0.3f);

  // The score beside it keeps its name: the converted picture takes a free one.
  history::testing::spit(docs / "sketch.pdf", history::testing::slurp(score()));
  ASSERT_TRUE(app->open_file_path(picture));
  for (int i = 0; i < 3000 && app->documents->picture.converting; ++i) {
    h.run_frame(*app);
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_EQ(app->document_path(), docs / "sketch (2).pdf");
  EXPECT_EQ(board_page_count(*app), 1u);
  EXPECT_EQ(strokes_in(*app), 0u) << "the picture starts without the score's marks";
  EXPECT_TRUE(fs::exists(docs / "score.zorv")) << "the score's stroke was saved before it was left";
  const auto info = test_support::run_tool({"pdfinfo", (docs / "sketch (2).pdf").string()});
  EXPECT_NE(info.out.find("Pages:           1"), std::string::npos) << info.out;
}

// A converted picture opens at the zoom the history remembers for its PDF, kept within 0.25 to 5;
// a conversion whose worker ends without an answer says so and gives the board back.
TEST_F(AppDocumentsTest, AConvertedPictureTakesItsRememberedZoomAndAWorkerThatDiesGivesTheBoardBack) {
  ASSERT_TRUE(test_support::require_tool("convert"));
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  struct Case {
    const char* name;
    float remembered;
    float opens_at;
  };
  const Case cases[] = {{"wide", 7.5f, 5.0f}, {"narrow", 0.1f, 0.25f}, {"kept", 1.75f, 1.75f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path picture = docs / (std::string(c.name) + ".png");
    ASSERT_EQ(test_support::run_tool({"convert", "-size", "40x30", "xc:white", picture.string()}).status, 0);
    history::track_item_with_name(*app->history, (docs / (std::string(c.name) + ".pdf")).string(),
                                  history::ItemType::LocalPdf, c.remembered, std::nullopt, std::nullopt);
    ASSERT_TRUE(app->open_file_path(picture));
    for (int i = 0; i < 3000 && app->documents->picture.converting; ++i) {
      h.run_frame(*app);
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(app->documents->picture.converting);
    EXPECT_EQ(app->document_path(), docs / (std::string(c.name) + ".pdf"));
    EXPECT_FLOAT_EQ(app->document->zoom_factor, c.opens_at);
    EXPECT_EQ(frame_testing::board_toasts(*app).back(), "Converted image to PDF successfully!");
  }

  // The worker's sending side goes without a word: the converting screen ends in the next frame.
  {
    auto [tx, rx] = base::channel<document_actions::PictureResult>();
    app->documents->picture.channel = std::move(rx);
    app->documents->picture.converting = true;
  }
  h.run_frame(*app);
  EXPECT_FALSE(app->documents->picture.converting);
  EXPECT_FALSE(app->documents->picture.channel.has_value());
  EXPECT_EQ(frame_testing::board_toasts(*app).back(), "Image Conversion Error: thread panicked");
  EXPECT_EQ(app->document_path(), docs / "kept.pdf") << "the open score stays";
  h.run_frame(*app);
  EXPECT_FALSE(app->board->drawn.page_rects.empty()) << "the board is drawn again";
}

// While a picture is being converted the whole window is the panel that says so.
TEST_F(AppDocumentsTest, ThePictureBeingConvertedFillsTheWindowWithItsSentence) {
  ASSERT_TRUE(test_support::require_tool("convert"));
  const fs::path picture = docs / "poster.png";
  ASSERT_EQ(test_support::run_tool({"convert", "-size", "3000x3000", "gradient:white-black", picture.string()}).status, 0);
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(app->open_file_path(picture));
  int panel_frames = 0;
  for (int i = 0; i < 600 && app->documents->picture.converting; ++i) {
    h.run_frame(*app);
    if (!app->documents->picture.converting) break;
    const ImGuiWindow* panel = ImGui::FindWindowByName("##converting_picture");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->WasActive || panel->Active);
    EXPECT_EQ(panel->Size.x, ImGui::GetIO().DisplaySize.x);
    // A column centred across the window: 35 % of its height, a spinner 45 points across, 20
    // points, then the sentence in the heading style.
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    ASSERT_TRUE(app->documents->converting_drawn);
    const client::ui::chrome::ConvertingPanel& drawn = *app->documents->converting_drawn;
    EXPECT_NEAR(drawn.spinner.min.y, 0.35f * screen.y, 0.5f);
    EXPECT_NEAR(drawn.spinner.width(), 45, 0.5f);
    EXPECT_NEAR(drawn.spinner.height(), 45, 0.5f);
    EXPECT_NEAR(drawn.spinner.min.x + drawn.spinner.width() / 2, screen.x / 2, 0.5f);
    EXPECT_NEAR(drawn.sentence.min.y, drawn.spinner.max.y + 20, 0.5f);
    EXPECT_NEAR(drawn.sentence.min.x + drawn.sentence.width() / 2, screen.x / 2, 0.5f);
    EXPECT_EQ(drawn.sentence_size, client::theme::text_styles().heading);
    // The frame ends under the screen: nothing but it was drawn, neither the board nor its chrome.
    std::vector<std::string> drawn_too;
    for (const ImGuiWindow* w : GImGui->Windows)
      if (w->LastFrameActive == ImGui::GetFrameCount() && w != panel && std::string_view(w->Name) != "Debug##Default")
        drawn_too.emplace_back(w->Name);
    EXPECT_TRUE(drawn_too.empty()) << "also drawn: " << ::testing::PrintToString(drawn_too);
    if (panel_frames == 0) {
      // A tool key is read before the screen is drawn, as in every frame: P puts the pen down. A
      // stroke with the pen, which would act on the board, does nothing under it, then or once the
      // screen lifts.
      instrument_testing::set_current_tool(*app, tools::ToolType::Pen);
      h.tap_key(sh::Key::P);
      h.run_frame(*app);
      drag_in_frames(h, *app, {300, 300}, {500, 420}, 4);
    }
    ++panel_frames;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GT(panel_frames, 0) << "a 3000 by 3000 picture takes more than one frame";
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  const ImGuiWindow* after = ImGui::FindWindowByName("##converting_picture");
  EXPECT_TRUE(after == nullptr || !after->WasActive) << "the panel goes with the conversion";
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::None) << "P under the screen put the pen down";
  EXPECT_EQ(strokes_in(*app), 0u) << "no stroke drawn under the screen";
}

// On fresh settings the first run's question of what the user plays comes up over a score opened
// at start, the board drawn under it. Skipping it or choosing an instrument answers it for good
// (kept in the settings file), leaves the library on the face it showed, and the board takes the
// pen; a returning user's settings show no question at all.
TEST_F(AppDocumentsTest, OnFreshSettingsTheFirstRunsQuestionComesUpOverAScoreOpenedAtStart) {
  namespace ip = shared::instrument_profile;
  struct Case {
    const char* name;
    std::vector<std::size_t> cards;  // clicked before the answer
    bool skip;
    ip::InstrumentProfile profile;
  };
  for (const Case& c : {Case{"skipped", {}, true, {}}, Case{"guitar chosen", {1}, false, {ip::Instrument::Guitar}}}) {
    SCOPED_TRACE(c.name);
    sh::Harness& h = shared_harness();
    fs::remove(settings.path() / "history.json");  // a first start: no settings file yet
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    for (int i = 0; i < 40; ++i) h.run_frame(*app);  // the cards rise into place
    ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
    const ui::instrument_welcome::WelcomeLayout welcome = app->account->screens_layout.welcome;
    ASSERT_EQ(welcome.cards.size(), 4u) << "the instruments offered";
    EXPECT_FALSE(app->board->drawn.page_rects.empty()) << "the board is drawn under the question";
    ASSERT_TRUE(app->library);
    const library::HubView face = app->library->runtime.ui.view;

    for (std::size_t i : c.cards) {
      h.click(middle(welcome.cards[i]));
      h.run_frames_until_idle(*app, 4);
    }
    app->library->runtime.rescan_pending = false;
    h.click(middle(c.skip ? welcome.skip : welcome.continue_button));
    h.run_frames_until_idle(*app, 8);
    h.run_frame(*app);  // the frame after the answer
    EXPECT_TRUE(app->account->screens_layout.welcome.cards.empty()) << "the question is gone";
    EXPECT_TRUE(app->library->runtime.rescan_pending) << "the library's folders are looked at again";
    EXPECT_TRUE(app->history->config.instrument_onboarding_seen);
    EXPECT_EQ(app->history->config.instrument_profile, c.profile);
    ASSERT_TRUE(app->history->flush_saves());
    const history::HistoryConfig saved = history::HistoryManager::at(settings.path() / "history.json").config;
    EXPECT_TRUE(saved.instrument_onboarding_seen) << "kept in the settings file";
    EXPECT_EQ(saved.instrument_profile, c.profile);
    EXPECT_EQ(app->library->runtime.ui.view, face) << "the library stays on its face";
    ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
    EXPECT_FALSE(app->board->drawn.page_rects.empty());
    draw_line(h, *app, 0.5f);
    EXPECT_EQ(strokes_in(*app), 1u) << "the board takes the pen";
    holder.reset();
  }

  // The settings of a returning user (the fixture's, made afresh) show no question.
  frame_testing::use_own_folders(home.path(), settings.path());
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  for (int i = 0; i < 40; ++i) h.run_frame(*app);
  EXPECT_TRUE(app->account->screens_layout.welcome.cards.empty());
  EXPECT_FALSE(app->board->drawn.page_rects.empty());
}

// The layout stored in the settings file is read by its name alone: the same name written as a
// one-key object makes the whole file unreadable, and the program starts on the defaults, one
// page under another and no user name.
TEST_F(AppDocumentsTest, AStoredLayoutOpensByItsNameAndTheObjectFormStartsOnTheDefaults) {
  using M = shared::page_view::PageViewMode;
  const struct {
    const char* value;
    M layout;
    const char* username;
  } rows[] = {
      {R"("TwoPage")", M::TwoPage, "ana"},
      {R"({"TwoPage": null})", M::Single, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    history::HistoryConfig stored;
    stored.username = "ana";
    stored.instrument_onboarding_seen = true;
    std::string text = history::write_history_json(stored);
    const std::string single = R"("page_view_mode": "Single")";
    ASSERT_NE(text.find(single), std::string::npos);
    text.replace(text.find(single), single.size(), std::string(R"("page_view_mode": )") + row.value);
    history::testing::spit(settings.path() / "history.json", text);

    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    h.run_frames_until_idle(*app, 8);
    EXPECT_EQ(app->history->config.username, row.username);
    EXPECT_EQ(app->history->config.page_view_mode, row.layout);
    EXPECT_EQ(app->board->page_view.own_page_view_mode, row.layout);
    const auto& pages = app->board->drawn.page_rects;
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages.at(1).min.y == pages.at(0).min.y, row.layout == M::TwoPage) << "the first two pages side by side";
    holder.reset();
  }
}

// A picture opened in a room changes nothing until its PDF is there: a picture that cannot be
// converted says why and leaves the room and the score as they were.
TEST_F(AppDocumentsTest, APictureThatCannotBeConvertedLeavesTheRoomAsItWas) {
  const fs::path picture = docs / "broken.png";
  history::testing::spit(picture, "this is no picture");
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->mode = mode::Room{"QRT-221", std::nullopt, false};
  ASSERT_TRUE(app->open_file_path(picture));
  EXPECT_TRUE(std::holds_alternative<mode::Room>(app->mode)) << "not left while the picture converts";
  for (int i = 0; i < 3000 && app->documents->picture.converting; ++i) {
    h.run_frame(*app);
    std::this_thread::sleep_for(10ms);
  }
  h.run_frame(*app);
  ASSERT_FALSE(app->documents->picture.converting);
  EXPECT_TRUE(std::holds_alternative<mode::Room>(app->mode)) << "a failed conversion leaves no room";
  ASSERT_FALSE(frame_testing::board_toasts(*app).empty());
  EXPECT_EQ(frame_testing::board_toasts(*app).back().rfind("That image could not be read", 0), 0u)
      << frame_testing::board_toasts(*app).back();
  EXPECT_EQ(app->document_path(), score());
}

// A sidecar opened in a room whose score has not come yet: its PDF is searched for while the room
// is still joined, so one whose PDF is nowhere says so and leaves the room as it was, and one
// whose PDF lies beside it opens it and leaves the room.
TEST_F(AppDocumentsTest, ASidecarOpenedInARoomLeavesItOnlyWhenItsPdfIsFound) {
  history::testing::TempDir empty;
  const fs::path lonely = empty / "lonely.zorv";
  history::testing::spit(lonely, "not a sidecar that reads");
  const fs::path beside = docs / "beside.pdf";
  fs::copy_file(score(), beside);
  history::testing::spit(docs / "beside.zorv", "not a sidecar that reads either");
  struct Case {
    fs::path sidecar;
    bool opens;
  };
  for (const Case& c : {Case{lonely, false}, Case{docs / "beside.zorv", true}}) {
    SCOPED_TRACE(c.sidecar.string());
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h);
    h.run_frame(*app);
    app->mode = mode::Room{"QRT-221", std::nullopt, false};
    const auto opened = app->open_file_path(c.sidecar);
    EXPECT_EQ(bool(opened), c.opens);
    if (c.opens) {
      EXPECT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode)) << "the room left";
      EXPECT_EQ(app->document_path(), beside);
    } else {
      EXPECT_EQ(opened.error(), "Could not open lonely.zorv: PDF sheet music not found. Please locate the PDF file.");
      ASSERT_TRUE(std::holds_alternative<mode::Room>(app->mode)) << "still in the room";
      EXPECT_EQ(std::get<mode::Room>(app->mode).code, "QRT-221");
    }
  }
}

// The File menu's open of a sidecar whose PDF is nowhere says so in the open's own sentence.
TEST_F(AppDocumentsTest, TheFileMenusOpenOfASidecarWithoutItsPdfSaysSoInItsOwnWords) {
  const fs::path alone = docs / "alone";
  fs::create_directories(alone);
  history::testing::spit(alone / "lonely.zorv", "not a sidecar that reads");
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  h.run_frame(*app);
  queue_import(*app, alone / "lonely.zorv");
  EXPECT_FALSE(documents::open_with_dialog(*app));
  ASSERT_FALSE(frame_testing::board_toasts(*app).empty());
  EXPECT_EQ(frame_testing::board_toasts(*app).back(),
            "Could not open lonely.zorv: PDF sheet music not found. Please locate the PDF file.");
}

// The application's pick of a file to open, in a run without a window: the queued path, taken by
// the first pick; the next finds nothing, as a cancelled dialog does.
TEST_F(AppDocumentsTest, TheFileToOpenIsTheQueuedPathTakenOnce) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  h.run_frame(*app);
  queue_import(*app, score());
  EXPECT_EQ(app->pick_open_path(), std::optional<std::filesystem::path>(score()));
  EXPECT_EQ(app->pick_open_path(), std::nullopt);
}

TEST_F(AppDocumentsTest, TheFileMenusExportWritesTheMarkedPdf) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  draw_line(h, *app, 0.4f);
  const fs::path target = docs / "score (marked).pdf";
  answer_save_dialog(*app, target);
  const std::size_t toasts_before = board_toasts(*app).size();
  ui::chrome::MenuRow row;
  row.action = ui::chrome::MenuAction::ExportPdf;
  app->menus->picked = row;
  h.run_frame(*app);
  ASSERT_TRUE(fs::exists(target));
  EXPECT_EQ(board_toasts(*app).size(), toasts_before) << "a plain export shows no toast";
  EXPECT_EQ(test_support::run_tool({"qpdf", "--check", target.string()}).status, 0);
  const auto info = test_support::run_tool({"pdfinfo", target.string()});
  EXPECT_NE(info.out.find("Pages:           3"), std::string::npos) << info.out;
  // Poppler draws the stroke where it was drawn: across the middle of the page at 0.4 of its
  // height (the page is 300 x 400 points, one pixel a point at 72 dpi); elsewhere the page is as
  // the unmarked score renders.
  const std::string marked = poppler_page(docs.path(), target, "marked");
  const std::string plain = poppler_page(docs.path(), score(), "plain");
  ASSERT_EQ(marked.size(), 300u * 400u);
  ASSERT_EQ(plain.size(), 300u * 400u);
  auto changed_near = [&](int x, int y) { return documents_test::changed_near(marked, plain, x, y); };
  for (int x : {80, 135, 190}) EXPECT_GT(changed_near(x, 160), 0) << "the stroke crosses x = " << x;
  EXPECT_EQ(changed_near(135, 300), 0) << "the page is unchanged away from it";
  EXPECT_EQ(changed_near(20, 160), 0) << "the stroke starts at 0.2 of the width";
}

// Without the PDF's bytes in memory (a room whose score has not come yet, the one place the menu
// stands with no score), Export to PDF still starts over: the tape flag is cleared and the save
// dialog opens; only then does the export stop, writing nothing.
TEST_F(AppDocumentsTest, ExportWithoutThePdfsBytesOpensTheDialogAndWritesNothing) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  app->mode = mode::Room{"NOPDF1", std::nullopt, false};
  ASSERT_FALSE(app->document->pdf_bytes.has_value());
  h.run_frame(*app);
  const fs::path target = docs / "nothing.pdf";
  int asked = 0;
  answer_save_dialog(*app, target, &asked);
  app->documents->export_state.include_masking_tape = true;
  const std::size_t toasts_before = board_toasts(*app).size();
  ui::chrome::MenuRow row;
  row.action = ui::chrome::MenuAction::ExportPdf;
  app->menus->picked = row;
  h.run_frame(*app);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(app->documents->export_state.include_masking_tape);
  EXPECT_FALSE(app->modals->export_dialog.has_value());
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(board_toasts(*app).size(), toasts_before);
}

// A save or an export whose file cannot be written (a folder stands at its name) says so on the
// error output alone: no toast comes up, and the folder is left as it was.
TEST_F(AppDocumentsTest, ASaveOrExportThatCannotBeWrittenSaysSoOnTheErrorOutputOnly) {
  struct Case {
    const char* what;
    const char* blocked;  // the name the folder takes, in the score's folder
    bool export_pdf;
    const char* line;
  } cases[] = {
      {"Ctrl+S", "score.zorv", false, "Failed to save .zorv file: "},
      {"Export to PDF", "score (marked).pdf", true, "Failed to export PDF: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    h.run_frame(*app);
    const fs::path blocked = docs / c.blocked;
    fs::create_directory(blocked);
    const std::size_t toasts_before = board_toasts(*app).size();
    ::testing::internal::CaptureStderr();
    if (c.export_pdf) {
      answer_save_dialog(*app, blocked);
      ui::chrome::MenuRow row;
      row.action = ui::chrome::MenuAction::ExportPdf;
      app->menus->picked = row;
      h.run_frame(*app);
    } else {
      h.tap_key(sh::Key::S, ctrl());
      h.run_frames_until_idle(*app, 4);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    ASSERT_EQ(board_toasts(*app).size(), toasts_before) << board_toasts(*app).back();
    EXPECT_TRUE(fs::is_directory(blocked));
    fs::remove(blocked);
  }
}


// The score's reading lends the transposition the document's own bytes: the PDF is held once
// while it is open, and a document opened anew is read from its new bytes.
TEST_F(AppDocumentsTest, TheReadingOfTheScoreSharesTheDocumentsBytes) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  auto read = [&] {
    return test_support::eventually([&] {
      h.advance(std::chrono::milliseconds(500));
      h.run_frame(*app);
      return app->ticks->reading && app->ticks->reading->pages;
    });
  };
  ASSERT_TRUE(read()) << "the score is read in the background";
  const auto& bytes = app->document->pdf_bytes;
  ASSERT_TRUE(bytes);
  EXPECT_EQ(ticks::transposition_deps(*app)->pdf(), &bytes) << "the document's bytes, not a copy";
  EXPECT_FALSE(bytes.ready()) << "the reading, the score map and the pages read the file where they need, never whole";
  EXPECT_EQ(app->ticks->reading->pages.get(), modals::score_reading(*app).get()) << "the reading's pages, not a copy";
  const auto first = bytes.shared();

  queue_import(*app, score());
  h.tap_key(sh::Key::O, ctrl());
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(read());
  EXPECT_NE(app->document->pdf_bytes.shared().get(), first.get()) << "the file read again";
  EXPECT_EQ(ticks::transposition_deps(*app)->pdf(), &app->document->pdf_bytes);
  EXPECT_EQ(*first, *app->document->pdf_bytes) << "the earlier taker keeps its bytes unchanged";
}

// The whole score's reading waits for the page in view: in no frame does it run before that page
// is drawn (or its load has ended), and once it is, the reading comes and is of this score.
TEST_F(AppDocumentsTest, TheScoreIsReadOnceThePageInViewIsDrawn) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  const ::client::reading::HiddenBars& reading = *app->modals->hidden_bars;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!reading.pages && std::chrono::steady_clock::now() < deadline) {
    h.run_frame(*app);
    const canvas::PageLoad& load = app->board->pages;
    const std::size_t page = app->board->canvas.current_page;
    const bool drawn = !load.channel || (page < load.textures.size() && !load.textures[page].placeholder);
    if (!drawn) {
      EXPECT_FALSE(reading.reading_channel) << "the reading started before the page in view was drawn";
      EXPECT_TRUE(modals::score_reading_running(*app)) << "a reading waiting to start is under way for its askers";
    }
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(reading.pages) << "the reading never came";
  EXPECT_EQ(reading.pages->size(), 3u);
  EXPECT_FALSE(reading.start_pending);
}

// A leading page is shown with its content's bounds already on the board: they come with its
// image, on the same pixels, so that no frame shows a page whose content the board does not know.
TEST_F(AppDocumentsTest, ALeadingPageIsShownWithTheBoundsOfItsContent) {
  sh::Harness& h = shared_harness();
  const fs::path twenty = fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/pdf/score-20.pdf";
  PdfViewerApp* app = start(h, {twenty.string()});
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  std::size_t shown = 0;
  std::optional<std::size_t> without_bounds;
  while (!without_bounds && !all_pages_arrived(*app) && std::chrono::steady_clock::now() < deadline) {
    h.run_frame(*app);
    const canvas::PageLoad& load = app->board->pages;
    shown = 0;
    for (std::size_t p = 0; p < load.textures.size() && p < pdf::kContentBoundsPages; ++p) {
      if (load.textures[p].placeholder) continue;
      ++shown;
      if (p >= load.content_bounds.size() || !load.content_bounds[p]) without_bounds = p;
    }
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_FALSE(without_bounds) << "page " << without_bounds.value_or(0) << " shown before its content's bounds came";
  EXPECT_GE(shown, 1u) << "no page of the score was shown";
}

// The board's pages come to it as unmultiplied RGBA, four bytes a pixel, each page's picture at
// the size its points give at the board's scale.
TEST_F(AppDocumentsTest, TheBoardsPagesComeAsRgba) {
  sh::Harness& h = shared_harness();
  const fs::path twenty = fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/pdf/score-20.pdf";
  PdfViewerApp* app = start(h, {twenty.string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const canvas::RecordingTextureStore& store = recorded_textures(*app);
  const canvas::PageLoad& load = app->board->pages;
  std::size_t pages = 0;
  for (const auto& up : store.uploads)
    for (std::size_t p = 0; p < load.sizes.size(); ++p) {
      if (up.name != canvas::page_texture_name(p, false)) continue;
      ++pages;
      EXPECT_EQ(up.channels, 4u) << "page " << p;
      const auto size = pdf::render_size(load.sizes[p], load.scale);
      ASSERT_TRUE(size);
      EXPECT_EQ(up.width, size->first) << "page " << p;
      EXPECT_EQ(up.height, size->second) << "page " << p;
    }
  EXPECT_GE(pages, 1u) << "no page picture reached the board";
}

// A document's first frame, drawn before its page sizes have come, knows no page to turn to: the
// loader stays free to draw the page in view while that frame is drawn (it is held only once it
// has sent that page), so that the image reaches the next frame.
TEST_F(AppDocumentsTest, TheFirstFrameBeforeThePageSizesLeavesTheLoaderToDrawThePageInView) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  canvas::PageLoad& load = app->board->pages;
  ASSERT_EQ(load.kind, pdf::LoadKind::Document);
  ASSERT_EQ(load.page_count(), 0u) << "no frame has taken the sizes yet";
  // The test is the loader from here: the opening's job gives way to a channel and wants the test
  // holds, set as the opening sets them (held after the page in view only).
  auto [sender, receiver] = pdf::make_load_channel();
  load.channel = std::make_unique<pdf::LoadReceiver>(std::move(receiver));
  load.wants = std::make_shared<pdf::PageWants>();
  load.wants->hold_back(0, pdf::kFirstScreenHeldAtMost);
  h.run_frame(*app);
  ASSERT_EQ(load.page_count(), 0u);
  EXPECT_FALSE(load.wants->held_back()) << "the first frame holds back no drawing";
  // The sizes and the page in view come; the loader, having sent that page, waits until a frame
  // has shown it, then goes on.
  ASSERT_TRUE(sender.send(pdf::PageSizes{std::vector<geometry::PageSize>(3, geometry::PageSize{612, 792}), false}));
  ASSERT_TRUE(sender.send(pdf::PageImage(pdf::RgbaImage{306, 396, std::vector<std::uint8_t>(306u * 396u * 4u, 255)}, 0)));
  load.wants->image_sent(0);
  EXPECT_TRUE(load.wants->held_back());
  h.run_frame(*app);
  EXPECT_FALSE(canvas::page_lacks_image(load, 0)) << "the frame after the first shows the page";
  h.run_frame(*app);
  EXPECT_FALSE(load.wants->held_back()) << "let go once the page is on the screen";
}

// What the first screen does not show waits until a frame has shown the page in view drawn: the
// loader draws none of its neighbours, and the whole score's reading and the library's card of the
// score (each reads the whole file) do not start. From the frame after, each of them comes. The
// score map's probe does not wait: it starts in the first frame with the score's bytes, reading
// only its sampled pages, none of the file whole.
TEST_F(AppDocumentsTest, WhatTheFirstScreenDoesNotShowWaitsForItAndThenComes) {
  sh::Harness& h = shared_harness();
  const std::uint64_t sent_before = pdf::page_images_sent();
  PdfViewerApp* app = start(h, {score().string()});
  // The first page is on its way before the first frame, as in a window, whose first frame
  // begins once the toolkit's renderer is set up.
  ASSERT_TRUE(test_support::eventually([&] { return pdf::page_images_sent() > sent_before; }));
  const ::client::reading::HiddenBars& reading = *app->modals->hidden_bars;
  const document_actions::ScoreMapState& map = app->ticks->score_map;
  library::LibraryManager* lib = library_calls::manager(*app);
  ASSERT_NE(lib, nullptr);
  const auto in_library = [&] {
    const auto& scores = lib->manifest().scores;
    return std::any_of(scores.begin(), scores.end(),
                       [&](const shared::library::ScoreRecord& r) { return r.file_path == score().string(); });
  };
  const auto nothing_started = [&](const char* when) {
    EXPECT_FALSE(app->document->pdf_bytes.ready()) << "the file read whole, " << when;
    EXPECT_FALSE(reading.reading_channel || reading.pages) << "the reading, " << when;
    EXPECT_EQ(lib->in_flight(), 0u) << "the library's card, " << when;
    EXPECT_FALSE(in_library()) << when;
  };
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  const std::uint64_t key = document_actions::pdf_key_of(app->document->pdf_bytes);
  while (!app->first_screen_up && std::chrono::steady_clock::now() < deadline) {
    nothing_started("before the first screen");
    h.run_frame(*app);
    // Every frame from the first, the one that puts the first screen up among them, has the probe
    // of this score started (or answered).
    EXPECT_EQ(map.probe_key, std::optional<std::uint64_t>(key)) << "the score map's probe, in a frame of the board";
    EXPECT_TRUE(map.probe || map.eligibility) << "the probe's worker, started";
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(app->first_screen_up);
  const canvas::PageLoad& load = app->board->pages;
  ASSERT_FALSE(canvas::page_lacks_image(load, 0)) << "the frame that put the first screen up drew the first page";
  // The loader sent the page and waits, drawing no neighbour, for the frame that shows it to be
  // up (unless another job wants the PDF engine it holds); the frame after lets it go on.
  EXPECT_TRUE(test_support::eventually([&] { return load.wants && load.wants->held_back(); }));
  nothing_started("in the frame that showed the first page");
  h.run_frame(*app);
  EXPECT_FALSE(load.wants && load.wants->held_back()) << "let go once the page is on the screen";

  EXPECT_TRUE(test_support::eventually([&] {
    h.advance(100ms);
    h.run_frame(*app);
    return reading.pages && map.eligibility && in_library() && !canvas::page_lacks_image(load, 1) &&
           !canvas::page_lacks_image(load, 2);
  })) << "reading " << bool(reading.pages) << ", probe " << map.eligibility.has_value() << ", library "
      << in_library() << ", page 2 " << !canvas::page_lacks_image(load, 1);
  EXPECT_EQ(reading.pages->size(), 3u);
  // The reading, the score map's probe and the page sizes read the file where they need.
  EXPECT_FALSE(app->document->pdf_bytes.ready()) << "the file read whole after the first screen";
  EXPECT_EQ(*app->document->pdf_bytes, *base::read_file_bytes(score())) << "the file's bytes, when asked for";
}

// The library is open once the application is built, before any frame; a score it knows is
// marked opened by the opening itself (its record, else its sidecar's).
TEST_F(AppDocumentsTest, TheLibraryIsOpenFromTheStartAndTheOpeningMarksAKnownScoreOpened) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  ASSERT_TRUE(app->library->runtime.manager) << "opened with the application";
  library::LibraryManager& lib = *app->library->runtime.manager;
  // The program's start wrote the sample scores into the new library.
  ASSERT_EQ(lib.manifest().scores.size(), 3u);
  for (const auto& s : lib.manifest().scores) EXPECT_TRUE(s.is_sample) << s.title;
  lib.add_file_async(score().string(), std::nullopt);
  ASSERT_TRUE(test_support::eventually([&] {
    h.run_frame(*app);
    return lib.manifest().scores.size() == 4;
  }));
  const auto opened_at = [&] {
    for (const auto& s : lib.manifest().scores)
      if (fs::path(s.file_path) == score()) return s.last_opened;
    return std::uint64_t{0};
  };
  ASSERT_EQ(opened_at(), 0u);
  ASSERT_TRUE(app->open_file_path(score()));
  EXPECT_NE(opened_at(), 0u) << "marked by the opening, before the next frame";
}

// Every page job opens its own document and closes it at its end: the check the opening makes and
// the load that draws the pages each open the file, and once the load has ended no document of the
// engine is left open.
TEST_F(AppDocumentsTest, TheOpeningsCheckAndItsLoadEachOpenTheirOwnDocumentAndCloseIt) {
  sh::Harness& h = shared_harness();
  ASSERT_TRUE(test_support::eventually([] { return pdf::documents_open() == 0; })) << "a job of an earlier test";
  const std::uint64_t opened_before = pdf::shared_documents_opened();
  PdfViewerApp* app = start(h, {score().string()});
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!app->first_screen_up && std::chrono::steady_clock::now() < deadline) {
    h.run_frame(*app);
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(app->first_screen_up);
  ASSERT_FALSE(canvas::page_lacks_image(app->board->pages, 0));
  EXPECT_EQ(pdf::shared_documents_opened() - opened_before, 2u) << "the check's document and the load's";
  ASSERT_TRUE(test_support::eventually([&] {
    h.run_frame(*app);
    return app->board->pages.channel == nullptr;
  })) << "the load ends";
  EXPECT_TRUE(test_support::eventually([] { return pdf::documents_open() == 0 && !pdf::engine_lock_held(); }))
      << "no document is left open once the load has ended";
}

// The board lays out every page of a score at its own size from the first frame that knows the
// pages: a smaller page after the one the score opens at is never laid out at that page's size.
TEST_F(AppDocumentsTest, TheBoardLaysOutEveryPageAtItsOwnSizeFromTheFirst) {
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  const fs::path mixed = docs.path() / "mixed.pdf";
  ASSERT_EQ(test_support::run_tool({"qpdf", "--empty", "--pages", pdf_test::fixture("etude.pdf").string(),
                                    pdf_test::fixture("etude-cropped.pdf").string(),
                                    pdf_test::fixture("etude.pdf").string(), "--", mixed.string()})
                .status,
            0);
  std::vector<geometry::PageSize> own;
  {
    auto engine = pdf::bind_pdfium();
    ASSERT_TRUE(engine) << engine.error();
    auto doc = (*engine)->open_document(pdf_test::read_file(mixed));
    ASSERT_TRUE(doc) << doc.error();
    for (std::size_t i = 0; i < (*doc)->page_count(); ++i) own.push_back((*doc)->page_size(i).value());
  }
  ASSERT_EQ(own.size(), 3u);
  ASSERT_FALSE(own[1] == own[0]) << "the cropped page is smaller";
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {mixed.string()});
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!app->board->pages.sizes_known && std::chrono::steady_clock::now() < deadline) {
    h.run_frame(*app);
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(app->board->pages.sizes_known);
  ASSERT_EQ(app->board->pages.sizes.size(), own.size());
  for (std::size_t i = 0; i < own.size(); ++i)
    EXPECT_TRUE(app->board->pages.sizes[i] == own[i]) << "page " << i << " in the first frame that knows the pages";
}

// The file's bytes are read once the first screen is up, from the file opened: a score saved over
// it meanwhile (written beside and renamed over, as editors save) changes neither the pages shown
// nor the PDF the marks are saved with.
TEST_F(AppDocumentsTest, TheMarksAreSavedWithThePdfOpenedThoughItsFileWasSavedOverSince) {
  sh::Harness& h = shared_harness();
  const std::vector<std::uint8_t> opened = *base::read_file_bytes(score());
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(app->document->pdf_bytes.has_value());
  EXPECT_FALSE(app->document->pdf_bytes.ready()) << "opening reads none of the file";
  frame_testing::write_blank_score(docs / "new.pdf", 2);
  fs::rename(docs / "new.pdf", score());
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_EQ(app->board->pages.page_count(), 3u) << "the pages of the score opened";
  draw_line(h, *app, 0.3f);
  h.tap_key(sh::Key::S, ctrl());
  h.run_frames_until_idle(*app, 4);
  auto written = sidecar::load_sidecar(docs / "score.zorv");
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(written->strokes.size(), 1u);
  ASSERT_TRUE(written->embedded_pdf.has_value());
  EXPECT_TRUE(*written->embedded_pdf == opened) << "the PDF opened, not the one saved over it";
}

// The hands the pointer becomes over the board: the open hand over a mark the Mover can pick up,
// the closed hand while it drags it, the toolkit's shapes again after.
TEST_F(AppDocumentsTest, TheMoverShowsTheOpenHandOverAMarkAndTheClosedHandWhileDraggingIt) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  draw_line(h, *app, 0.3f);
  h.tap_key(sh::Key::V);  // the Mover
  h.run_frames_until_idle(*app, 4);
  ASSERT_EQ(app->chrome->current_tool, tools::ToolType::Mover);
  const auto shape = [&] {
    ImGui::SetCurrentContext(h.imgui());
    return ImGui::GetMouseCursor();
  };

  const sh::Vec2 on_line = on_page(*app, 0, 0.45f, 0.3f);
  h.move_pointer(on_line);
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(shape(), platform::shell::kCursorGrab) << "over the stroke";

  h.press();
  h.run_frame(*app);
  for (int i = 1; i <= 6; ++i) {
    h.move_pointer({on_line.x + 4.0f * i, on_line.y + 6.0f * i});
    h.run_frame(*app);
    if (i > 2) {
      EXPECT_EQ(shape(), platform::shell::kCursorGrabbing) << "dragging, step " << i;
    }
  }
  h.release();
  h.run_frames_until_idle(*app, 3);
  h.move_pointer(on_page(*app, 0, 0.5f, 0.9f));
  h.run_frames_until_idle(*app, 3);
  EXPECT_NE(shape(), platform::shell::kCursorGrab) << "away from every mark";
  EXPECT_NE(shape(), platform::shell::kCursorGrabbing);
}

// Every feature that moves the board to a page asks for it through the ScrollToPage command, which
// the board alone carries out: each is driven to the moment it turns the page, and the board is
// asked once and lands there with nothing left pending.
namespace cmd = client::frame::commands;

// Whether a ScrollToPage waits in the queue.
bool page_move_queued(const PdfViewerApp& app) {
  const auto& q = app.commands->queued;
  return std::any_of(q.begin(), q.end(), [](const cmd::Queued& c) { return c.command == cmd::Command::ScrollToPage; });
}

// A title page without bars, then the two bars of the reading on the second page.
void put_bars_after_a_title(PdfViewerApp& app) {
  put_two_bar_reading(app);
  auto pages = read_pages(app);
  score_reader::notation::PageNotation title;
  title.size_pts = {300, 400};
  pages.insert(pages.begin(), title);
  put_pages(app, std::move(pages));
}

TEST_F(AppDocumentsTest, EveryFeatureTurnsThePageThroughTheBoardsCommand) {
  sh::Harness& h = shared_harness();
  const fs::path other = docs.path() / "other.pdf";
  frame_testing::write_blank_score(other, 3);
  PdfViewerApp* app = nullptr;
  struct Row {
    const char* feature;
    std::size_t from;
    // The scene, set before the count starts (it may ask the board for a page itself).
    std::function<void()> set;
    std::function<void()> act;
    std::size_t to;
    // How many scrolls the board is asked for, and how many of them come as the command: one,
    // unless the row says why.
    std::uint64_t asks = 1;
    std::uint64_t commanded = 1;
  };
  const Row rows[] = {
      {"score playback following the music", 0,
       [&] {
         put_bars_after_a_title(*app);
         app->audio_output_mode = 1;
         set_audition_tempo(*app, 60, 1.0f);
       },
       [&] {
         ASSERT_TRUE(practice::score_playback::toggle_score_playback(*app->score_play, score_playback::deps(*app)));
       },
       1},
      // The pedal is the board's own: it takes the board's road without the command.
      {"the pedal's Page Down", 0, {}, [&] { h.tap_key(sh::Key::PageDown); }, 1, 1, 0},
      // The passage plays on the first page: the scene's jump away from it is asked, then the
      // audition's turn back to the notes sounding.
      {"the passage audition keeping its notes in view", 0,
       [&] {
         put_two_bar_reading(*app);
         set_audition_tempo(*app, 60, 1.0f);
         instrument_testing::set_current_tool(*app, tools::ToolType::PassageAudition);
         h.run_frames_until_idle(*app, 3);
         drag_in_frames(h, *app, on_page(*app, 0, 0.05f, 0.35f), on_page(*app, 0, 0.95f, 0.5f), 6);
         ASSERT_TRUE(audition_passage(*app) && audition_passage(*app)->playable);
         app->audio_output_mode = 1;
         h.click(on_page(*app, 0, 0.5f, 0.48f));
         ASSERT_TRUE(frames_until(h, *app, [&] { return audition_has_player(*app); }, 5.0));
       },
       [&] { scroll_to_page(*app->board, 1); }, 0, 2, 1},
      // The score is opened again with the pages: its board starts at the top, then turns to the
      // page in view, now two further down.
      {"blank pages added before the first", 1, {},
       [&] {
         app->apply_insert_blank(2, pdf::PageColor{255, 255, 255}, false);
       },
       3, 2, 2},
      {"the bottom bar's next page button", 0, {},
       [&] {
         const auto next = ui::chrome::rect_of(ImGui::GetCurrentContext(), "page_next");
         ASSERT_TRUE(next);
         h.click({next->center().x, next->center().y});
       },
       1},
      {"the bar fixer bringing a bar into view", 0, {}, [&] { bar_fixer::bring_bar_into_view(*app, {.page = 2}); }, 2},
      {"a comment's pin", 0, {}, [&] { overlays::jump_to_comment(*app, 2, 0.5f, 0.5f); }, 2},
      {"another score opened", 2, {}, [&] { ASSERT_TRUE(app->open_file_path(other)); }, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.feature);
    app = start(h);
    ASSERT_TRUE(app->open_file_path(score()));
    ASSERT_TRUE(run_until_pages(h, *app));
    h.run_frames_until_idle(*app, 12);
    if (row.from != 0) {
      scroll_to_page(*app->board, row.from);
      for (int i = 0; i < 8; ++i) h.run_frame(*app);
    }
    ASSERT_EQ(app->board->canvas.current_page, row.from);
    if (row.set) row.set();
    if (HasFatalFailure()) return;
    const std::uint64_t asked = app->board->page_scrolls_asked;
    const std::uint64_t commanded = app->board->page_moves_commanded;
    row.act();
    if (HasFatalFailure()) return;
    // The frames that bring the page up and settle it.
    for (int i = 0; i < 4; ++i) {
      h.advance(std::chrono::milliseconds(200));
      h.run_frames_until_idle(*app, 12);
    }
    ASSERT_TRUE(frames_until(h, *app, [&] { return all_pages_arrived(*app); }, 10.0));
    for (int i = 0; i < 4; ++i) h.run_frame(*app);
    EXPECT_EQ(app->board->page_scrolls_asked, asked + row.asks);
    EXPECT_EQ(app->board->page_moves_commanded, commanded + row.commanded);
    EXPECT_EQ(app->board->canvas.current_page, row.to);
    EXPECT_FALSE(app->board->canvas.scroll_request) << "the scroll has landed";
    EXPECT_FALSE(page_move_queued(*app));
    score_playback::stop_all_playback(*app);
  }
}

// Save As and the plain save chord in one frame save once, to the file chosen: the plain chord is
// not tested after Save As, whichever of the two presses came first.
TEST_F(AppDocumentsTest, SaveAsLeavesThePlainSaveChordOfItsFrameUntested) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  draw_line(h, *app, 0.4f);
  h.run_frames_until_idle(*app, 4);
  clear_toasts(*app);
  answer_save_dialog(*app, docs / "elsewhere.zorv");
  h.key(sh::Key::S, true, ctrl());
  h.key(sh::Key::S, true, ctrl(true));
  h.key(sh::Key::S, false, ctrl(true));
  h.run_frames_until_idle(*app, 4);
  auto written = sidecar::load_sidecar(docs / "elsewhere.zorv");
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(written->strokes.size(), 1u);
  EXPECT_EQ(board_toasts(*app).size(), 1u) << "one save, not a save as and a save";
  EXPECT_FALSE(std::filesystem::exists(docs / "score.zorv")) << "nothing saved beside the score";
}

}  // namespace
}  // namespace client::app::documents_test
