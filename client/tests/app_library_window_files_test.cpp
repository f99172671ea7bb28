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

#include "client/src/library_window/library_window_view.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/theme/dropdown.hpp"
#include "tests/support/run_tool.hpp"
#include "client/tests/app_library_window_support.hpp"

namespace client::app::documents_test {
namespace {

namespace lib = shared::library;

TEST_F(AppLibraryWindowTest, TheArchiveIsExportedFromTheMenuAndImportedIntoAnotherUsersLibrary) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  choose(ui::chrome::MenuAction::ExportLibrary);
  EXPECT_TRUE(toasted("Your library is empty: there is nothing to export yet."));

  recital_of_two();
  const auto ours = manifest();
  frames();
  click(w().layout.transfer);
  click(button_of(w().layout.transfer_rows, "Export Library\u2026"));
  ASSERT_TRUE(w().runtime.export_prompt.has_value());
  EXPECT_EQ(w().archive_layout.texts.at(0), "Export Library");
  EXPECT_EQ(w().archive_layout.texts.at(1),
            "Your whole library in one file: 2 scores and 1 setlist, with their folders, bookmarks and details. "
            "Import it in Tessaline on any device.");
  // Escape closes it whatever the checkbox holds; opened again, a name without the extension gets it.
  click(w().archive_layout.include_annotations);
  h.tap_key(sh::Key::Escape);
  frames();
  EXPECT_FALSE(w().runtime.export_prompt.has_value());
  click(w().layout.transfer);
  click(button_of(w().layout.transfer_rows, "Export Library\u2026"));
  ASSERT_TRUE(w().runtime.export_prompt.has_value());
  const fs::path target = docs.path() / "Library.tspak";
  app->library->runtime.preset_save_path = docs.path() / "Library";
  click(w().archive_layout.confirm);
  EXPECT_TRUE(toasted("Exporting your library\u2026"));
  ASSERT_TRUE(frames_until([&] { return toasted("Exported 2 scores and 1 setlist. Saved " + target.string()); }));
  const auto py = test_support::run_tool(
      {"python3", "-c",
       "import sys, zipfile, json\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
       "print(sum(n.startswith('scores/') for n in z.namelist()), json.loads(z.read('tspak.json'))['score_count'])",
       target.string()});
  ASSERT_TRUE(py.ok()) << py.err;
  EXPECT_EQ(py.out, "2 2\n");

  // Another user's library is empty; the archive brings the two scores into it.
  switch_user(std::string("bo@example.com"));
  EXPECT_EQ(w().account, "bo@example.com");
  EXPECT_TRUE(manifest().scores.empty());
  app->library->runtime.queued_import_path = target;
  choose(ui::chrome::MenuAction::ImportLibrary);
  namespace tp = library::tspak_phase;
  ASSERT_TRUE(w().runtime.tspak_import.has_value());
  auto phase_is = [&](auto want) {
    return w().runtime.tspak_import && std::holds_alternative<decltype(want)>(w().runtime.tspak_import->phase);
  };
  ASSERT_TRUE(frames_until([&] { return phase_is(tp::Ready{}); }));
  frames();
  const auto& shown = w().archive_layout.texts;
  EXPECT_EQ(shown.at(0), "Import Library");
  EXPECT_EQ(shown.at(1), "Library.tspak");
  EXPECT_EQ(shown.at(2), "2 Scores");
  EXPECT_EQ(shown.at(3), "1 Setlist");
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      "None of these scores is in your library yet, so both choices give the same result."),
            shown.end());
  click(w().archive_layout.take_archive);
  EXPECT_EQ(w().runtime.tspak_import->policy, client::archives::ConflictPolicy::TakeArchive);
  click(w().archive_layout.confirm);
  EXPECT_TRUE(phase_is(tp::Importing{}) || phase_is(tp::Done{}));
  // Escape does nothing while the import runs; the summary comes in the dialog. The import may
  // end on the very frame that reads the key, and then the Escape closes the summary, as it
  // should: what was imported is checked below either way.
  bool summary_closed = false;
  if (phase_is(tp::Importing{})) {
    h.tap_key(sh::Key::Escape);
    frames();
    summary_closed = !w().runtime.tspak_import.has_value();
  }
  if (!summary_closed) {
    ASSERT_TRUE(frames_until([&] { return phase_is(tp::Done{}); }));
    frames();
    EXPECT_NE(std::find(w().archive_layout.texts.begin(), w().archive_layout.texts.end(),
                        "Added 2 scores and 1 setlist."),
              w().archive_layout.texts.end());
  }
  // The second library holds the same files (by their content) and the setlist in its order.
  ASSERT_EQ(manifest().scores.size(), 2u);
  ASSERT_EQ(manifest().setlists.size(), 1u);
  const auto& theirs = manifest().setlists[0];
  EXPECT_EQ(theirs.name, "Recital");
  ASSERT_EQ(theirs.items.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto* mine = ours.score(ours.setlists[0].items[i].score_id);
    const auto* got = manifest().score(theirs.items[i].score_id);
    ASSERT_TRUE(mine && got) << i;
    EXPECT_EQ(got->sha256_hash, mine->sha256_hash) << i;
    EXPECT_EQ(got->title, mine->title) << i;
    EXPECT_TRUE(fs::exists(got->file_path)) << got->file_path;
  }
  if (!summary_closed) {
    click(w().archive_layout.confirm);  // View in Library
    EXPECT_FALSE(w().runtime.tspak_import.has_value());
    EXPECT_EQ(w().runtime.ui.view, library::HubView::Library);
  }

  switch_user(std::nullopt);
  EXPECT_EQ(manifest().scores.size(), 2u) << "the local library is back as it was";
  EXPECT_FALSE(w().account);

  // Dropped on the window, the archive goes to the library's import, not to the board; all of
  // it is there already, and Escape cancels.
  h.drop_file(target.string());
  ASSERT_TRUE(frames_until([&] { return phase_is(tp::Ready{}); }));
  frames();
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  EXPECT_NE(std::find(w().archive_layout.texts.begin(), w().archive_layout.texts.end(),
                      "2 of these scores are already in your library. For those:"),
            w().archive_layout.texts.end());
  h.tap_key(sh::Key::Escape);
  frames();
  EXPECT_FALSE(w().runtime.tspak_import.has_value());
  EXPECT_FALSE(w().runtime.tspak_import.has_value());
}

// "View in Library" after an archive is imported over an open score puts the score away, so
// that the hub it shows is on the screen: the dashboard holds it.
TEST_F(AppLibraryWindowTest, ViewInLibraryOverAnOpenScoreGoesToTheDashboard) {
  recital_of_two();
  frames();
  const fs::path target = docs.path() / "Library.tspak";
  choose(ui::chrome::MenuAction::ExportLibrary);
  ASSERT_TRUE(w().runtime.export_prompt.has_value());
  // The menu's row is read after the library's dialogs have drawn, so the prompt first shows in
  // the next frame and settles at its place in the one after: click where it stands then.
  frames();
  app->library->runtime.preset_save_path = target;
  click(w().archive_layout.confirm);
  ASSERT_TRUE(frames_until([&] { return fs::exists(target) && !w().runtime.export_prompt; }));
  ASSERT_TRUE(frames_until([&] { return toasted("Exported 2 scores and 1 setlist. Saved " + target.string()); }));

  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  app->library->runtime.queued_import_path = target;
  choose(ui::chrome::MenuAction::ImportLibrary);
  namespace tp = library::tspak_phase;
  auto phase_is = [&](auto want) {
    return w().runtime.tspak_import && std::holds_alternative<decltype(want)>(w().runtime.tspak_import->phase);
  };
  ASSERT_TRUE(frames_until([&] { return phase_is(tp::Ready{}); }));
  frames();
  click(w().archive_layout.confirm);  // Import
  ASSERT_TRUE(frames_until([&] { return phase_is(tp::Done{}); }));
  frames();
  click(w().archive_layout.confirm);  // View in Library
  EXPECT_FALSE(w().runtime.tspak_import.has_value());
  EXPECT_EQ(w().runtime.ui.view, library::HubView::Library);
  EXPECT_TRUE(frames_until([&] { return std::holds_alternative<mode::Dashboard>(app->mode); }))
      << "the open score is put away for the hub";
}

TEST_F(AppLibraryWindowTest, TheForscoreDialogShowsTheCollectionImportsItAndSaysWhatItAdded) {
  // A folder of PDFs is a forScore collection of loose PDFs.
  const fs::path folder = docs.path() / "Spring Recital";
  fs::create_directories(folder);
  fs::copy_file(score(), folder / "Allegro.pdf");
  // A second library, so that the dialog offers the "Library" dropdown.
  ASSERT_TRUE(library_calls::manager(*app)->create_library("Jazz").has_value());
  app->library->runtime.queued_import_path = folder;
  frames();
  click(w().layout.forscore_import);
  ASSERT_TRUE(w().runtime.forscore_import.has_value());
  // The package is read on the worker: within the click's frames it may be read already.
  EXPECT_TRUE(std::holds_alternative<library::forscore_phase::Inspecting>(w().runtime.forscore_import->phase) ||
              std::holds_alternative<library::forscore_phase::Preview>(w().runtime.forscore_import->phase));
  ASSERT_TRUE(frames_until([&] {
    return !std::holds_alternative<library::forscore_phase::Inspecting>(w().runtime.forscore_import->phase);
  }));
  ASSERT_TRUE(std::holds_alternative<library::forscore_phase::Preview>(w().runtime.forscore_import->phase))
      << std::get<library::forscore_phase::Failed>(w().runtime.forscore_import->phase).text;
  frames();
  // The destination's dropdowns are at least 180 ("Library") and 170 ("Folder") wide.
  const auto& fl = w().forscore_layout;
  EXPECT_LT(theme::trigger_width("Folder", "No folder", 0), 170) << "the minimum decides";
  EXPECT_FLOAT_EQ(fl.folder.width(), 170);
  const auto shown = std::find_if(manifest().libraries.begin(), manifest().libraries.end(),
                                  [](const auto& def) { return def.is_default; });
  ASSERT_NE(shown, manifest().libraries.end());
  EXPECT_LT(theme::trigger_width("Library", shown->name, 0), 180) << "the minimum decides";
  EXPECT_FLOAT_EQ(fl.library.width(), 180);
  const auto& texts = w().forscore_layout.texts;
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Allegro"), texts.end()) << "the score is in the preview";
  EXPECT_EQ(w().runtime.forscore_import->name, "Spring Recital");
  EXPECT_EQ(w().runtime.forscore_import->destination(),
            library_calls::manager(*app)->storage().imports_dir(manifest().user_key) / "Spring Recital");

  w().runtime.forscore_import->name = "  ";
  frames();
  click(w().forscore_layout.import);
  EXPECT_TRUE(std::holds_alternative<library::forscore_phase::Preview>(w().runtime.forscore_import->phase))
      << "a blank name cannot be imported";
  w().runtime.forscore_import->name = "Recital";
  w().runtime.forscore_import->tags_text = "#spring";
  frames();
  click(w().forscore_layout.import);
  ASSERT_TRUE(frames_until(
      [&] { return std::holds_alternative<library::forscore_phase::Done>(w().runtime.forscore_import->phase); }));
  const auto& done = std::get<library::forscore_phase::Done>(w().runtime.forscore_import->phase).result;
  frames();
  EXPECT_NE(std::find(w().forscore_layout.texts.begin(), w().forscore_layout.texts.end(), library::forscore_import_modal::done_message(done)),
            w().forscore_layout.texts.end());
  ASSERT_EQ(manifest().scores.size(), 1u);
  const auto& tags = manifest().scores[0].tags;
  EXPECT_NE(std::find(tags.begin(), tags.end(), "spring"), tags.end());
  EXPECT_TRUE(fs::exists(manifest().scores[0].file_path));

  click(w().forscore_layout.show_library);
  EXPECT_FALSE(w().runtime.forscore_import.has_value());
  EXPECT_EQ(w().runtime.ui.category, library::LibraryCategory::AllScores);
}

// Our own setlist package, exported from the Setlists view through the save dialog, goes
// through the dialog's every phase into another user's library and ends on its setlist.
TEST_F(AppLibraryWindowTest, OurSetlistPackageImportsWithItsSetlist) {
  const std::string list = recital_of_two();
  library_calls::manager(*app)->edit_setlist(list, [](shared::library::SetlistRecord& r) { r.name = "Sunday Gig"; });
  const auto ours = manifest();
  frames();
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::Setlists)));
  w().runtime.ui.selected_setlist = list;
  frames();
  const fs::path package = docs.path() / "Sunday Gig.4ss";
  app->library->runtime.preset_save_path = package;
  click(w().layout.export_setlist);
  ASSERT_TRUE(frames_until([&] { return toasted("Saved " + package.string()); }));
  ASSERT_TRUE(fs::exists(package));

  switch_user(std::string("bo@example.com"));
  ASSERT_TRUE(manifest().scores.empty());
  app->library->runtime.queued_import_path = package;
  choose(ui::chrome::MenuAction::ImportForscore);
  ASSERT_TRUE(w().runtime.forscore_import.has_value());
  namespace fp = library::forscore_phase;
  ASSERT_TRUE(
      frames_until([&] { return !std::holds_alternative<fp::Inspecting>(w().runtime.forscore_import->phase); }));
  ASSERT_TRUE(std::holds_alternative<fp::Preview>(w().runtime.forscore_import->phase))
      << std::get<fp::Failed>(w().runtime.forscore_import->phase).text;
  frames();
  EXPECT_EQ(w().runtime.forscore_import->name, "Sunday Gig");
  const auto& shown = w().forscore_layout.texts;
  EXPECT_NE(std::find(shown.begin(), shown.end(), "2 Scores"), shown.end());
  click(w().forscore_layout.import);
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<fp::Done>(w().runtime.forscore_import->phase); }));
  const auto result = std::get<fp::Done>(w().runtime.forscore_import->phase).result;
  ASSERT_TRUE(result.setlist_id.has_value());
  EXPECT_EQ(library::forscore_import_modal::done_message(result), "Imported \u201cSunday Gig\u201d & created a setlist!");
  frames();
  ASSERT_GT(w().forscore_layout.show_setlist.max.x, w().forscore_layout.show_setlist.min.x)
      << "\u266b View in Setlists is offered";
  click(w().forscore_layout.show_setlist);
  EXPECT_FALSE(w().runtime.forscore_import.has_value());
  EXPECT_EQ(w().runtime.ui.category, library::LibraryCategory::Setlists);
  EXPECT_EQ(w().runtime.ui.selected_setlist, result.setlist_id);
  ASSERT_EQ(manifest().setlists.size(), 1u);
  const auto& theirs = manifest().setlists[0];
  EXPECT_EQ(theirs.name, "Sunday Gig");
  EXPECT_EQ(theirs.id, *result.setlist_id);
  ASSERT_EQ(manifest().scores.size(), 2u);
  ASSERT_EQ(theirs.items.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {  // the same files, in the setlist's order
    const auto* mine = ours.score(ours.setlists[0].items[i].score_id);
    const auto* got = manifest().score(theirs.items[i].score_id);
    ASSERT_TRUE(mine && got) << i;
    EXPECT_EQ(got->sha256_hash, mine->sha256_hash) << i;
  }
}

}  // namespace
}  // namespace client::app::documents_test
