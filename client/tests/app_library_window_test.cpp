// The score library through the application object in the headless window: the window on the
// dashboard lists the scores and the search typed into it, opens a score, shows its first page,
// builds a setlist and plays it, removes a score after asking, and edits a score in the inspector;
// folders and libraries are made and chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/src/app/start_step.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/tests/app_library_window_support.hpp"

namespace client::app::documents_test {
namespace {

namespace lib = shared::library;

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
  ASSERT_TRUE(library_window_testing::textures_recorded(*app));
  const auto upload = library_window_testing::recorded_upload(*app, "library_thumb_" + s.sha256_hash);
  ASSERT_TRUE(upload.has_value());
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
  EXPECT_TRUE(frames_until([&] { return library_window_testing::board_page(*app) == 2u; })) << "the bookmark's page is shown";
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

}  // namespace
}  // namespace client::app::documents_test
