// The score library's files through the application object in the headless window: the File
// menu's choices reach the library archive's export (read back with Python's zipfile) and import
// into another user's library and the forScore import dialog; a change made just before the
// program ends is written; and a tracked folder is looked at again when the window gets the focus
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/src/app/library_window_view.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "tests/support/run_tool.hpp"
#include "client/tests/app_library_window_support.hpp"

namespace client::app::documents_test {
namespace {

namespace lib = shared::library;

TEST_F(AppLibraryWindowTest, TheArchiveIsExportedFromTheMenuAndImportedIntoAnotherUsersLibrary) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  choose(chrome::MenuAction::ExportLibrary);
  EXPECT_TRUE(toasted("Your library is empty: there is nothing to export yet."));

  add_score("One");
  {
    pdf::BlankPdfSpec spec;
    spec.page_count = 1;
    auto bytes = std::get<std::vector<std::uint8_t>>(pdf::generate_blank_pdf(spec));
    history::testing::spit(docs.path() / "Two.pdf", std::string(bytes.begin(), bytes.end()));
    library_window::manager(*app)->add_file_async((docs.path() / "Two.pdf").string(), std::nullopt);
    ASSERT_TRUE(frames_until([&] { return manifest().scores.size() == 2; }));
  }
  frames();
  click(w().layout.export_library);
  ASSERT_TRUE(w().runtime.export_prompt.has_value());
  EXPECT_EQ(w().archive_layout.texts.at(0), "2 scores and 0 setlists go into one .tspak file.");
  const fs::path target = docs.path() / "Library.tspak";
  app->documents->session.queued_save_path = target;
  click(w().archive_layout.confirm);
  ASSERT_TRUE(frames_until([&] { return toasted("Exported 2 scores to Library.tspak"); }));
  const auto py = test_support::run_tool(
      {"python3", "-c",
       "import sys, zipfile, json\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
       "print(sum(n.startswith('scores/') for n in z.namelist()), json.loads(z.read('tspak.json'))['score_count'])",
       target.string()});
  ASSERT_TRUE(py.ok()) << py.err;
  EXPECT_EQ(py.out, "2 2\n");

  // Another user's library is empty; the archive brings the two scores into it.
  library_window::switch_user(*app, std::string("bo@example.com"));
  EXPECT_EQ(w().account, "bo@example.com");
  EXPECT_TRUE(manifest().scores.empty());
  app->documents->session.queued_import_path = target;
  choose(chrome::MenuAction::ImportLibrary);
  ASSERT_TRUE(frames_until([&] { return w().tspak_preview.has_value(); }));
  frames();
  EXPECT_EQ(w().archive_layout.texts.at(0), "2 scores: 2 new, 0 already in your library \u00b7 0 setlists");
  click(w().archive_layout.confirm);
  ASSERT_TRUE(frames_until([&] { return manifest().scores.size() == 2; }));
  EXPECT_TRUE(frames_until([&] { return toasted("Imported 2 new scores from Library.tspak"); }));

  library_window::switch_user(*app, std::nullopt);
  EXPECT_EQ(manifest().scores.size(), 2u) << "the local library is back as it was";
  EXPECT_FALSE(w().account);

  // Dropped on the window, the archive goes to the library's import, not to the board.
  h.drop_file(target.string());
  ASSERT_TRUE(frames_until([&] { return w().tspak_preview.has_value(); }));
  frames();
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  EXPECT_EQ(w().archive_layout.texts.at(0), "2 scores: 0 new, 2 already in your library \u00b7 0 setlists");
  click(w().archive_layout.cancel);
  EXPECT_FALSE(w().tspak_preview.has_value());
  EXPECT_FALSE(w().runtime.tspak_import.has_value());
}

TEST_F(AppLibraryWindowTest, TheForscoreDialogShowsTheCollectionImportsItAndSaysWhatItAdded) {
  // A folder of PDFs is a forScore collection of loose PDFs.
  const fs::path folder = docs.path() / "Spring Recital";
  fs::create_directories(folder);
  fs::copy_file(score(), folder / "Allegro.pdf");
  app->documents->session.queued_import_path = folder;
  frames();
  click(w().layout.forscore_import);
  ASSERT_TRUE(w().forscore.has_value());
  // The package is read on the worker: within the click's frames it may be read already.
  EXPECT_TRUE(std::holds_alternative<library::forscore_phase::Inspecting>(w().forscore->phase) ||
              std::holds_alternative<library::forscore_phase::Preview>(w().forscore->phase));
  ASSERT_TRUE(
      frames_until([&] { return !std::holds_alternative<library::forscore_phase::Inspecting>(w().forscore->phase); }));
  ASSERT_TRUE(std::holds_alternative<library::forscore_phase::Preview>(w().forscore->phase))
      << std::get<library::forscore_phase::Failed>(w().forscore->phase).text;
  frames();
  const auto& texts = w().forscore_layout.texts;
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Allegro"), texts.end()) << "the score is in the preview";
  EXPECT_EQ(w().forscore->name, "Spring Recital");
  EXPECT_EQ(w().forscore->destination(),
            library_window::manager(*app)->storage().imports_dir(manifest().user_key) / "Spring Recital");

  w().forscore->name = "  ";
  frames();
  click(w().forscore_layout.import);
  EXPECT_TRUE(std::holds_alternative<library::forscore_phase::Preview>(w().forscore->phase))
      << "a blank name cannot be imported";
  w().forscore->name = "Recital";
  w().forscore->tags_text = "#spring";
  frames();
  click(w().forscore_layout.import);
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<library::forscore_phase::Done>(w().forscore->phase); }));
  const auto& done = std::get<library::forscore_phase::Done>(w().forscore->phase).result;
  frames();
  EXPECT_NE(std::find(w().forscore_layout.texts.begin(), w().forscore_layout.texts.end(), library::done_message(done)),
            w().forscore_layout.texts.end());
  ASSERT_EQ(manifest().scores.size(), 1u);
  const auto& tags = manifest().scores[0].tags;
  EXPECT_NE(std::find(tags.begin(), tags.end(), "spring"), tags.end());
  EXPECT_TRUE(fs::exists(manifest().scores[0].file_path));

  click(w().forscore_layout.show_library);
  EXPECT_FALSE(w().forscore.has_value());
  EXPECT_EQ(w().ui.category, library::LibraryCategory::AllScores);
}

TEST_F(AppLibraryWindowTest, TheMenusChoicesReachTheLibraryAndACancelledInspectionLeavesNothing) {
  const fs::path folder = docs.path() / "Loose";
  fs::create_directories(folder);
  fs::copy_file(score(), folder / "a.pdf");
  app->documents->session.queued_import_path = folder;
  choose(chrome::MenuAction::ImportForscore);
  ASSERT_TRUE(w().forscore.has_value());
  frames();
  // Reading the package, or its preview: both offer Cancel, in different places; when the reading
  // ends between the frame that placed Cancel and the click, the click is made on the new one.
  for (int i = 0; i < 3 && w().forscore.has_value(); ++i) click(w().forscore_layout.cancel);
  EXPECT_FALSE(w().forscore.has_value());
  frames(10);
  EXPECT_TRUE(manifest().scores.empty());
  EXPECT_FALSE(w().forscore.has_value()) << "a late answer does not reopen the dialog";

  // The card sits at the end of the start page; "show_library" scrolls it into view. What the
  // page shows above it (thumbnails, the recent list) may still be arriving from its workers and
  // move it: it is measured once it has stood still for a few frames.
  float last_y = w().layout.window.min.y;
  int still = 0;
  EXPECT_TRUE(frames_until([&] {
    const float y = w().layout.window.min.y;
    still = y == last_y ? still + 1 : 0;
    last_y = y;
    return still >= 5;
  }));
  const float shown_at = w().layout.window.min.y;
  EXPECT_LT(shown_at, 120.0f);
  EXPECT_GT(w().layout.window.height(), 200.0f);
  EXPECT_GT(app->start->layout.texts.size(), 0u) << "the start page is drawn above it";
  library_window_testing::board_deferred_calls(*app).emplace_back("show_library");
  frames();
  EXPECT_TRUE(library_window_testing::board_deferred_calls(*app).empty());
  // Brought wholly into view at the top when its top stood above it, else left where it was (within
  // the whole pixel the toolkit rounds a scroll to).
  if (shown_at >= 0)
    EXPECT_NEAR(w().layout.window.min.y, shown_at, 1.0f);
  else
    EXPECT_GE(w().layout.window.min.y, -1.0f);
}

TEST_F(AppLibraryWindowTest, AChangeMadeJustBeforeTheProgramEndsIsWritten) {
  frames();
  library_window::carry_out(*app, document_actions::action::CreateSetlist{"Encore"});
  const std::string key = manifest().user_key;
  ASSERT_EQ(manifest().setlists.size(), 1u);
  holder.reset();  // at once: the frame's one-second pause between writes never came
  app = nullptr;
  const std::string saved = history::testing::slurp(settings.path() / "libraries" / key / "library.json");
  EXPECT_NE(saved.find("\"Encore\""), std::string::npos) << saved;
}


TEST_F(AppLibraryWindowTest, ATrackedFolderIsLookedAtAgainWhenTheWindowGetsTheFocusBack) {
  const fs::path folder = docs.path() / "tracked";
  auto has_file = [&](const char* name) {
    return std::any_of(manifest().scores.begin(), manifest().scores.end(), [&](const lib::ScoreRecord& s) {
      return fs::path(s.file_path).filename() == name;
    });
  };
  fs::create_directories(folder);
  fs::copy_file(score(), folder / "First.pdf");
  library_window::manager(*app)->link_folder(folder.string());
  ASSERT_TRUE(frames_until([&] { return has_file("First.pdf") && library_window::manager(*app)->in_flight() == 0; }));
  h.advance(std::chrono::seconds(10));
  frames();
  // A score put into the folder while the window is in the background is found on coming back.
  h.focus(false);
  frames();
  {
    pdf::BlankPdfSpec spec;
    spec.page_count = 1;
    auto bytes = std::get<std::vector<std::uint8_t>>(pdf::generate_blank_pdf(spec));
    history::testing::spit(folder / "Second.pdf", std::string(bytes.begin(), bytes.end()));
  }
  h.advance(std::chrono::seconds(6));
  frames();
  EXPECT_FALSE(has_file("Second.pdf")) << "nothing looks at the folder while the window is in the background";
  h.focus(true);
  EXPECT_TRUE(frames_until([&] { return has_file("Second.pdf"); }));
}

}  // namespace
}  // namespace client::app::documents_test
