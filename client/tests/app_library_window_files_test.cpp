// The score library's files through the application object in the headless window: the File
// menu's choices reach the library archive's export (read back with Python's zipfile) and import
// into another user's library, and the forScore import dialog. The other menu choices and the
// folders are in app_library_window_folders_test.cpp.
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
  click(w().layout.transfer);
  click(button_of(w().layout.transfer_rows, "Export Library\u2026"));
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

}  // namespace
}  // namespace client::app::documents_test
