// The program's file dialogs beside the frame loop, in the running application: each command that
// asks for a file (the blank score's save, the library's export, the score to host, the score
// export, Add Pages, the PDF of a marks' file opened any way) opens the dialog and goes on drawing frames while the user has it open, then does its
// work with the file chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "client/src/api/identity.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/document_actions/musicxml_export.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/adding_pages/pages.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/document_actions/dialogs.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/os_open/os_open_state.hpp"
#include "client/tests/app_bar_fixer_support.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/app_library_window_support.hpp"
#include "client/tests/app_rooms_start_support.hpp"
#include "client/tests/held_dialog_launcher.hpp"

namespace client::app::documents_test {
namespace {

using library_window_testing::board_toasts;

bool names(const std::vector<std::string>& argv, const std::string& part) {
  return std::find(argv.begin(), argv.end(), part) != argv.end();
}

struct AppFileDialogsTest : AppLibraryWindowTest {
  // Outlives the application, whose dialogs close a dialog still open through it as they go.
  dialog_testing::HeldLauncher launcher;

  void SetUp() override {
    AppLibraryWindowTest::SetUp();
    app->documents->dialogs = std::make_unique<document_actions::ZenityDialogs>(launcher);
  }
  bool dialog_open() const { return app->documents->dialogs->dialog_open(); }
  // The dialog the command opened, as it was started: it opens, and frames go on being drawn
  // while it is open.
  std::vector<std::string> opened_dialog() {
    EXPECT_TRUE(launcher.started(1)) << "the dialog was opened";
    frames(5);
    EXPECT_TRUE(dialog_open()) << "the frames go on while the dialog is open";
    const auto asked = launcher.asked();
    return asked.empty() ? std::vector<std::string>{} : asked.back();
  }
  // The user chooses `path`; frames run until the command has done its work with it.
  bool pick(const fs::path& path, const std::function<bool()>& done) {
    launcher.answer(std::optional<std::string>(path.string() + "\n"));
    return frames_until([&] { return !dialog_open() && done(); });
  }
  bool toasted(const std::string& text) {
    const auto& t = board_toasts(*app);
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  bool a_toast_mentions(const std::string& part) {
    const auto& t = board_toasts(*app);
    return std::any_of(t.begin(), t.end(), [&](const std::string& text) { return text.find(part) != std::string::npos; });
  }

  // A marks' file (one stroke) in a folder with no PDF, whose own PDF is found nowhere: opening
  // it asks the user for its PDF. `open_it` opens it the user's way; the question is the dialog's
  // `question`th. While it is open the frames go on and nothing is opened or told; the PDF chosen
  // opens with the file's marks.
  void sidecar_pdf_asked_beside_the_frames(const std::function<void(const fs::path&)>& open_it,
                                           std::size_t question) {
    const fs::path pdf = docs.path() / "Elsewhere.pdf";
    fs::copy_file(score(), pdf);
    ask_for_sidecars_pdf(open_it, question);
    if (::testing::Test::HasFatalFailure()) return;
    launcher.answer(std::optional<std::string>(pdf.string() + "\n"));
    ASSERT_TRUE(frames_until([&] { return !dialog_open() && app->document_path() == pdf; }));
    EXPECT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
    EXPECT_EQ(strokes_in(*app), 1u) << "the marks' file's stroke came with it";
    EXPECT_FALSE(a_toast_mentions("not found"));
    EXPECT_EQ(launcher.asked().size(), question) << "the opening carried out again with the choice asks no more";
  }
  // The marks' file opened, up to its question left open.
  void ask_for_sidecars_pdf(const std::function<void(const fs::path&)>& open_it, std::size_t question) {
    fs::create_directories(docs.path() / "marks");
    const fs::path side = docs.path() / "marks" / "Etude.zorv";
    write_older_sidecar(side);
    EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
    open_it(side);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(launcher.started(question)) << "the PDF was asked for";
    frames(5);
    EXPECT_TRUE(dialog_open()) << "the frames go on while the dialog is open";
    const auto asked = launcher.asked();
    EXPECT_EQ(asked.size(), question);
    EXPECT_TRUE(!asked.empty() && names(asked.back(), "--title=Select PDF sheet music for Etude.zorv"));
    EXPECT_FALSE(a_toast_mentions("not found")) << "not missing while the user looks for it";
    EXPECT_FALSE(std::holds_alternative<mode::LocalDocument>(app->mode)) << "nothing opens before the PDF is chosen";
  }
};

TEST_F(AppFileDialogsTest, TheBlankScoresSaveDialogLeavesTheFramesGoingAndTheScoreIsMadeWhereChosen) {
  start_new_blank(*app);
  frames();
  ASSERT_TRUE(app->adding_pages->blank_dialog.has_value());
  click(app->adding_pages->blank_buttons.confirm);
  const auto argv = opened_dialog();
  EXPECT_TRUE(names(argv, "--title=Save the new score"));
  EXPECT_TRUE(names(argv, "--filename=Blank Score.pdf"));
  const fs::path chosen = docs.path() / "Fresh.pdf";
  ASSERT_TRUE(pick(chosen, [&] { return app->document_path() == chosen; }));
  EXPECT_TRUE(fs::exists(chosen));
  EXPECT_EQ(launcher.asked().size(), 1u) << "the score made again with the choice asks no more";
}

TEST_F(AppFileDialogsTest, TheLibrarysExportDialogLeavesTheFramesGoingAndTheArchiveIsWrittenWhereChosen) {
  add_score("Prelude");
  click(w().layout.transfer);
  click(button_of(w().layout.transfer_rows, "Export Library\u2026"));
  ASSERT_TRUE(w().runtime.export_prompt.has_value());
  frames(10);  // the prompt takes clicks once it has come in
  click(w().archive_layout.confirm);
  const auto argv = opened_dialog();
  EXPECT_TRUE(names(argv, "--save"));
  EXPECT_FALSE(toasted("Exporting your library\u2026")) << "nothing is exported before the file is chosen";
  const fs::path target = docs.path() / "Library.tspak";
  ASSERT_TRUE(pick(docs.path() / "Library", [&] { return toasted("Exporting your library\u2026"); }));
  EXPECT_TRUE(frames_until([&] { return fs::exists(target); }));
}

TEST_F(AppFileDialogsTest, TheScoreToHostIsPickedBesideTheFramesThenOpenedAndHosted) {
  // The room's connection goes to a loopback port nobody listens on, never out of this machine.
  ::setenv("CRDT_SERVER_URL", "ws://127.0.0.1:9/", 1);
  app->headless = false;  // the prompt offers the file dialog only where there is a desktop
  rooms_start_support::sign_in_as(*app, {"", "ann@example.com", "ann"});  // hosting waits for an account
  start_create_room(*app);
  frames();
  ASSERT_TRUE(create_prompt_open(*app));
  click(app->start->prompt_layout.browse);
  const auto argv = opened_dialog();
  EXPECT_TRUE(names(argv, "--title=Pick a score to host"));
  const fs::path piece = add_score("Minuet");
  ASSERT_TRUE(pick(piece, [&] { return std::holds_alternative<mode::Room>(app->mode); }));
  EXPECT_EQ(app->document_path(), piece);
  EXPECT_TRUE(std::get<mode::Room>(app->mode).hosted);
  app->leave_room();
  ::unsetenv("CRDT_SERVER_URL");
}

// The score export's save dialog: the Export Score window stays while it is open, and the files
// are written and the window closed once the file is chosen.
TEST_F(AppFileDialogsTest, TheScoreExportsSaveDialogLeavesTheFramesGoingAndTheFileIsWrittenWhereChosen) {
  const fs::path score_file = docs.path() / "keys.pdf";
  fs::copy_file(fs::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/corpus/lilypond-keys.pdf", score_file);
  ASSERT_TRUE(app->open_file_path(score_file));
  ASSERT_TRUE(frames_until([&] { return all_pages_arrived(*app); }));
  // The export is asked for once the score is read (before, it only says it is still being read).
  ASSERT_TRUE(frames_until([&] { return modals::score_reading(*app) != nullptr; }));
  AppLibraryWindowTest::choose(ui::chrome::MenuAction::ExportScore);
  ASSERT_TRUE(frames_until([&] { return musicxml_dialog_open(*app); }));
  frames(5);
  auto& state = (*app->modals->musicxml_dialog)->state;
  ASSERT_TRUE(state.view.can_export) << state.view.summary;
  click(app->modals->musicxml_buttons.chips.at(1));  // "MusicXML (.musicxml)"
  frames();
  ASSERT_EQ(state.request.format, ui::musicxml_export_dialog::ExportFormat::MusicXml);
  click(app->modals->musicxml_buttons.export_button);
  const auto argv = opened_dialog();
  EXPECT_TRUE(names(argv, "--save"));
  EXPECT_TRUE(musicxml_dialog_open(*app)) << "the export's window stays while the file is chosen";
  const fs::path out = docs.path() / "keys.musicxml";
  ASSERT_TRUE(pick(out, [&] { return fs::exists(out); }));
  EXPECT_FALSE(musicxml_dialog_open(*app));
}

// File › Add Pages offers one filter of PDFs and pictures, each kind in either letter case, and a
// score chosen under an upper-case extension opens the dialog on its pages.
TEST_F(AppFileDialogsTest, AddPagesOffersPdfsAndPicturesInEitherLetterCase) {
  const fs::path score_file = docs.path() / "keys.pdf";
  const fs::path corpus = fs::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/corpus/lilypond-keys.pdf";
  fs::copy_file(corpus, score_file);
  ASSERT_TRUE(app->open_file_path(score_file));
  ASSERT_TRUE(frames_until([&] { return all_pages_arrived(*app); }));
  AppLibraryWindowTest::choose(ui::chrome::MenuAction::AddPages);
  const auto argv = opened_dialog();
  EXPECT_TRUE(names(argv, "--file-filter=PDF or picture | *.[pP][dD][fF] *.[pP][nN][gG] *.[jJ][pP][gG] "
                          "*.[jJ][pP][eE][gG] *.[wW][eE][bB][pP] *.[gG][iI][fF] *.[bB][mM][pP] *.[tT][iI][fF][fF]"))
      << (argv.empty() ? std::string() : argv.back());
  const fs::path scan = docs.path() / "SCAN.PDF";
  fs::copy_file(corpus, scan);
  ASSERT_TRUE(pick(scan, [&] { return app->adding_pages->merge.has_value(); }));
  EXPECT_EQ(app->adding_pages->merge->source_path, scan.string());
}

// A marks' file whose PDF is found nowhere, opened each way a user opens one: the question for its
// PDF leaves the window answering, and the chosen PDF opens with the marks.
TEST_F(AppFileDialogsTest, AMarksFileDroppedOnTheWindowAsksForItsPdfBesideTheFrames) {
  sidecar_pdf_asked_beside_the_frames([&](const fs::path& side) { h.drop_file(side); frames(1); }, 1);
}

// The question cancelled: the marks' file is told not found, as when the question was waited for,
// and nothing opens.
TEST_F(AppFileDialogsTest, AMarksFilesPdfQuestionCancelledTellsThePdfWasNotFound) {
  ask_for_sidecars_pdf([&](const fs::path& p) { h.drop_file(p); frames(1); }, 1);
  launcher.answer(std::optional<std::string>());
  ASSERT_TRUE(frames_until([&] { return !dialog_open() && !board_toasts(*app).empty(); }));
  EXPECT_EQ(board_toasts(*app).back(),
            "Could not open Etude.zorv: PDF sheet music not found. Please locate the PDF file.");
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  EXPECT_EQ(launcher.asked().size(), 1u) << "the cancelled question is not asked again";
}

TEST_F(AppFileDialogsTest, AMarksFileHandedOverByTheDesktopAsksForItsPdfBesideTheFrames) {
  sidecar_pdf_asked_beside_the_frames([&](const fs::path& side) { os_open::push(side.string()); frames(1); }, 1);
}

// In a room the file handed over waits for the question; once the user leaves the room for it, the
// room stays joined until the PDF is chosen (the room's own PDF is among the places searched).
TEST_F(AppFileDialogsTest, AMarksFileHandedOverInARoomAsksForItsPdfBesideTheFramesThenLeavesTheRoom) {
  sidecar_pdf_asked_beside_the_frames(
      [&](const fs::path& side) {
        app->mode = mode::Room{"QRT-221", std::string("Quartet"), false};
        os_open::push(side.string());
        frames(2);
        ASSERT_TRUE(app->os_open->pending_os_open.has_value());
        ASSERT_TRUE(h.click_item("Leave Room & Open"));
        ASSERT_TRUE(frames_until([&] { return !launcher.asked().empty(); }));
        EXPECT_TRUE(std::holds_alternative<mode::Room>(app->mode)) << "the room stays while the PDF is chosen";
      },
      1);
}

TEST_F(AppFileDialogsTest, AMarksFileChosenInTheOpenDialogAsksForItsPdfBesideTheFrames) {
  sidecar_pdf_asked_beside_the_frames(
      [&](const fs::path& side) {
        AppLibraryWindowTest::choose(ui::chrome::MenuAction::OpenFile);
        ASSERT_TRUE(launcher.started(1));
        launcher.answer(std::optional<std::string>(side.string() + "\n"));
        ASSERT_TRUE(frames_until([&] { return launcher.asked().size() == 2; }));
      },
      2);
}

// Over a score on the board the open score is the marks' file's PDF once the files beside the
// marks gave none: nothing more is asked, the score stays and the marks join its own.
TEST_F(AppFileDialogsTest, AMarksFileChosenInTheOpenDialogOverAScoreJoinsTheOpenScoreUnasked) {
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  const std::size_t before = strokes_in(*app);
  fs::create_directories(docs.path() / "marks");
  const fs::path side = docs.path() / "marks" / "Etude.zorv";
  write_older_sidecar(side);
  AppLibraryWindowTest::choose(ui::chrome::MenuAction::OpenFile);
  ASSERT_TRUE(launcher.started(1));
  launcher.answer(std::optional<std::string>(side.string() + "\n"));
  ASSERT_TRUE(frames_until([&] { return !dialog_open() && strokes_in(*app) == before + 1; }))
      << "the marks' stroke joined the open score";
  EXPECT_EQ(launcher.asked().size(), 1u) << "the open score is the marks' PDF: no question follows";
  EXPECT_EQ(app->document_path(), score());
  EXPECT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_FALSE(a_toast_mentions("not found"));
}

// The library's Import / Export › Open PDF… offers the marks' files too: one whose PDF is found
// nowhere asks for it as the other openers do.
TEST_F(AppFileDialogsTest, AMarksFileOpenedFromTheLibraryAsksForItsPdfBesideTheFrames) {
  sidecar_pdf_asked_beside_the_frames(
      [&](const fs::path& side) {
        click(w().layout.transfer);
        click(button_of(w().layout.transfer_rows, "Open PDF\u2026"));
        ASSERT_TRUE(launcher.started(1));
        launcher.answer(std::optional<std::string>(side.string() + "\n"));
        ASSERT_TRUE(frames_until([&] { return launcher.asked().size() == 2; }));
      },
      2);
}

}  // namespace
}  // namespace client::app::documents_test
