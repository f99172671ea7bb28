// The score export dialog in the running application: File ▸ Export Score reads the score on a
// worker, the dialog opens over it, its buttons are clicked, and the written file is held to the
// MusicXML schema with xmllint.
#include <gtest/gtest.h>

#include "client/src/app/menus.hpp"
#include "client/src/app/modals_state.hpp"
#include "client/src/document_actions/musicxml_export.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/chrome/menus.hpp"
#include "client/src/rooms/recap_modal.hpp"
#include "client/src/rooms/student_controller.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/tests/app_documents_support.hpp"
#include "tests/support/run_tool.hpp"

namespace client::app::documents_test {
namespace {

const fs::path kKeys = fs::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/corpus/lilypond-keys.pdf";
const fs::path kSchema = fs::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/schemas/musicxml-4.0/musicxml.xsd";

sh::Vec2 middle(const theme::Rect& r) { return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; }

bool run_until(sh::Harness& h, PdfViewerApp& app, const std::function<bool()>& done) {
  for (int i = 0; i < 1500 && !done(); ++i) {
    h.run_frame(app);
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

TEST_F(AppDocumentsTest, ExportScoreReadsTheScoreOpensTheDialogAndWritesAFileTheSchemaAccepts) {
  ASSERT_TRUE(test_support::require_tool("xmllint"));
  const fs::path score_file = docs / "keys.pdf";
  fs::copy_file(kKeys, score_file);
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score_file.string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_EQ(app->history->config.export_format, score_reader::musicxml::ExportFormat::Mxl);

  chrome::MenuRow row;
  row.action = chrome::MenuAction::ExportScore;
  row.enabled = true;
  app->menus->picked = row;
  h.run_frame(*app);
  // The reading takes a while: the user is told, and the dialog opens by itself once it is there.
  EXPECT_EQ(app->board->toasts.back(), "The score is still being read.");
  ASSERT_TRUE(run_until(h, *app, [&] { return app->modals->musicxml->has_value(); }));
  h.run_frames_until_idle(*app, 3);
  EXPECT_NE(std::find(app->modals->drawn.begin(), app->modals->drawn.end(), modal_router::Step::MusicXmlExport),
            app->modals->drawn.end());
  ASSERT_TRUE(app->modals->musicxml_view.view.can_export) << app->modals->musicxml_view.view.summary;
  EXPECT_GT(app->modals->musicxml_view.view.bars_total, 0u);

  // Plain MusicXML this time; cancelling the save keeps the dialog with its choices.
  app->modals->musicxml_view.request.format = chrome::ExportFormat::MusicXml;
  h.run_frame(*app);
  const theme::Rect go = app->modals->musicxml_buttons.export_button;
  ASSERT_LE(go.max.y, 600.0f) << "the button lies outside the window";
  h.click(middle(go));
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(app->modals->musicxml->has_value());
  EXPECT_EQ(app->modals->musicxml_view.request.format, chrome::ExportFormat::MusicXml);

  const fs::path out = docs / "keys.musicxml";
  app->documents->session.queued_save_path = out;
  h.click(middle(app->modals->musicxml_buttons.export_button));
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(app->modals->musicxml->has_value());
  ASSERT_TRUE(fs::exists(out));
  EXPECT_EQ(app->board->toasts.back().rfind("Saved " + out.string() + " (", 0), 0u) << app->board->toasts.back();
  // The format used is remembered for the next export.
  EXPECT_EQ(app->history->config.export_format, score_reader::musicxml::ExportFormat::MusicXml);
  test_support::ToolOptions offline;
  offline.env = {"XML_CATALOG_FILES=" + (kSchema.parent_path() / "catalog.xml").string()};
  const auto check =
      test_support::run_tool({"xmllint", "--noout", "--nonet", "--schema", kSchema.string(), out.string()}, offline);
  EXPECT_EQ(check.status, 0) << check.err;

  // The second time the reading is there already: the dialog opens at once, and Escape closes it.
  app->menus->picked = row;
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->modals->musicxml->has_value());
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(app->modals->musicxml->has_value());
}

}  // namespace
}  // namespace client::app::documents_test

namespace client::app::documents_test {
namespace {

TEST_F(AppDocumentsTest, AnUpdateFoundOpensTheUpdateWindowAndARestingStateIsCheckedAgainAfterFourHours) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ModalsState& m = *app->modals;
  // The check this application makes: a newer release, counted.
  auto asked = std::make_shared<std::atomic<int>>(0);
  auto answer = std::make_shared<std::atomic<bool>>(true);
  m.version_check = [asked, answer]() -> base::Result<modal_router::UpdateManifest> {
    ++*asked;
    if (*answer) return modal_router::UpdateManifest{"0.2.0", "https://tessaline.app/download", "New pages"};
    return modal_router::UpdateManifest{"0.1.87", "", ""};
  };
  // The first check started with the first frame; this one starts over with the check above.
  m.updates.reset();
  m.windows.show_update_window = false;
  ASSERT_TRUE(run_until(h, *app, [&] { return m.windows.show_update_window; }));
  const auto* available = std::get_if<modal_router::update::Available>(&m.windows.update_status);
  ASSERT_NE(available, nullptr);
  EXPECT_EQ(available->version, "0.2.0");
  EXPECT_EQ(modal_router::update_title(m.windows.update_status), "Update Available: v0.2.0");
  h.run_frame(*app);
  EXPECT_NE(std::find(m.drawn.begin(), m.drawn.end(), modal_router::Step::UpdateWindow), m.drawn.end());
  EXPECT_EQ(asked->load(), 1);

  // "Later" closes it; while an update is available no new check starts, however long it waits
  // (a check is started on the frame itself, which notes when).
  m.windows.show_update_window = false;
  const auto first = m.last_version_check;
  ASSERT_TRUE(first.has_value());
  h.advance(std::chrono::hours(5));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(m.last_version_check, first);

  // Up to date is a resting state: four hours later the release is asked for again.
  *answer = false;
  m.windows.update_status = modal_router::update::UpToDate{"0.1.87"};
  h.run_frame(*app);
  ASSERT_NE(m.last_version_check, first) << "five hours had passed since the last check";
  ASSERT_TRUE(run_until(h, *app, [&] {
    return asked->load() == 2 && std::holds_alternative<modal_router::update::UpToDate>(m.windows.update_status);
  }));
  const auto second = m.last_version_check;
  h.advance(std::chrono::hours(3));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(m.last_version_check, second);
  h.advance(std::chrono::hours(1));
  h.run_frame(*app);
  EXPECT_NE(m.last_version_check, second);
  ASSERT_TRUE(run_until(h, *app, [&] { return asked->load() == 3; }));
  EXPECT_FALSE(m.windows.show_update_window);
}

}  // namespace
}  // namespace client::app::documents_test

namespace client::app::documents_test {
namespace {

TEST_F(AppDocumentsTest, TheEndOfLessonQuestionAndTheRecapWindowAnswerRealClicks) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ::client::rooms::StudentController& c = *app->rooms->students;
  ::client::rooms::recap::RecapRoom room;
  room.in_room = true;
  room.hosted = true;
  room.room_code = "ROOM42";
  room.room_score_title = "Etude";
  modals::set_recap_room(*app, room);

  // The question asked when a lesson ends: "Send Recap" opens the dialog over the handed room.
  c.recap_prompt = true;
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

  // Escape closes the dialog. (Its buttons lie below an 800 x 600 screen: the dialog's body does
  // not scroll yet, so they are not clicked here.)
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(c.recap.has_value());

  // "Just Leave" closes the question without a recap.
  c.recap_prompt = true;
  for (int i = 0; i < 3; ++i) h.run_frame(*app);  // a window that fits its content is placed in its second frame
  h.click(middle(modals::recap_buttons(*app).just_leave));
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(c.recap_prompt);
  EXPECT_FALSE(c.recap.has_value());
}

}  // namespace
}  // namespace client::app::documents_test

namespace client::app::documents_test {
namespace {

TEST_F(AppDocumentsTest, TheCommentsPanelSitsAtTheTopRightListsTheCommentsAndHidesInFullScreen) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  sidecar::SidecarState marks;
  marks.comments["c1"] = model::CommentData{"c1", "Ada", 1, {0.5f, 0.5f}, "Breathe here", {255, 0, 0, 255}, {}};
  sidecar::sync_to_doc(marks, *app->annotations->doc);

  app->modals->comments_panel = true;
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_NE(std::find(app->modals->drawn.begin(), app->modals->drawn.end(), modal_router::Step::CommentsPanel),
            app->modals->drawn.end());
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(h.imgui());
  ImGuiWindow* w = ImGui::FindWindowByName("Comments Panel");
  ASSERT_NE(w, nullptr);
  const float right = w->Pos.x + w->Size.x, top = w->Pos.y;
  ImGui::SetCurrentContext(previous);
  EXPECT_FLOAT_EQ(right, 800 - 20);
  EXPECT_FLOAT_EQ(top, 50);
  // Its Show takes the board to the comment's page.
  ASSERT_EQ(app->board->canvas.current_page, 0u);
  h.click({app->rooms->comments_layout.cards.at("c1").go.center().x, app->rooms->comments_layout.cards.at("c1").go.center().y});
  h.run_frames_until_idle(*app, 12);
  for (int i = 0; i < 6; ++i) h.run_frame(*app);
  EXPECT_EQ(app->board->canvas.current_page, 1u);
  // A body of the rooms' own takes its place, and closing from it clears the switch.
  app->modals->comments_body = [&](float width, bool& open) {
    EXPECT_GT(width, 0.0f);
    open = false;
  };
  h.run_frame(*app);
  EXPECT_FALSE(app->modals->comments_panel);

  // Full screen hides the panel and keeps its switch.
  app->modals->comments_body = nullptr;
  app->modals->comments_panel = true;
  h.tap_key(sh::Key::F11);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_EQ(std::find(app->modals->drawn.begin(), app->modals->drawn.end(), modal_router::Step::CommentsPanel),
            app->modals->drawn.end());
  EXPECT_TRUE(app->modals->comments_panel);
  h.tap_key(sh::Key::F11);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_NE(std::find(app->modals->drawn.begin(), app->modals->drawn.end(), modal_router::Step::CommentsPanel),
            app->modals->drawn.end());
  app->modals->comments_panel = false;
  // The board's scroll lives in the toolkit context the tests share: leave it at the first page.
  app->board->canvas.scroll_request = 0;
  h.run_frames_until_idle(*app, 6);
}

}  // namespace
}  // namespace client::app::documents_test
