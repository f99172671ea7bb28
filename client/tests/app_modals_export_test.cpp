// The score export dialog and the update window in the running application: File ▸ Export
// Score reads the score on a worker, the dialog opens over it, its buttons are clicked, and the
// written file is held to the MusicXML schema with xmllint; an update found opens its window,
// and a resting state is checked again after four hours.
#include <gtest/gtest.h>

#include "client/src/document_actions/musicxml_export.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/modals/modals_step.hpp"
#include "client/tests/app_bar_fixer_support.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/frame_ticks_support.hpp"
#include "tests/support/lilypond_cache.hpp"
#include "tests/support/run_tool.hpp"

namespace client::app::documents_test {
namespace {

using frame_testing::board_toasts;

const fs::path kKeys = fs::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/corpus/lilypond-keys.pdf";
const fs::path kSchema = fs::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/schemas/musicxml-4.0/musicxml.xsd";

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
  ASSERT_EQ(export_format(*app), score_reader::musicxml::ExportFormat::Mxl);

  ui::chrome::MenuRow row;
  row.action = ui::chrome::MenuAction::ExportScore;
  row.enabled = true;
  app->menus->picked = row;
  // The reading is made as the score opens and takes a while: an export asked before it is there
  // (here, in the first frame) tells the user so and stops; asked again once the score is read,
  // the dialog opens.
  const bool read_already = modals::score_reading(*app) != nullptr;
  h.run_frame(*app);
  EXPECT_FALSE(read_already) << "the score was read before its first frame: the early ask is not tried";
  if (!read_already) {
    ASSERT_FALSE(board_toasts(*app).empty());
    EXPECT_EQ(board_toasts(*app).back(), "The score is still being read.");
    EXPECT_FALSE(musicxml_dialog_open(*app));
    ASSERT_TRUE(run_until(h, *app, [&] { return modals::score_reading(*app) != nullptr; }));
    h.run_frames_until_idle(*app, 3);
    EXPECT_FALSE(musicxml_dialog_open(*app)) << "the dialog does not open by itself once the score is read";
    app->menus->picked = row;
  }
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(run_until(h, *app, [&] { return musicxml_dialog_open(*app); }));
  h.run_frames_until_idle(*app, 3);
  EXPECT_NE(std::find(app->modals->drawn.begin(), app->modals->drawn.end(), modal_router::Step::MusicXmlExport),
            app->modals->drawn.end());
  auto state = [&]() -> ui::musicxml_export_dialog::MusicXmlExportDialogState& {
    return (*app->modals->musicxml_dialog)->state;
  };
  ASSERT_TRUE(state().view.can_export) << state().view.summary;
  EXPECT_GT(state().view.bars_total, 0u);
  EXPECT_EQ(state().request.format, ui::musicxml_export_dialog::ExportFormat::Mxl);
  // The dialog holds what it edits and shows; the session's view of the request is asked again
  // when a choice changes the request, not every frame.
  state().view.summary = "a view the session did not give";
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(state().view.summary, "a view the session did not give");
  const auto chips = app->modals->musicxml_buttons.chips;
  ASSERT_EQ(chips.size(), 8u) << "three formats, two sources, three modes";
  h.click(middle(chips[4]));  // "Raw Engine"
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(state().request.source, 1u);
  EXPECT_NE(state().view.summary, "a view the session did not give") << "the view asked again of the session";
  EXPECT_EQ(state().view.summary, (*app->modals->musicxml_dialog)->session->view((*app->modals->musicxml_dialog)->session_request()).summary);
  h.click(middle(chips[3]));  // "With Manual Edits"
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(state().request.source, 0u);

  // Plain MusicXML this time; cancelling the save keeps the dialog with its choices.
  h.click(middle(chips[1]));  // "MusicXML (.musicxml)"
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(state().request.format, ui::musicxml_export_dialog::ExportFormat::MusicXml);
  EXPECT_EQ((*app->modals->musicxml_dialog)->session_request().format, score_reader::musicxml::ExportFormat::MusicXml);
  ASSERT_TRUE(state().view.can_export) << state().view.summary;
  const theme::Rect go = app->modals->musicxml_buttons.export_button;
  ASSERT_LE(go.max.y, 600.0f) << "the button lies outside the window";
  h.click(middle(go));
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(musicxml_dialog_open(*app));
  EXPECT_EQ(state().request.format, ui::musicxml_export_dialog::ExportFormat::MusicXml);

  const fs::path out = docs / "keys.musicxml";
  queue_save(*app, out);
  h.click(middle(app->modals->musicxml_buttons.export_button));
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(musicxml_dialog_open(*app));
  ASSERT_TRUE(fs::exists(out));
  EXPECT_FALSE(app->library->runtime.preset_save_path) << "the library runtime's preset save path was taken";
  EXPECT_EQ(board_toasts(*app).back().rfind("Saved " + out.string() + " (", 0), 0u) << board_toasts(*app).back();
  // The format used is remembered for the next export.
  EXPECT_EQ(export_format(*app), score_reader::musicxml::ExportFormat::MusicXml);
  test_support::ToolOptions offline;
  offline.env = {"XML_CATALOG_FILES=" + (kSchema.parent_path() / "catalog.xml").string()};
  const auto check =
      test_support::run_tool({"xmllint", "--noout", "--nonet", "--schema", kSchema.string(), out.string()}, offline);
  EXPECT_EQ(check.status, 0) << check.err;

  // The second time the reading is there already: the dialog opens at once, and Escape closes it.
  app->menus->picked = row;
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(musicxml_dialog_open(*app));
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(musicxml_dialog_open(*app));
}

// A bar of five beats under a 4/4 time signature does not fill: the dialog lists it under "Bars
// left out", its row headed with its bar and page.
TEST_F(AppDocumentsTest, TheExportDialogHeadsEachLeftOutBarWithItsBarAndPage) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto engraved = test_support::engraved(
      "left-out-bar",
      "\\version \"2.24.0\"\n\\header { tagline = ##f }\n\\score { \\new Staff { \\clef treble \\time 4/4 "
      "c'4 d' e' f' | \\cadenzaOn g'4 a' b' c'' d'' \\bar \"|\" \\cadenzaOff e''1 | c'1 \\bar \"|.\" }\n"
      "\\layout { } }\n");
  ASSERT_EQ(engraved.run.status, 0) << engraved.run.err;
  const fs::path score_file = docs / "left-out.pdf";
  fs::copy_file(engraved.prefix.string() + ".pdf", score_file);
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score_file.string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  // The export is asked for once the score is read (before, it only says it is still being read).
  ASSERT_TRUE(run_until(h, *app, [&] { return modals::score_reading(*app) != nullptr; }));
  ui::chrome::MenuRow row;
  row.action = ui::chrome::MenuAction::ExportScore;
  row.enabled = true;
  app->menus->picked = row;
  h.run_frame(*app);
  ASSERT_TRUE(run_until(h, *app, [&] { return musicxml_dialog_open(*app); }));
  h.run_frames_until_idle(*app, 3);
  const auto& left_out = (*app->modals->musicxml_dialog)->state.view.left_out;
  ASSERT_EQ(left_out.size(), 1u) << (*app->modals->musicxml_dialog)->state.view.summary;
  EXPECT_EQ(left_out[0].heading, "Bar 2, page 1");
  EXPECT_EQ(left_out[0].bar, 2u);
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 3);
}

TEST_F(AppDocumentsTest, AnUpdateFoundOpensTheUpdateWindowAndARestingStateIsCheckedAgainAfterFourHours) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ModalsState& m = *app->modals;
  // The check this application makes: a newer release, counted.
  auto asked = std::make_shared<std::atomic<int>>(0);
  auto answer = std::make_shared<std::atomic<bool>>(true);
  m.version_check = [asked, answer](const std::string&) -> base::Result<std::string> {
    ++*asked;
    if (*answer)
      return std::string(R"({"version": "0.2.0", "url": "https://tessaline.app/download", "message": "New pages"})");
    return std::string(R"({"version": "0.1.87"})");
  };
  // The first check started as the application was built; this one starts over with the check above.
  ::client::modals::start_update_check(m, {}, h.now());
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

  // Up to date is a resting state: four hours later the release is asked for again. The state set
  // here names another release than the answer, so that the wait below ends on the answer taken
  // (the worker's "checking" comes first and is no resting state).
  *answer = false;
  m.windows.update_status = modal_router::update::UpToDate{"0.1.86"};
  h.run_frame(*app);
  ASSERT_NE(m.last_version_check, first) << "five hours had passed since the last check";
  ASSERT_TRUE(run_until(h, *app, [&] {
    const auto* up = std::get_if<modal_router::update::UpToDate>(&m.windows.update_status);
    return asked->load() == 2 && up && up->latest == "0.1.87";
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

// A picture being converted takes the window and ends its frames early: the updater's answer is
// still taken, and the update window is open once the picture is there.
TEST_F(AppDocumentsTest, AnUpdateFoundWhileAPictureConvertsIsTakenAtOnce) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ModalsState& m = *app->modals;
  m.version_check = [](const std::string&) -> base::Result<std::string> {
    return std::string(R"({"version": "0.2.0", "url": "https://tessaline.app/download", "message": "New pages"})");
  };
  app->documents->picture.converting = true;
  ::client::modals::start_update_check(m, {}, h.now());
  m.windows.show_update_window = false;
  EXPECT_TRUE(run_until(h, *app, [&] { return m.windows.show_update_window; }));
  EXPECT_TRUE(app->documents->picture.converting);
  EXPECT_TRUE(std::holds_alternative<modal_router::update::Available>(m.windows.update_status));
  app->documents->picture.converting = false;
  m.windows.show_update_window = false;
  h.run_frame(*app);
}

// A manifest offering 0.1.88 opens the update window; "Update Now" ends in the
// sentence that tells how this Linux build is updated, and nothing is downloaded.
TEST_F(AppDocumentsTest, UpdateNowOnThisBuildSaysHowLinuxIsUpdated) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ModalsState& m = *app->modals;
  m.version_check = [](const std::string&) -> base::Result<std::string> {
    return std::string(R"({"version": "0.1.88"})");
  };
  ::client::modals::start_update_check(m, {}, h.now());
  m.windows.show_update_window = false;
  ASSERT_TRUE(run_until(h, *app, [&] { return m.windows.show_update_window; }));
  const auto* available = std::get_if<modal_router::update::Available>(&m.windows.update_status);
  ASSERT_NE(available, nullptr);
  EXPECT_EQ(available->url, "https://tessaline.app/downloads/client-linux");
  h.run_frame(*app);
  // What the window's "Update Now" does, with the application's own installer.
  EXPECT_FALSE(modal_router::apply_update_button(modal_router::UpdateButton::UpdateNow, m.windows.update_status,
                                                 m.windows.update_sender, m.installer, modal_router::spawn_detached));
  ASSERT_TRUE(run_until(h, *app,
                        [&] { return std::holds_alternative<modal_router::update::Failed>(m.windows.update_status); }));
  EXPECT_EQ(std::get<modal_router::update::Failed>(m.windows.update_status).message,
            "Update failed: Tessaline on Linux is updated through your system package manager.");
  EXPECT_TRUE(m.windows.show_update_window) << "the window stays open and follows the install";
  EXPECT_EQ(modal_router::update_title(m.windows.update_status), "Update Failed");
}

}  // namespace
}  // namespace client::app::documents_test
