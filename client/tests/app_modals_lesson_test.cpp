// The dialogs of a lesson in the running application: the end-of-lesson question and the recap
// window answer real clicks; the comments panel sits at the top right, lists the comments, takes
// the board to one and hides in full screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

#include "client/src/modals/modals_state.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "client/src/model/comment_data.hpp"
#include "client/src/rooms/recap_modal.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/held_dialog_launcher.hpp"
#include "client/src/document_actions/dialogs.hpp"
#include "tests/support/eventually.hpp"

namespace client::app::documents_test {
namespace {

// Hands the recap a hosted room, "ROOM42" with the score "Etude", and asks the end-of-lesson
// question.
void ask_for_a_recap(PdfViewerApp& app) {
  ::client::rooms::recap::RecapRoom room;
  room.in_room = true;
  room.hosted = true;
  room.room_code = "ROOM42";
  room.room_score_title = "Etude";
  modals::set_recap_room(app, room);
  app.rooms->students->recap_prompt = true;
}

// Opens the recap window over the handed room ("Send Recap" of the end-of-lesson question) and
// scrolls it until its "Export PDF" button shows.
void open_recap_window(sh::Harness& h, PdfViewerApp& app) {
  ask_for_a_recap(app);
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  h.click(middle(modals::recap_buttons(app).send_recap));
  h.run_frames_until_idle(app, 4);
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  for (int i = 0; i < 40 && modals::recap_buttons(app).export_pdf.max.y > 600; ++i) {
    h.move_pointer({400, 300});
    h.scroll({0, -3});
    h.run_frame(app);
  }
}

// Clicks the recap's "Export PDF" with the save dialog answering `path`, and runs frames until the
// recap's window says how it went.
void export_recap_snapshot(sh::Harness& h, PdfViewerApp& app, const std::filesystem::path& path) {
  static dialog_testing::HeldLauncher launcher;
  app.documents->dialogs = std::make_unique<document_actions::ZenityDialogs>(launcher);
  launcher.answer(std::optional<std::string>(path.string()));
  h.click(middle(modals::recap_buttons(app).export_pdf));
  // The dialog answers on its own thread; the recap's answer is carried out again with the path.
  const ::client::rooms::StudentController& c = *app.rooms->students;
  test_support::eventually([&] {
    if (c.recap && c.recap->notice) return true;
    h.run_frame(app);
    return c.recap && c.recap->notice;
  });
  app.documents->dialogs.reset();
}

TEST_F(AppDocumentsTest, TheEndOfLessonQuestionAndTheRecapWindowAnswerRealClicks) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  // The question is asked as the host leaves the lesson, while still in its room.
  app->mode = mode::Room{"ROOM42", std::string("Etude"), true};
  ::client::rooms::StudentController& c = *app->rooms->students;
  // The question asked when a lesson ends: "Send Recap" opens the dialog over the handed room.
  ask_for_a_recap(*app);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);  // a window that fits its content is placed in its second frame
  ASSERT_NE(std::find(app->modals->drawn.begin(), app->modals->drawn.end(), modal_router::Step::EndOfLessonQuestion),
            app->modals->drawn.end());
  h.click(middle(modals::recap_buttons(*app).send_recap));
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(c.recap_prompt);
  ASSERT_TRUE(c.recap.has_value());
  EXPECT_EQ(c.recap->room_code, "ROOM42");
  EXPECT_TRUE(c.recap->leave_after_send);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_NE(std::find(app->modals->drawn.begin(), app->modals->drawn.end(), modal_router::Step::LessonRecap),
            app->modals->drawn.end());

  // Escape closes the dialog.
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(c.recap.has_value());

  // On an 800 x 600 screen the dialog stays inside it and its body scrolls down to "Cancel".
  c.recap_prompt = true;
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  h.click(middle(modals::recap_buttons(*app).send_recap));
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(c.recap.has_value());
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  for (int i = 0; i < 40 && modals::recap_buttons(*app).cancel.max.y > 600; ++i) {
    h.move_pointer({400, 300});
    h.scroll({0, -3});
    h.run_frame(*app);
  }
  const theme::Rect cancel = modals::recap_buttons(*app).cancel;
  ASSERT_LE(cancel.max.y, 600.0f) << "the dialog scrolls to its buttons";
  ASSERT_GE(cancel.min.y, 0.0f);
  h.click(middle(cancel));
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(c.recap.has_value()) << "Cancel closes it";

  // "Just Leave" closes the question without a recap.
  c.recap_prompt = true;
  for (int i = 0; i < 3; ++i) h.run_frame(*app);  // a window that fits its content is placed in its second frame
  h.click(middle(modals::recap_buttons(*app).just_leave));
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(c.recap_prompt);
  EXPECT_FALSE(c.recap.has_value());
}

// Leaving a lesson from its end-of-lesson question, by "Just Leave" or once the recap went out
// with leave-after-sending, goes to the dashboard as the toolbox's close control does: the room's
// score, its pages and its marks go with the room (merely leaving the room kept the score open).
TEST_F(AppDocumentsTest, LeavingFromTheLessonsEndGoesToTheDashboard) {
  sh::Harness& h = shared_harness();
  for (const bool after_send : {false, true}) {
    SCOPED_TRACE(after_send ? "the recap sent" : "Just Leave");
    PdfViewerApp* app = start(h);
    ASSERT_TRUE(app->open_file_path(score()));
    ASSERT_TRUE(run_until_pages(h, *app));
    app->mode = mode::Room{"LESSON1", std::string("Etude"), true};
    ::client::rooms::StudentController& c = *app->rooms->students;
    ask_for_a_recap(*app);
    for (int i = 0; i < 3; ++i) h.run_frame(*app);  // a window that fits its content is placed in its second frame
    if (after_send) {
      h.click(middle(modals::recap_buttons(*app).send_recap));
      h.run_frames_until_idle(*app, 4);
      ASSERT_TRUE(c.recap.has_value());
      c.recap->sent = "ann@example.com";
    } else {
      h.click(middle(modals::recap_buttons(*app).just_leave));
    }
    h.run_frames_until_idle(*app, 4);
    EXPECT_FALSE(c.recap_prompt);
    EXPECT_FALSE(c.recap.has_value());
    EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
    EXPECT_FALSE(app->document->pdf_bytes.has_value());
    EXPECT_EQ(app->document_path(), score()) << "the score's path stays the current one";
  }
}

// The recap's PDF snapshot draws the marks as the plain export does, at the zoom the score is
// shown at: a stroke exported at zoom 2 is as thin in both files.
TEST_F(AppDocumentsTest, TheRecapSnapshotDrawsTheMarksAsThePlainExportDoes) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  draw_line(h, *app, 0.4f);
  app->document->zoom_factor = 2.0f;
  h.run_frames_until_idle(*app, 4);

  const fs::path plain = docs / "plain.pdf";
  answer_save_dialog(*app, plain);
  ui::chrome::MenuRow row;
  row.action = ui::chrome::MenuAction::ExportPdf;
  app->menus->picked = row;
  h.run_frame(*app);
  ASSERT_TRUE(fs::exists(plain));
  // Windowless again: the recap's snapshot takes the queued path.
  app->documents->dialogs.reset();

  ::client::rooms::StudentController& c = *app->rooms->students;
  ask_for_a_recap(*app);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  h.click(middle(modals::recap_buttons(*app).send_recap));
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(c.recap.has_value());
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  const fs::path snapshot = docs / "snapshot.pdf";
  for (int i = 0; i < 40 && modals::recap_buttons(*app).export_pdf.max.y > 600; ++i) {
    h.move_pointer({400, 300});
    h.scroll({0, -3});
    h.run_frame(*app);
  }
  // A run without a window saves no snapshot, even with a save path queued for the next save.
  queue_save(*app, snapshot);
  h.click(middle(modals::recap_buttons(*app).export_pdf));
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(fs::exists(snapshot));
  ASSERT_TRUE(c.recap.has_value());
  EXPECT_EQ(c.recap->notice, std::nullopt);
  app->library->runtime.preset_save_path.reset();
  // In a window the save dialog names the file, proposed under the recap's own name.
  static dialog_testing::HeldLauncher launcher;
  app->documents->dialogs = std::make_unique<document_actions::ZenityDialogs>(launcher);
  const std::size_t asked = launcher.asked().size();
  launcher.answer(std::optional<std::string>(snapshot.string()));
  h.click(middle(modals::recap_buttons(*app).export_pdf));
  // The dialog answers on its own thread; the recap's answer is carried out again with the path.
  test_support::eventually([&] {
    if (fs::exists(snapshot)) return true;
    h.run_frame(*app);
    return fs::exists(snapshot);
  });
  ASSERT_EQ(launcher.asked().size(), asked + 1);
  app->documents->dialogs.reset();
  ASSERT_TRUE(fs::exists(snapshot));
  ASSERT_TRUE(c.recap.has_value());
  EXPECT_EQ(c.recap->notice, std::optional<std::string>("PDF snapshot saved."));

  const std::string from_menu = poppler_page(docs.path(), plain, "from-menu");
  const std::string from_recap = poppler_page(docs.path(), snapshot, "from-recap");
  const std::string unmarked = poppler_page(docs.path(), score(), "unmarked");
  ASSERT_EQ(from_menu.size(), 300u * 400u);
  ASSERT_EQ(from_recap.size(), from_menu.size());
  EXPECT_GT(documents_test::changed_near(from_menu, unmarked, 135, 160), 0) << "the stroke is drawn";
  int differing = 0;
  for (std::size_t i = 0; i < from_menu.size(); ++i) differing += from_menu[i] != from_recap[i];
  EXPECT_EQ(differing, 0) << "the snapshot's stroke is drawn as thick as the export's";
}

// A snapshot that cannot be made is told in the recap's window and written to standard error.
TEST_F(AppDocumentsTest, AFailedRecapSnapshotIsShownAndWrittenToStandardError) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ::client::rooms::StudentController& c = *app->rooms->students;
  open_recap_window(h, *app);
  ASSERT_TRUE(c.recap.has_value());
  // The score's bytes are no PDF any more: the export cannot open them.
  app->document->pdf_bytes = base::SharedBytes(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'd', 'f'});
  testing::internal::CaptureStderr();
  export_recap_snapshot(h, *app, docs / "snapshot.pdf");
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(c.recap.has_value());
  ASSERT_TRUE(c.recap->notice.has_value());
  const std::string shown = *c.recap->notice;
  const std::string prefix = "The PDF snapshot could not be saved: ";
  ASSERT_EQ(shown.rfind(prefix, 0), 0u) << shown;
  EXPECT_NE(err.find("Failed to export PDF: " + shown.substr(prefix.size()) + "\n"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(docs / "snapshot.pdf"));
}

// The recap's snapshot is exported straight into "recap.pdf" of a fresh folder of its own, read
// back and the folder removed: the system's temporary folder sees that one folder made and no
// other file (no scratch file beside it), and is empty again afterwards.
TEST_F(AppDocumentsTest, TheRecapSnapshotIsExportedStraightIntoItsFreshFolder) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  draw_line(h, *app, 0.4f);
  ::client::rooms::StudentController& c = *app->rooms->students;
  open_recap_window(h, *app);
  ASSERT_TRUE(c.recap.has_value());
  const fs::path tmp = docs / "tmp";
  fs::create_directories(tmp);
  const char* was = std::getenv("TMPDIR");
  const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
  ::setenv("TMPDIR", tmp.c_str(), 1);
  const int watch = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, tmp.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  const fs::path snapshot = docs / "snapshot.pdf";
  export_recap_snapshot(h, *app, snapshot);
  if (saved)
    ::setenv("TMPDIR", saved->c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  std::vector<std::string> made;
  alignas(inotify_event) char buffer[8192];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(at);
      if (e->len > 0) made.emplace_back(e->name);
      at += sizeof(inotify_event) + e->len;
    }
  }
  ::close(watch);
  ASSERT_TRUE(c.recap.has_value());
  EXPECT_EQ(c.recap->notice, std::optional<std::string>("PDF snapshot saved."));
  ASSERT_EQ(made.size(), 1u) << "made in the temporary folder: " << ::testing::PrintToString(made);
  EXPECT_EQ(made[0].rfind("tessaline-recap-", 0), 0u) << made[0];
  EXPECT_TRUE(fs::is_empty(tmp)) << "the snapshot's folder is removed";
  std::ifstream in(snapshot, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

TEST_F(AppDocumentsTest, TheCommentsPanelSitsAtTheTopRightListsTheCommentsAndHidesInFullScreen) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  store_comment(*app, model::CommentData{"c1", "Ada", 1, {0.5f, 0.5f}, "Breathe here", {255, 0, 0, 255}, {}});

  app->modals->comments_panel_open = true;
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_NE(std::find(app->modals->drawn.begin(), app->modals->drawn.end(), modal_router::Step::CommentsPanel),
            app->modals->drawn.end());
  const std::optional<theme::Rect> w = window_rect(h, "Comments Panel");
  ASSERT_NE(w, std::nullopt);
  const float right = w->max.x, top = w->min.y;
  EXPECT_FLOAT_EQ(right, 800 - 20);
  EXPECT_FLOAT_EQ(top, 50);
  // Its Show takes the board to the comment's page.
  ASSERT_EQ(current_page(*app), 0u);
  h.click({app->rooms->comments_layout.cards.at("c1").go.center().x, app->rooms->comments_layout.cards.at("c1").go.center().y});
  h.run_frames_until_idle(*app, 12);
  for (int i = 0; i < 6; ++i) h.run_frame(*app);
  EXPECT_EQ(current_page(*app), 1u);
  // The body is the rooms' comment thread: its close button clears the switch.
  const theme::Rect close = app->rooms->comments_layout.close;
  ASSERT_GT(close.width(), 0.0f);
  h.click({close.center().x, close.center().y});
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(app->modals->comments_panel_open);

  // Full screen hides the panel and keeps its switch.
  app->modals->comments_panel_open = true;
  h.tap_key(sh::Key::F11);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_EQ(std::find(app->modals->drawn.begin(), app->modals->drawn.end(), modal_router::Step::CommentsPanel),
            app->modals->drawn.end());
  EXPECT_TRUE(app->modals->comments_panel_open);
  h.tap_key(sh::Key::F11);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_NE(std::find(app->modals->drawn.begin(), app->modals->drawn.end(), modal_router::Step::CommentsPanel),
            app->modals->drawn.end());
  app->modals->comments_panel_open = false;
  // The board's scroll lives in the toolkit context the tests share: leave it at the first page.
  request_scroll(*app, 0);
  h.run_frames_until_idle(*app, 6);
}

}  // namespace
}  // namespace client::app::documents_test
