// The library screens' actions, each variant, in the sandbox too; the rest of the library glue is
// tested in document_actions_library_glue_test.cpp.
#include <gtest/gtest.h>

#include "client/src/ui/chrome/launch.hpp"
#include "client/src/document_actions/library_glue.hpp"
#include "client/tests/document_actions_library_support.hpp"
#include "client/tests/document_actions_support.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;
using namespace document_actions_library_test;

// Resetting the samples while a sample is the local document shown from memory reopens it as
// shipped; any other document, a path that names the sample only once tidied, or a document
// whose bytes are not in memory stays as it was.
TEST(LibraryActions, ResettingTheSamplesReopensTheSampleOpenAtExactlyItsPath) {
  // Each later row differs from the first in one respect: which file is open, how its path is
  // spelled, or whether its bytes are held. A condition dropped from the reset would make one of
  // them reopen.
  struct Case {
    const char* what;
    const char* open;  // the open document, in the scratch folder ("." parts kept as written)
    bool bytes;
    bool reopened;
  } cases[] = {
      {"the sample open", "a.pdf", true, true},
      {"another score open", "b.pdf", true, false},
      {"the sample's path written another way", "./a.pdf", true, false},
      {"the sample's pages not in memory", "a.pdf", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    // The first record is s1, whose file is a.pdf. The flag makes it the sample that the open path
    // is compared with.
    f.library.m.scores[0].is_sample = true;
    f.s.mode = Mode::LocalDocument;
    // Joining paths does not normalise them: "./a.pdf" leaves a "." element in the result, so it
    // compares unequal to the record's path although both lead to the same file.
    const fs::path open = f.t / c.open;
    f.s.current_pdf_path = open;
    if (c.bytes) f.s.pdf_bytes = base::SharedBytes(base::SharedBytes::Bytes{1, 2, 3});
    f.apply(action::ResetSamples{});
    // The toast is the same for every row, since the reset succeeds whether or not a document is
    // reopened.
    EXPECT_EQ(f.toast_text(), "Sample scores reset: their markings are as they shipped.");
    EXPECT_EQ(f.done, c.reopened ? std::vector<std::string>{"open a.pdf"} : std::vector<std::string>{});
    EXPECT_EQ(f.s.current_pdf_path, c.reopened ? std::nullopt : std::optional<fs::path>(open))
        << "the record of the open path is cleared for the reopening only";
  }
}

// Applies each row's action to a fixture of its own, then checks that the rows together cover
// every alternative of LibraryAction. An action with an edge case worth pinning, such as a missing
// file or an unknown folder, has a second row.
TEST(LibraryActions, EveryVariantDoesItsOwnThing) {
  using namespace action;
  struct Case {
    const char* what;
    LibraryAction action;
    // Receives the fixture after the action has been applied. A failed ASSERT inside a check
    // returns from that lambda alone, so the rows after it still run.
    std::function<void(Fixture&)> check;
  } cases[] = {
      {"OpenScore", OpenScore{"s1"}, [](Fixture& f) { EXPECT_EQ(f.done, (std::vector<std::string>{"open a.pdf", "host? a.pdf"})); }},
      {"OpenScore refuses a missing file", OpenScore{"gone"},
       [](Fixture& f) {
         // The refusal comes before anything is opened, so the application is asked for nothing
         // and the toast is what tells the user.
         EXPECT_TRUE(f.done.empty());
         EXPECT_EQ(f.toast_text(), "That score's file is missing. Resync its folder or reveal where it was.");
       }},
      {"CancelHostPick", CancelHostPick{}, [](Fixture& f) { EXPECT_EQ(f.r.host_pick, 0); }},
      {"OpenAndSplit", OpenAndSplit{"s2"}, [](Fixture& f) { EXPECT_EQ(f.done, (std::vector<std::string>{"open b.pdf", "split"})); }},
      {"OpenAtPage 0", OpenAtPage{"s2", 0}, [](Fixture& f) { EXPECT_EQ(f.r.pending_page, 0u); }},
      {"AddFiles", AddFiles{},
       [](Fixture& f) {
         // The ending is matched without regard to case, so b.Zip goes to the zip import. A.PDF
         // and c.txt both take the ordinary add call, which means an unfamiliar ending is not
         // turned away at this point.
         EXPECT_EQ(f.library.calls, (std::vector<std::string>{"add " + (f.t / "A.PDF").string(), "zip " + (f.t / "b.Zip").string(),
                                                             "add " + (f.t / "c.txt").string()}));
         EXPECT_EQ(f.toast_text(), "") << "the chosen files are queued without a toast of their own";
       }},
      {"OpenFile", OpenFile{}, [](Fixture& f) { EXPECT_EQ(f.done, (std::vector<std::string>{"open b.pdf", "host? b.pdf"})); }},
      {"ImportForscore", ImportForscore{},
       [](Fixture& f) { EXPECT_EQ(f.library.calls, std::vector<std::string>{"forscore " + (f.t / "x.4sc").string()}); }},
      {"ExportLibrary", ExportLibrary{}, [](Fixture& f) { EXPECT_EQ(f.r.export_prompt, (ExportPrompt{2, 1, true})); }},
      {"ImportLibrary", ImportLibrary{},
       [](Fixture& f) { EXPECT_EQ(f.library.calls, std::vector<std::string>{"tspak " + (f.t / "x.4sc").string()}); }},
      {"LinkFolder", LinkFolder{}, [](Fixture& f) { EXPECT_EQ(f.library.calls, std::vector<std::string>{"link " + (f.t / "folder").string()}); }},
      {"ResyncAll", ResyncAll{},
       [](Fixture& f) {
         EXPECT_EQ(f.library.calls, std::vector<std::string>{"resync all"});
         EXPECT_EQ(f.toast_text(), "Syncing your tracked folders\u2026");
       }},
      {"ResyncRoot", ResyncRoot{"r1"}, [](Fixture& f) { EXPECT_EQ(f.library.calls, std::vector<std::string>{"resync r1"}); }},
      {"UnlinkRoot", UnlinkRoot{"r1"},
       [](Fixture& f) {
         // The loop below selects "Etudes" before the action runs, so an empty selection here is
         // the unlinking's doing and not the starting state.
         EXPECT_TRUE(f.library.m.watched_roots.empty());
         EXPECT_FALSE(f.r.ui.selected_folder) << "the screens show no folder";
       }},
      {"Reveal without a launcher does nothing", Reveal{"/x.pdf"}, [](Fixture& f) { EXPECT_TRUE(f.done.empty()); }},
      {"PlayFolder", PlayFolder{"Etudes", false},
       [](Fixture& f) {
         ASSERT_TRUE(f.r.playback);
         EXPECT_EQ(f.done, std::vector<std::string>{"open a.pdf"});
       }},
      {"PlayFolder unknown", PlayFolder{"Nowhere", true},
       [](Fixture& f) { EXPECT_EQ(f.toast_text(), "Nothing to play: there are no scores in that folder."); }},
      {"TagFolder", TagFolder{"Nowhere", {"jazz"}},
       [](Fixture& f) {
         // An unknown folder is not an error: the toast counts zero scores, and the library is not
         // marked dirty because nothing in it changed.
         EXPECT_EQ(f.toast_text(), "Tagged 0 scores");
         EXPECT_FALSE(f.library.dirty);
       }},
      {"CreateLibrary", CreateLibrary{"Church"}, [](Fixture& f) { EXPECT_EQ(f.r.ui.filter.library_id, "lib-1"); }},
      {"AddVirtualFolder", AddVirtualFolder{"Lessons/Week 1"},
       [](Fixture& f) {
         EXPECT_TRUE(f.library.dirty);
         EXPECT_EQ(f.library.m.virtual_folders.size(), 2u);
       }},
      {"ReplaceScore", ReplaceScore{score("s2", "/b.pdf")},
       [](Fixture& f) { EXPECT_EQ(f.library.calls, std::vector<std::string>{"replace s2"}); }},
      {"ConfirmMetadata", ConfirmMetadata{"s1"},
       [](Fixture& f) {
         EXPECT_EQ(f.library.m.scores[0].rating, 5);
         EXPECT_EQ(f.library.m.scores[0].confidence, lib::MetadataConfidence::UserVerified);
       }},
      {"RemoveScore", RemoveScore{"s2"},
       [](Fixture& f) {
         // The setlist starts as s1, s2, s1. Removing the record of s2 takes its entry out too,
         // and the last s1 is renumbered from 2 to 1 so that the sequences keep no gap.
         EXPECT_EQ(f.library.m.scores.size(), 2u);
         EXPECT_EQ(f.order(), (std::vector<std::string>{"s1:0", "s1:1"}));
         EXPECT_FALSE(f.r.ui.inspector) << "the score inspector is closed";
       }},
      {"ExportScoreCsv", ExportScoreCsv{"s1"},
       [](Fixture& f) {
         EXPECT_EQ(read_bytes(f.t / "out"), (Bytes{'i', 'd'}));
         EXPECT_EQ(f.toast_text(), "Saved " + (f.t / "out").string());
       }},
      {"CreateSetlist", CreateSetlist{""}, [](Fixture& f) { EXPECT_EQ(f.r.ui.selected_setlist, "set-new"); }},
      {"AddToSetlist twice the same score", AddToSetlist{"set1", "s2"}, [](Fixture& f) { EXPECT_EQ(f.setlist().items.size(), 3u); }},
      {"RemoveScoreFromSetlist", RemoveScoreFromSetlist{"set1", "s1"},
       [](Fixture& f) {
         // Only the first of the two s1 entries goes: s1, s2, s1 becomes s2, s1, numbered 0 and 1.
         // Removing every match would leave s2 alone.
         EXPECT_EQ(f.order(), (std::vector<std::string>{"s2:0", "s1:1"}));
         EXPECT_EQ(f.setlist().updated_at, 1700000000u);
       }},
      {"RemoveSetlistItem", RemoveSetlistItem{"set1", 1}, [](Fixture& f) { EXPECT_EQ(f.order(), (std::vector<std::string>{"s1:0", "s1:1"})); }},
      {"MoveSetlistItem out of range", MoveSetlistItem{"set1", 0, 9},
       [](Fixture& f) {
         // Place 9 does not exist in a list of three, and the order stays as it was; clamping to
         // the last place would have given s2, s1, s1. The setlist still counts as edited, so the
         // dirty flag and updated_at are set.
         EXPECT_EQ(f.order(), (std::vector<std::string>{"s1:0", "s2:1", "s1:2"}));
         EXPECT_TRUE(f.library.dirty);
         EXPECT_EQ(f.setlist().updated_at, 1700000000u);
       }},
      {"DeleteSetlist", DeleteSetlist{"set1"}, [](Fixture& f) { EXPECT_TRUE(f.library.m.setlists.empty()); }},
      {"PlaySetlist", PlaySetlist{"set1"},
       [](Fixture& f) {
         // The playback is read on the next line. It has one stop for each entry, so s1, which
         // stands in the setlist twice, is played twice.
         ASSERT_TRUE(f.r.playback);
         EXPECT_EQ(f.r.playback->stops.size(), 3u);
         // An empty optional means no page was asked for, which differs from page 0: the
         // OpenAtPage row expects a held 0.
         EXPECT_FALSE(f.r.pending_page);
       }},
      {"ExportSetlist that cannot be built", ExportSetlist{"set1"},
       [](Fixture& f) { EXPECT_EQ(f.toast_text(), "Could not build the setlist: a score file is missing"); }},
      {"CopyToRoom", CopyToRoom{"s1"},
       [](Fixture& f) {
         ASSERT_TRUE(f.r.room_setup_path) << "offered once the score is open";
         EXPECT_EQ(f.r.room_setup_path->string(), f.library.m.score("s1")->file_path);
       }},
      {"CopyToRoom of a score gone", CopyToRoom{"nobody"}, [](Fixture& f) { EXPECT_FALSE(f.r.room_setup_path); }},
      {"WalkIntoRoom", WalkIntoRoom{"ABCD"},
       [](Fixture& f) {
         EXPECT_EQ(f.done, std::vector<std::string>{"join ABCD"});
         EXPECT_EQ(f.r.host_pick, 0);
       }},
      {"SearchRooms", SearchRooms{"bach"}, [](Fixture& f) { EXPECT_EQ(f.done, std::vector<std::string>{"search bach"}); }},
      {"SaveRoomInfo", SaveRoomInfo{"ABCD", client::api::RoomInfo{"Suite"}},
       [](Fixture& f) { EXPECT_EQ(f.done, std::vector<std::string>{"room info ABCD Suite"}); }},
      {"ShowPerson", ShowPerson{"ana"}, [](Fixture& f) { EXPECT_EQ(f.done, std::vector<std::string>{"person ana"}); }},
      {"AskResetSamples", AskResetSamples{}, [](Fixture& f) { EXPECT_TRUE(f.r.ui.confirm_reset); }},
      {"ResetSamples", ResetSamples{},
       [](Fixture& f) { EXPECT_EQ(f.toast_text(), "Sample scores reset: their markings are as they shipped."); }},
  };
  // Holds indices in a set, so that an action with two rows, such as OpenScore or PlayFolder,
  // counts once.
  std::set<std::size_t> variants;
  for (const auto& c : cases) {
    // Actions edit the scores, the setlist and the runtime state, and each row's expected values
    // assume the starting state, so no fixture is carried over.
    Fixture f;
    // Not 0, so that the CancelHostPick and WalkIntoRoom rows see the action clear it.
    f.r.host_pick = 1;
    // The screens show a folder and a score's inspector.
    f.r.ui.selected_folder = "Etudes";
    // An inspector has to be open for the RemoveScore row to show that it gets closed.
    f.r.ui.inspector = client::library::InspectorState{};
    // Several rows take their path from a dialog, which a sandboxed session does not open.
    f.s.sandboxed = false;
    f.dialogs.answers = {f.t / "x.4sc"};
    // This row writes to the path it is given and its check reads the file back, so it gets an
    // output name in place of the import file's.
    if (std::holds_alternative<ExportScoreCsv>(c.action)) f.dialogs.answers = {f.t / "out"};
    f.apply(c.action);
    variants.insert(c.action.index());
    SCOPED_TRACE(c.what);
    c.check(f);
  }
  // Fails when an action is added to the variant without a row above.
  EXPECT_EQ(variants.size(), std::variant_size_v<LibraryAction>);
  // Pins the count itself, so a change to the set of actions has to be acknowledged here as well
  // as in the table.
  EXPECT_EQ(std::variant_size_v<LibraryAction>, 37u);
}

// A score copied to a room whose record is gone asks for nothing: the offer standing for a score
// still opening (a picture being turned into its PDF) stays.
TEST(LibraryActions, ACopyToRoomOfARecordGoneLeavesTheStandingOffer) {
  Fixture f;
  // Set before the action, because the table's row for an unknown score starts without an offer
  // and so could not notice one being cleared.
  f.r.room_setup_path = fs::path("/scores/etude.png");
  f.apply(action::CopyToRoom{"nobody"});
  EXPECT_TRUE(f.done.empty()) << "nothing opens";
  EXPECT_EQ(f.r.room_setup_path, std::optional<fs::path>("/scores/etude.png"));
}

// A move names places as the setlist shows them (by sequence): in a setlist read with its
// sequences out of list order, the entry shown at the place moves, and the list is renumbered.
TEST(LibraryActions, AMoveShiftsTheEntryShownAtItsPlace) {
  Fixture f;
  f.library.m.setlists[0].items[0].sequence = 2;  // s1, s2, s1 read as 2, 1, 0: shown s1, s2, s1
  f.library.m.setlists[0].items[1].sequence = 1;
  f.library.m.setlists[0].items[2].sequence = 0;
  // The two s1 entries look alike in order(). Moving the entry at list index 0 would also read
  // s2:0, s1:1, s1:2, so this note is what tells the right move from the wrong one.
  f.library.m.setlists[0].items[2].notes = "last in the list, first on show";
  // By sequence the list shows the noted s1, then s2, then the other s1. Moving place 0 to place 2
  // gives s2, the other s1, the noted s1, which are then numbered 0, 1, 2.
  f.apply(action::MoveSetlistItem{"set1", 0, 2});
  const auto& items = f.setlist().items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(f.order(), (std::vector<std::string>{"s2:0", "s1:1", "s1:2"}));
  EXPECT_EQ(items[2].notes, "last in the list, first on show") << "the entry shown first went to the end";
}

TEST(LibraryActions, TheSandboxTakesQueuedPathsAndOpensNoDialog) {
  Fixture f;
  f.s.sandboxed = true;
  // With no path queued, a sandboxed import does nothing: it neither calls the library nor falls
  // back to a dialog.
  f.apply(action::ImportLibrary{});
  EXPECT_TRUE(f.library.calls.empty());
  f.r.queued_import_path = f.t / "lib.tspak";
  f.apply(action::ImportLibrary{});
  EXPECT_EQ(f.library.calls, std::vector<std::string>{"tspak " + (f.t / "lib.tspak").string()});
  // The queued path is used up by the import, so a later one does not take the same archive again.
  EXPECT_FALSE(f.r.queued_import_path);
  f.apply(action::AddFiles{});
  f.apply(action::LinkFolder{});
  // Still only the tspak call from before: with nothing queued, adding files and linking a folder
  // reach the library no more than the import did.
  EXPECT_EQ(f.library.calls.size(), 1u);
  EXPECT_TRUE(f.dialogs.titles.empty());
  // A second archive while one is importing is refused.
  ASSERT_TRUE(f.r.tspak_import);
  EXPECT_EQ(f.r.tspak_import->path, f.t / "lib.tspak");
  // The phase is set by hand to put the import in the middle of its work, the state in which a
  // second archive has to be turned away.
  f.r.tspak_import->phase = client::library::tspak_phase::Importing{};
  begin_library_import(f.r, f.library, f.s, f.t / "other.tspak");
  EXPECT_EQ(f.toast_text(), "One library is still being imported. Try again when it has finished.");
}

}  // namespace
