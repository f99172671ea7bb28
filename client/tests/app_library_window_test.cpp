// The score library through the application object in the headless window: the window on the
// dashboard lists the scores and the search typed into it, opens a score, shows its first page,
// and makes a library. Setlists, the inspector and folders are tested in
// app_library_window_setlists_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <chrono>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "client/src/document_actions/score_map.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_library_window_support.hpp"
#include "client/tests/app_rooms_start_support.hpp"
#include "tests/support/run_tool.hpp"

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
    library_calls::manager(*app)->add_file_async((docs.path() / "Autumn Leaves.pdf").string(), std::nullopt);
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
  EXPECT_EQ(w().runtime.ui.filter.search_text, "autu");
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

// Every opening of a PDF reaches the library (a file not in it is added; one in it is marked
// opened, again at each opening), and the PDF a picture was converted into does not.
TEST_F(AppLibraryWindowTest, EveryOpeningOfAPdfIsNotedAndAConvertedPictureIsNot) {
  const auto record_of = [&](const fs::path& file) -> const lib::ScoreRecord* {
    for (const lib::ScoreRecord& r : manifest().scores)
      if (r.file_path == file.string()) return &r;
    return nullptr;
  };
  ASSERT_TRUE(test_support::require_tool("convert"));
  const fs::path picture = docs.path() / "photo.png";
  ASSERT_EQ(test_support::run_tool({"convert", "-size", "40x30", "xc:white", picture.string()}).status, 0);
  ASSERT_TRUE(app->open_file_path(picture));
  ASSERT_TRUE(frames_until([&] {
    return !app->documents->picture.converting && std::holds_alternative<mode::LocalDocument>(app->mode);
  }));
  ASSERT_TRUE(app->document_path());
  const fs::path converted = *app->document_path();
  ASSERT_EQ(converted.extension(), ".pdf");
  frames(20);
  EXPECT_EQ(record_of(converted), nullptr) << "the converted picture is not added";

  const fs::path prelude = docs.path() / "Prelude.pdf";
  {
    pdf::BlankPdfSpec spec;
    spec.page_count = 3;  // bytes of its own: the library keeps one card per content
    auto bytes = std::get<std::vector<std::uint8_t>>(pdf::generate_blank_pdf(spec));
    history::testing::spit(prelude, std::string(bytes.begin(), bytes.end()));
  }
  ASSERT_TRUE(app->open_file_path(prelude));
  ASSERT_TRUE(frames_until([&] { return record_of(prelude) != nullptr; })) << "a PDF opened joins the library";
  // Opened again (the score is already the open one): its record is marked opened.
  ASSERT_EQ(record_of(prelude)->last_opened, 0u);
  ASSERT_TRUE(app->open_file_path(prelude));
  EXPECT_TRUE(frames_until([&] { return record_of(prelude)->last_opened > 0; })) << "opened again, noted again";
}

// Files added together of which one holds what another holds: the library keeps one card for
// that content, and the toast tells only what was added; a file whose content the library has
// already adds nothing and tells nothing.
TEST_F(AppLibraryWindowTest, AddingTwoFilesOfTheSameBytesTellsOnlyWhatWasAdded) {
  for (const char* name : {"Nocturne", "Nocturne copy", "Nocturne again"})
    fs::copy_file(score(), docs.path() / (std::string(name) + ".pdf"), fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/pdf/etude.pdf", docs.path() / "Etude.pdf",
                fs::copy_options::overwrite_existing);
  for (const char* name : {"Nocturne", "Etude", "Nocturne copy"})
    library_calls::manager(*app)->add_file_async((docs.path() / (std::string(name) + ".pdf")).string(), std::nullopt);
  // The three answers are let in before the window takes them, as one added batch.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(frames_until([&] { return manifest().scores.size() == 2; }));
  frames();
  const auto& toasts = library_window_testing::board_toasts(*app);
  ASSERT_FALSE(toasts.empty());
  EXPECT_EQ(toasts.back(), "Added 2 scores to your library");
  EXPECT_EQ(w().layout.listed.size(), 2u);

  const std::size_t told = toasts.size();
  library_calls::manager(*app)->add_file_async((docs.path() / "Nocturne again.pdf").string(), std::nullopt);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  frames(20);
  EXPECT_EQ(library_window_testing::board_toasts(*app).size(), told) << "a duplicate alone tells nothing";
  EXPECT_EQ(manifest().scores.size(), 2u);
}

// Scores added while the library is shown are told in one toast, the word in the singular for one
// and the plural for more; an error of the same answer is told in their place.
TEST_F(AppLibraryWindowTest, AddedScoresAreToldInOneToastAndAnErrorInTheirPlace) {
  add_score("Prelude");
  frames();
  EXPECT_TRUE(toasted("Added 1 score to your library"));
  const fs::path etude = fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/pdf";
  for (const char* name : {"etude.pdf", "wrap.pdf"})
    library_calls::manager(*app)->add_file_async((etude / name).string(), std::nullopt);
  // The two answers are let in before the window takes them, as one added batch.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(frames_until([&] { return manifest().scores.size() == 3; }));
  frames();
  EXPECT_TRUE(toasted("Added 2 scores to your library"));
  const std::size_t told = library_window_testing::board_toasts(*app).size();
  fs::copy_file(etude / "score-20.pdf", docs.path() / "Twenty.pdf");
  library_calls::manager(*app)->add_file_async((docs.path() / "Twenty.pdf").string(), std::nullopt);
  library_calls::manager(*app)->add_file_async((docs.path() / "missing.pdf").string(), std::nullopt);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(frames_until([&] { return library_window_testing::board_toasts(*app).size() > told; }));
  frames();
  const auto& toasts = library_window_testing::board_toasts(*app);
  const std::vector<std::string> after(toasts.begin() + static_cast<std::ptrdiff_t>(told), toasts.end());
  ASSERT_FALSE(after.empty());
  for (const std::string& t : after) EXPECT_FALSE(t.starts_with("Added")) << t;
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
  const auto* m = library_calls::manager(*app);
  EXPECT_TRUE(fs::exists(m->storage().thumbs_dir(manifest().user_key) / (s.sha256_hash + ".png")));
}

// While a card's first page is being drawn the library looks again every 150 ms; once every page
// asked for is there (or could not be drawn) the start page comes to rest: the one frame a second
// that the start page's own polls ask for, and no other.
TEST_F(AppLibraryWindowTest, TheStartPageRestsOnceTheCardsPagesAreDrawn) {
  add_score("Nocturne");
  const fs::path broken = docs.path() / "Broken.pdf";
  {
    std::ofstream out(broken, std::ios::binary);
    out << "%PDF-1.7\nnot a page in sight\n";
  }
  library_calls::manager(*app)->add_file_async(broken.string(), std::nullopt);
  ASSERT_TRUE(frames_until([&] { return manifest().scores.size() == 2; }));
  std::string drawn_id;
  for (const lib::ScoreRecord& s : manifest().scores)
    if (fs::path(s.file_path).filename() == "Nocturne.pdf") drawn_id = s.id;
  ASSERT_FALSE(drawn_id.empty());
  auto drawn = [&] {
    for (const auto& [id, texture] : w().layout.card_pages)
      if (id == drawn_id) return texture != 0;
    return false;
  };
  ASSERT_TRUE(frames_until(drawn)) << "the page stays a plain sheet";
  // The frames the real window would run on its own, each after the wait the last one asked for,
  // until three in a row ask for nothing sooner than a second.
  std::optional<sh::Duration> asked;
  const auto rested = [&] {
    int at_rest = 0;
    for (int i = 0; i < 400 && at_rest < 3; ++i) {
      const sh::FrameResult r = h.run_frame(*app);
      asked = r.repaint_requested ? sh::Duration::zero() : r.repaint_after.value_or(std::chrono::hours(1));
      at_rest = *asked >= std::chrono::seconds(1) ? at_rest + 1 : 0;
      h.advance(std::min<sh::Duration>(*asked, std::chrono::seconds(1)));
      std::this_thread::sleep_for(5ms);
    }
    return at_rest == 3;
  };
  EXPECT_TRUE(rested()) << "the start page keeps asking for frames with nothing left to draw, the last "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(asked.value_or(sh::Duration{})).count()
                        << " ms on";
}

// The library's runtime holds what belongs to the user whose library is open: a change of user
// brings fresh screens, thumbnails over the new user's folder, closed dialogs and an owed rescan;
// the same user in other letters changes nothing. The window's repaint handle was handed to the
// library's worker by the first frames.
TEST_F(AppLibraryWindowTest, AChangeOfUserResetsWhatTheRuntimeKeptForTheLastOne) {
  EXPECT_TRUE(w().runtime.repaint_hooked);
  add_score("Nocturne");
  ASSERT_TRUE(w().runtime.thumbnails);
  const std::string local = manifest().user_key;
  EXPECT_EQ(w().thumbnails_user, local);
  w().runtime.ui.filter.search_text = "noc";
  w().runtime.export_prompt = library::ExportPrompt{1, 0, true};
  w().runtime.rescan_pending = false;

  switch_user(std::string("bo@example.com"));
  EXPECT_NE(manifest().user_key, local);
  EXPECT_EQ(w().runtime.ui.filter.search_text, "") << "the screens start afresh";
  EXPECT_FALSE(w().runtime.export_prompt) << "the export dialog closes";
  EXPECT_TRUE(w().runtime.rescan_pending) << "a rescan is owed";
  ASSERT_TRUE(w().runtime.thumbnails);
  EXPECT_EQ(w().thumbnails_user, manifest().user_key) << "the thumbnails are the new user's at once";
  frames();

  w().runtime.ui.filter.search_text = "etude";
  w().runtime.rescan_pending = false;
  switch_user(std::string("Bo@Example.com"));
  EXPECT_EQ(w().runtime.ui.filter.search_text, "etude") << "the same user: nothing changes";
  EXPECT_FALSE(w().runtime.rescan_pending);
}

// The create-room prompt offers the library once it holds a score; the score opened from the
// card after that choice is hosted.
TEST_F(AppLibraryWindowTest, AScoreOpenedFromTheCardAfterTheRoomPromptsLibraryChoiceIsHosted) {
  // The room's connection goes to a loopback port nobody listens on, never out of this machine.
  ::setenv("CRDT_SERVER_URL", "ws://127.0.0.1:9/", 1);
  rooms_start_support::sign_in_as(*app, {"", "ann@example.com", "ann"});  // hosting waits for an account
  documents_test::start_create_room(*app);
  frames();
  EXPECT_FALSE(documents_test::library_pick_enabled(*app)) << "an empty library is not offered";
  documents_test::close_create_prompt(*app);
  frames();
  add_score("Minuet");
  const std::string id = manifest().scores.at(0).id;
  documents_test::start_create_room(*app);
  frames();
  ASSERT_TRUE(documents_test::create_prompt_open(*app));
  ASSERT_TRUE(documents_test::library_pick_enabled(*app));
  // The library was left on another category: the prompt's choice shows all the scores, looked
  // at afresh.
  // Read in the frame of the answer: the library's step of the next frame takes the rescan up.
  w().runtime.ui.category = library::LibraryCategory::Composers;
  w().runtime.rescan_pending = false;
  const theme::Rect pick = documents_test::library_pick(*app);
  h.click({pick.center().x, pick.center().y});
  for (int i = 0; i < 5 && documents_test::host_pick(*app) != 1; ++i) h.run_frame(*app);
  ASSERT_EQ(documents_test::host_pick(*app), 1);
  EXPECT_EQ(w().runtime.ui.category, library::LibraryCategory::AllScores) << "all the scores are shown";
  EXPECT_EQ(w().runtime.ui.view, library::HubView::Library);
  EXPECT_TRUE(w().runtime.rescan_pending) << "the library's folders are looked at again";
  frames();
  click(button_of(w().layout.open, id));
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::Room>(app->mode); }));
  EXPECT_TRUE(std::get<mode::Room>(app->mode).hosted);
  app->leave_room();
  ::unsetenv("CRDT_SERVER_URL");
}

// The library's pick of a score to host lasts while the library is shown on the start page: a
// score opened another way (the File menu, a drop) ends it, and the library shown again later
// picks nothing to host.
TEST_F(AppLibraryWindowTest, LeavingTheStartPageEndsThePickOfAScoreToHost) {
  rooms_start_support::sign_in_as(*app, {"", "ann@example.com", "ann"});
  frames();
  add_score("Minuet");
  documents_test::start_create_room(*app);
  frames();
  ASSERT_TRUE(documents_test::library_pick_enabled(*app));
  click(documents_test::library_pick(*app));
  frames();
  ASSERT_EQ(documents_test::host_pick(*app), 1);
  EXPECT_TRUE(w().runtime.ui.picking_room_score);
  const fs::path other = docs.path() / "Etude.pdf";
  fs::copy_file(fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/pdf/etude.pdf", other);
  ASSERT_TRUE(app->open_file_path(other));
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::LocalDocument>(app->mode); }))
      << app->mode.index();
  frames();
  EXPECT_EQ(documents_test::host_pick(*app), 0) << "off the start page the pick ends";
  EXPECT_FALSE(w().runtime.ui.picking_room_score);
  EXPECT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode)) << "nothing is hosted";
}

// A card's "Split by Instrument" opens its score and asks for the split, which waits for what the
// new score's pages allow: a page without staves answers with the reason it cannot be split.
TEST_F(AppLibraryWindowTest, ACardsSplitByInstrumentOpensTheScoreAndAsksForItsSplit) {
  const fs::path piece = add_score("Quartet");
  const std::string id = manifest().scores.at(0).id;
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::AllScores)));
  // The library's own probe of the new score answers first (this fixture's page has no staves);
  // then the offer is put as the probe would give it for an engraved score of several staves.
  ASSERT_TRUE(frames_until([&] {
    return w().runtime.ui.split_offers.count(id) > 0 && w().runtime.ui.split_probe_queue.empty() &&
           !app->ticks->score_map.library_probe;
  }));
  w().runtime.ui.split_offers[id] = true;
  frames();
  const theme::Rect pill = button_of(w().layout.split, id);
  ASSERT_GT(pill.width(), 0) << "the card offers the split";
  click(pill);
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::LocalDocument>(app->mode); }));
  EXPECT_EQ(app->document_path(), piece);
  auto answered = [&] {
    for (const std::string& t : library_window_testing::board_toasts(*app))
      if (t.starts_with("This PDF")) return true;
    return app->ticks->score_map.editor.has_value();
  };
  EXPECT_TRUE(frames_until(answered)) << "the split was asked of the opened score";
}

TEST_F(AppLibraryWindowTest, TheNewLibraryFormCreatesALibraryAndShowsIt) {
  frames();
  w().runtime.ui.new_library_open = true;
  w().runtime.ui.new_library_name = "   ";
  frames();
  click(w().layout.create_library);
  EXPECT_TRUE(w().runtime.ui.new_library_open) << "a blank name does nothing";
  EXPECT_TRUE(manifest().libraries.size() <= 1u);
  const std::size_t before = manifest().libraries.size();
  w().runtime.ui.new_library_name = " Jazz ";
  frames();
  click(w().layout.create_library);
  EXPECT_FALSE(w().runtime.ui.new_library_open);
  EXPECT_TRUE(w().runtime.ui.new_library_name.empty());
  ASSERT_EQ(manifest().libraries.size(), before + 1);
  EXPECT_EQ(manifest().libraries.back().name, "Jazz");
  EXPECT_EQ(w().runtime.ui.filter.library_id, manifest().libraries.back().id) << "the new library is the one shown";
}

// Scores waiting for the split-by-instrument probe are looked at again after 250 ms, not in every
// frame: a probe that cannot start (no engine here) keeps the window idle between its looks.
TEST_F(AppLibraryWindowTest, AWaitingSplitProbeIsLookedAtEvery250Ms) {
  app->ticks->score_map_engine.reset();
  // The start page comes to rest once the library's own workers (the cards' thumbnails) are done.
  bool rests = false;
  ASSERT_TRUE(frames_until([&] { return rests = !h.run_frame(*app).repaint_requested; }) || rests);
  w().runtime.ui.split_probe_queue.emplace_back("waiting", docs.path() / "waiting.pdf");
  h.run_frame(*app);
  const sh::FrameResult r = h.run_frame(*app);
  EXPECT_FALSE(r.repaint_requested) << "the window rests while the probe waits";
  ASSERT_TRUE(r.repaint_after.has_value());
  EXPECT_LE(*r.repaint_after, std::chrono::milliseconds(250));
  EXPECT_FALSE(w().runtime.ui.split_probe_queue.empty()) << "still waiting";
}

}  // namespace
}  // namespace client::app::documents_test
