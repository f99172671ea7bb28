// The score library through the application object in the headless window: the window on the
// dashboard lists the scores and the search typed into it, opens a score, builds a setlist and
// plays it, removes a score after asking; the File menu's choices reach the library archive's
// export (read back with Python's zipfile) and import and the forScore import dialog; and a
// change of user gives the other user's library.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/src/app/library_window.hpp"
#include "client/src/app/library_window_state.hpp"
#include "client/src/app/library_window_view.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/chrome/menus.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "tests/support/run_tool.hpp"
#include "client/tests/app_documents_support.hpp"

namespace client::app::documents_test {
namespace {

namespace lib = shared::library;

struct AppLibraryWindowTest : AppDocumentsTest {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = nullptr;

  void SetUp() override {
    AppDocumentsTest::SetUp();
    app = start(h);
    app->headless = true;
    app->history->config.instrument_onboarding_seen = true;  // the first run's question, answered
    frames();
    ASSERT_NE(library_window::manager(*app), nullptr);
    library_window::show(*app);  // scrolled into view on the start page
    frames();
  }
  LibraryWindowState& w() { return *app->library; }
  const lib::UserLibraryManifest& manifest() { return library_window::manager(*app)->manifest(); }

  void frames(int n = 3) {
    for (int i = 0; i < n; ++i) h.run_frame(*app);
  }
  bool frames_until(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      h.run_frame(*app);
      std::this_thread::sleep_for(5ms);
    }
    return done();
  }
  void click(const theme::Rect& r) {
    ASSERT_GT(r.width(), 0) << "not drawn";
    h.click({r.center().x, r.center().y});
    frames();
  }
  theme::Rect button_of(const std::vector<std::pair<std::string, theme::Rect>>& rows, const std::string& id) {
    for (const auto& [key, rect] : rows)
      if (key == id) return rect;
    return {};
  }
  std::string id_of(const std::string& title) {
    for (const auto& s : manifest().scores)
      if (s.title == title) return s.id;
    return "";
  }
  // A copy of the three-page score under another name, added to the library.
  fs::path add_score(const std::string& name) {
    const fs::path p = docs.path() / (name + ".pdf");
    fs::copy_file(score(), p, fs::copy_options::overwrite_existing);
    const std::size_t before = manifest().scores.size();
    library_window::manager(*app)->add_file_async(p.string(), std::nullopt);
    EXPECT_TRUE(frames_until([&] { return manifest().scores.size() > before; })) << name;
    return p;
  }
  void choose(chrome::MenuAction action) {
    chrome::MenuRow row;
    row.action = action;
    row.enabled = true;
    app->menus->picked = row;
    frames();
  }
  // A secondary click on the score's card, then the entry of its menu (when one is named).
  void card_menu(const std::string& id, const std::string& entry = {}) {
    const theme::Rect card = button_of(w().layout.cards, id);
    ASSERT_GT(card.width(), 0) << "the card is not drawn";
    h.click({card.max.x - 12, card.min.y + 40}, sh::MouseButton::Secondary);
    frames();
    if (!entry.empty()) click(button_of(w().layout.score_menu, entry));
  }
  bool toasted(const std::string& text) {
    const auto& t = app->board->toasts;
    return std::find(t.begin(), t.end(), text) != t.end();
  }
};

TEST_F(AppLibraryWindowTest, TheWindowListsTheScoresSearchesAsTypedAndOpensOne) {
  // Different contents, so that the library keeps both.
  const fs::path nocturne = add_score("Nocturne");
  {
    pdf::BlankPdfSpec spec;
    spec.page_count = 2;
    auto bytes = std::get<std::vector<std::uint8_t>>(pdf::generate_blank_pdf(spec));
    history::testing::spit(docs.path() / "Autumn Leaves.pdf", std::string(bytes.begin(), bytes.end()));
    library_window::manager(*app)->add_file_async((docs.path() / "Autumn Leaves.pdf").string(), std::nullopt);
    ASSERT_TRUE(frames_until([&] { return manifest().scores.size() == 2; }));
  }
  frames();
  ASSERT_GT(w().layout.window.width(), 0) << "the library shows on the start page";
  EXPECT_EQ(w().layout.listed.size(), 2u);
  EXPECT_NE(std::find(w().layout.texts.begin(), w().layout.texts.end(), "2 scores \u00b7 0 setlists"),
            w().layout.texts.end());

  // Typed into the search field, one letter a frame: the list follows every keystroke.
  click(w().layout.search);
  std::vector<std::size_t> listed;
  for (char c : std::string("autu")) {
    h.text(std::string(1, c));
    frames(2);
    listed.push_back(w().layout.listed.size());
  }
  EXPECT_EQ(w().ui.filter.search_text, "autu");
  EXPECT_EQ(listed.back(), 1u);
  ASSERT_EQ(w().layout.listed.size(), 1u);
  const std::string autumn = w().layout.listed[0];
  EXPECT_EQ(manifest().score(autumn)->file_path, (docs.path() / "Autumn Leaves.pdf").string());

  click(button_of(w().layout.open, autumn));
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::LocalDocument>(app->mode); }));
  EXPECT_EQ(app->document_path(), docs.path() / "Autumn Leaves.pdf");
  frames();
  EXPECT_GT(manifest().score(autumn)->last_opened, 0u) << "the library notes the opening";
  EXPECT_EQ(w().layout.window.width(), 0) << "the library belongs to the start page";
  (void)nocturne;
}

// A score's card shows its first page once the thumbnail thread has drawn it: a texture of the
// board's store, smoothed, 240 pixels wide, and a PNG kept in the user's thumbs folder.
TEST_F(AppLibraryWindowTest, ACardShowsItsScoresFirstPageOnceItIsDrawn) {
  add_score("Nocturne");
  const lib::ScoreRecord s = manifest().scores.at(0);
  auto drawn = [&] {
    for (const auto& [id, texture] : w().layout.card_pages)
      if (id == s.id) return texture;
    return std::uint64_t{0};
  };
  ASSERT_TRUE(frames_until([&] { return drawn() != 0; })) << "the page stays a plain sheet";
  auto* store = dynamic_cast<canvas::RecordingTextureStore*>(app->board->textures.get());
  ASSERT_NE(store, nullptr);
  auto upload = std::find_if(store->uploads.begin(), store->uploads.end(),
                             [&](const auto& u) { return u.name == "library_thumb_" + s.sha256_hash; });
  ASSERT_NE(upload, store->uploads.end());
  EXPECT_EQ(upload->handle, drawn());
  EXPECT_TRUE(upload->linear);
  EXPECT_EQ(upload->width, 240u);
  const auto* m = library_window::manager(*app);
  EXPECT_TRUE(fs::exists(m->storage().thumbs_dir(manifest().user_key) / (s.sha256_hash + ".png")));
}

// The create-room prompt offers the library once it holds a score; the score opened from the
// card after that choice is hosted.
TEST_F(AppLibraryWindowTest, AScoreOpenedFromTheCardAfterTheRoomPromptsLibraryChoiceIsHosted) {
  // The room's connection goes to a loopback port nobody listens on, never out of this machine.
  ::setenv("CRDT_SERVER_URL", "ws://127.0.0.1:9/", 1);
  start::apply_start_action(*app, start_page::act::CreateRoom{});
  frames();
  EXPECT_FALSE(app->start->prompt_layout.library_enabled) << "an empty library is not offered";
  app->start->create_prompt_open = false;
  frames();
  add_score("Minuet");
  const std::string id = manifest().scores.at(0).id;
  start::apply_start_action(*app, start_page::act::CreateRoom{});
  frames();
  ASSERT_TRUE(app->start->create_prompt_open);
  ASSERT_TRUE(app->start->prompt_layout.library_enabled);
  click(app->start->prompt_layout.library);
  EXPECT_EQ(app->start->hosting_armed, 1);
  frames();
  click(button_of(w().layout.open, id));
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::Room>(app->mode); }));
  EXPECT_TRUE(std::get<mode::Room>(app->mode).hosted);
  app->leave_room();
  ::unsetenv("CRDT_SERVER_URL");
}

TEST_F(AppLibraryWindowTest, ASetlistIsMadeFilledAndPlayedAndARemovalIsAskedFirst) {
  const fs::path piece = add_score("Etude");
  const std::string id = manifest().scores.at(0).id;
  frames();
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::Setlists)));
  ASSERT_EQ(w().ui.category, library::LibraryCategory::Setlists);
  w().ui.new_setlist_name = "  Sunday Gig ";
  frames();
  click(w().layout.create_setlist);
  ASSERT_EQ(manifest().setlists.size(), 1u);
  EXPECT_EQ(manifest().setlists[0].name, "Sunday Gig");
  EXPECT_EQ(w().ui.selected_setlist, manifest().setlists[0].id) << "the new setlist is the one chosen";

  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::AllScores)));
  for (int twice = 0; twice < 2; ++twice) {
    card_menu(id);
    const theme::Rect submenu = button_of(w().layout.score_menu, "Add to setlist");
    h.move_pointer({submenu.center().x, submenu.center().y});
    frames(8);
    click(button_of(w().layout.menu_setlists, manifest().setlists[0].id));
  }
  ASSERT_EQ(manifest().setlists[0].items.size(), 1u) << "a score goes into a setlist once";

  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::Setlists)));
  click(button_of(w().layout.play, manifest().setlists[0].id));
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::LocalDocument>(app->mode); }));
  EXPECT_EQ(app->document_path(), piece);
  EXPECT_TRUE(w().runtime.playback.has_value());

  app->return_to_dashboard();
  frames();
  library_window::show(*app);  // the start page grew by the score just opened
  frames();
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::AllScores)));
  card_menu(id, "Remove from library\u2026");
  EXPECT_EQ(manifest().scores.size(), 1u) << "nothing goes before the question is answered";
  const std::string question = "Remove \u201c" + manifest().scores[0].title +
                               "\u201d from library? Annotations and local files on disk will not be deleted.";
  EXPECT_NE(std::find(w().layout.texts.begin(), w().layout.texts.end(), question), w().layout.texts.end());
  click(w().layout.cancel_delete);
  EXPECT_EQ(manifest().scores.size(), 1u);
  card_menu(id, "Remove from library\u2026");
  click(w().layout.confirm_delete);
  EXPECT_TRUE(manifest().scores.empty());
  EXPECT_TRUE(fs::exists(piece)) << "the file on disk stays";
}

TEST_F(AppLibraryWindowTest, TheCardsMenuAddsToASetlistAsksBeforeRemovingAndOpensTheScore) {
  const fs::path piece = add_score("Etude");
  const std::string id = manifest().scores.at(0).id;
  const std::string setlist = library_window::manager(*app)->create_setlist("Sunday Gig");
  frames();
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::AllScores)));
  auto open_menu = [&] { card_menu(id); };
  auto labels = [&] {
    std::vector<std::string> out;
    for (const auto& [label, rect] : w().layout.score_menu) out.push_back(label);
    return out;
  };
  open_menu();
  // Signed out, so no Copy to Room; one setlist, so its submenu.
  EXPECT_EQ(labels(), (std::vector<std::string>{"Open score", "Info\u2026", "Add to setlist",
                                                "Reveal in Finder / File Explorer",
                                                "Export to forScore (CSV)\u2026", "Remove from library\u2026"}));
  const theme::Rect submenu = button_of(w().layout.score_menu, "Add to setlist");
  h.move_pointer({submenu.center().x, submenu.center().y});
  frames(8);
  ASSERT_EQ(w().layout.menu_setlists.size(), 1u) << "hovering the entry opens the submenu";
  click(button_of(w().layout.menu_setlists, setlist));
  ASSERT_EQ(manifest().setlists.at(0).items.size(), 1u);
  EXPECT_EQ(manifest().setlists[0].items[0].score_id, id);
  EXPECT_TRUE(w().layout.score_menu.empty()) << "choosing a setlist closes the whole menu";

  open_menu();
  click(button_of(w().layout.score_menu, "Info\u2026"));
  ASSERT_TRUE(w().ui.inspector.has_value());
  EXPECT_EQ(w().ui.inspector->score_id, id);
  w().ui.inspector.reset();
  frames();

  open_menu();
  click(button_of(w().layout.score_menu, "Remove from library\u2026"));
  const std::string question = "Remove \u201c" + manifest().scores[0].title +
                               "\u201d from library? Annotations and local files on disk will not be deleted.";
  EXPECT_NE(std::find(w().layout.texts.begin(), w().layout.texts.end(), question), w().layout.texts.end());
  click(w().layout.cancel_delete);
  EXPECT_EQ(manifest().scores.size(), 1u);

  open_menu();
  click(button_of(w().layout.score_menu, "Open score"));
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::LocalDocument>(app->mode); }));
  EXPECT_EQ(app->document_path(), piece);
}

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
  app->board->deferred_calls.emplace_back("show_library");
  frames();
  EXPECT_TRUE(app->board->deferred_calls.empty());
  // Brought wholly into view at the top when its top stood above it, else left where it was (within
  // the whole pixel the toolkit rounds a scroll to).
  if (shown_at >= 0)
    EXPECT_NEAR(w().layout.window.min.y, shown_at, 1.0f);
  else
    EXPECT_GE(w().layout.window.min.y, -1.0f);
}

TEST_F(AppLibraryWindowTest, TheInspectorStoresOnlyWhatTheUserEditedAndConfirmsAndRemoves) {
  add_score("Sonata");
  const std::string id = manifest().scores.at(0).id;
  const std::string title = manifest().scores[0].title;
  // Read from the file and the catalogue: the inspector offers to confirm it.
  library_window::manager(*app)->manifest_mut().score_mut(id)->confidence = lib::MetadataConfidence::Inferred;
  frames();
  click(button_of(w().layout.details, id));
  ASSERT_TRUE(w().ui.inspector.has_value());
  ASSERT_GT(w().layout.inspector.width(), 0);
  // Meanwhile the score is opened elsewhere: the inspector's copy does not know.
  library_window::manager(*app)->manifest_mut().score_mut(id)->last_opened = 1234;
  click(w().layout.inspector_title);
  h.key(sh::Key::End, true);
  frames(1);
  h.key(sh::Key::End, false);
  frames(1);
  h.text(" II");
  frames();
  EXPECT_EQ(manifest().score(id)->title, title + " II") << "each change is stored as it is made";
  EXPECT_EQ(manifest().score(id)->last_opened, 1234u) << "what changed in the background stays";

  click(w().layout.inspector_confirm);
  EXPECT_EQ(manifest().score(id)->confidence, lib::MetadataConfidence::UserVerified);
  EXPECT_EQ(w().layout.inspector_confirm.width(), 0) << "confirmed: the offer goes";
  // The third star, then the second difficulty chip; the third star again clears the rating.
  click(w().layout.inspector_stars.at(2));
  EXPECT_EQ(manifest().score(id)->rating, 3);
  click(w().layout.inspector_difficulty.at(1));
  EXPECT_EQ(manifest().score(id)->difficulty, 2);
  click(w().layout.inspector_stars.at(2));
  EXPECT_EQ(manifest().score(id)->rating, 0);
  const std::string on_disk = "On disk " + manifest().score(id)->file_path;
  EXPECT_NE(std::find(w().layout.texts.begin(), w().layout.texts.end(), on_disk), w().layout.texts.end());
  click(w().layout.inspector_remove);
  EXPECT_EQ(manifest().scores.size(), 1u) << "removing asks first";
  click(w().layout.inspector_remove_confirm);
  EXPECT_TRUE(manifest().scores.empty());
  EXPECT_FALSE(w().ui.inspector.has_value());
}

TEST_F(AppLibraryWindowTest, FoldersAreMadeChosenAndPlayedAndABookmarkOpensAtItsPage) {
  const fs::path piece = add_score("Suite");
  const std::string id = manifest().scores.at(0).id;
  frames();
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::Folders)));
  w().ui.new_folder_name = " Recitals ";
  frames();
  click(w().layout.create_folder);
  ASSERT_EQ(manifest().virtual_folders, std::vector<std::string>{"Recitals"});
  click(button_of(w().layout.folders, "Recitals"));
  EXPECT_EQ(w().ui.selected_folder, "Recitals");
  EXPECT_TRUE(w().ui.filter.folder_path.has_value()) << "the list is scoped to the folder";
  click(button_of(w().layout.play_folder, "Recitals"));
  EXPECT_TRUE(toasted("Nothing to play: there are no scores in that folder."));
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));

  library_window::manager(*app)->manifest_mut().score_mut(id)->bookmarks.push_back({"bm_1", "Sarabande", 2});
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::Bookmarks)));
  EXPECT_FALSE(w().ui.selected_folder) << "leaving Folders drops the folder";
  click(button_of(w().layout.bookmarks, "bm_1"));
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::LocalDocument>(app->mode); }));
  EXPECT_EQ(app->document_path(), piece);
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_TRUE(frames_until([&] { return app->board->canvas.current_page == 2u; })) << "the bookmark's page is shown";
  EXPECT_FALSE(w().runtime.pending_page.has_value());
}

TEST_F(AppLibraryWindowTest, TheNewLibraryFormCreatesALibraryAndShowsIt) {
  frames();
  w().ui.new_library_open = true;
  w().ui.new_library_name = "   ";
  frames();
  click(w().layout.create_library);
  EXPECT_TRUE(w().ui.new_library_open) << "a blank name does nothing";
  EXPECT_TRUE(manifest().libraries.size() <= 1u);
  const std::size_t before = manifest().libraries.size();
  w().ui.new_library_name = " Jazz ";
  frames();
  click(w().layout.create_library);
  EXPECT_FALSE(w().ui.new_library_open);
  EXPECT_TRUE(w().ui.new_library_name.empty());
  ASSERT_EQ(manifest().libraries.size(), before + 1);
  EXPECT_EQ(manifest().libraries.back().name, "Jazz");
  EXPECT_EQ(w().ui.filter.library_id, manifest().libraries.back().id) << "the new library is the one shown";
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

}  // namespace
}  // namespace client::app::documents_test

namespace client::app::documents_test {
namespace {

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
