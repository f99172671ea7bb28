#include <gtest/gtest.h>

#include "client/src/chrome/launch.hpp"
#include "client/src/document_actions/library_glue.hpp"
#include "client/tests/document_actions_library_support.hpp"
#include "client/tests/document_actions_support.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;
using namespace document_actions_library_test;

TEST(LibraryActions, EveryVariantDoesItsOwnThing) {
  using namespace action;
  struct Case {
    const char* what;
    LibraryAction action;
    std::function<void(Fixture&)> check;
  } cases[] = {
      {"OpenScore", OpenScore{"s1"}, [](Fixture& f) { EXPECT_EQ(f.done, (std::vector<std::string>{"open a.pdf", "host? a.pdf"})); }},
      {"OpenScore refuses a missing file", OpenScore{"gone"},
       [](Fixture& f) {
         EXPECT_TRUE(f.done.empty());
         EXPECT_EQ(f.toast_text(), "That score's file is missing. Resync its folder or reveal where it was.");
       }},
      {"CancelHostPick", CancelHostPick{}, [](Fixture& f) { EXPECT_EQ(f.r.host_pick, 0); }},
      {"OpenAndSplit", OpenAndSplit{"s2"}, [](Fixture& f) { EXPECT_EQ(f.done, (std::vector<std::string>{"open b.pdf", "split"})); }},
      {"OpenAtPage 0", OpenAtPage{"s2", 0}, [](Fixture& f) { EXPECT_EQ(f.r.pending_page, 0u); }},
      {"AddFiles", AddFiles{},
       [](Fixture& f) {
         EXPECT_EQ(f.library.calls, (std::vector<std::string>{"add " + (f.t / "A.PDF").string(), "zip " + (f.t / "b.Zip").string(),
                                                             "add " + (f.t / "c.txt").string()}));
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
      {"UnlinkRoot", UnlinkRoot{"r1"}, [](Fixture& f) { EXPECT_TRUE(f.library.m.watched_roots.empty()); }},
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
         EXPECT_EQ(f.toast_text(), "Tagged 0 scores");
         EXPECT_FALSE(f.library.dirty);
       }},
      {"CreateLibrary", CreateLibrary{"Church"}, [](Fixture& f) { EXPECT_EQ(f.r.ui.selected_library, "lib-1"); }},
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
         EXPECT_EQ(f.library.m.scores.size(), 2u);
         EXPECT_EQ(f.order(), (std::vector<std::string>{"s1:0", "s1:1"}));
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
         EXPECT_EQ(f.order(), (std::vector<std::string>{"s2:0", "s1:1"}));
         EXPECT_EQ(f.setlist().updated_at, 1700000000u);
       }},
      {"RemoveSetlistItem", RemoveSetlistItem{"set1", 1}, [](Fixture& f) { EXPECT_EQ(f.order(), (std::vector<std::string>{"s1:0", "s1:1"})); }},
      {"MoveSetlistItem out of range", MoveSetlistItem{"set1", 0, 9},
       [](Fixture& f) {
         EXPECT_EQ(f.order(), (std::vector<std::string>{"s1:0", "s2:1", "s1:2"}));
         EXPECT_TRUE(f.library.dirty);
         EXPECT_EQ(f.setlist().updated_at, 1700000000u);
       }},
      {"DeleteSetlist", DeleteSetlist{"set1"}, [](Fixture& f) { EXPECT_TRUE(f.library.m.setlists.empty()); }},
      {"PlaySetlist", PlaySetlist{"set1"},
       [](Fixture& f) {
         ASSERT_TRUE(f.r.playback);
         EXPECT_EQ(f.r.playback->stops.size(), 3u);
         EXPECT_FALSE(f.r.pending_page);
       }},
      {"ExportSetlist that cannot be built", ExportSetlist{"set1"},
       [](Fixture& f) { EXPECT_EQ(f.toast_text(), "Could not build the setlist: a score file is missing"); }},
      {"CopyToRoom", CopyToRoom{"s1"}, [](Fixture& f) { EXPECT_FALSE(f.r.room_setup_path); }},
      {"WalkIntoRoom", WalkIntoRoom{"ABCD"},
       [](Fixture& f) {
         EXPECT_EQ(f.done, std::vector<std::string>{"join ABCD"});
         EXPECT_EQ(f.r.host_pick, 0);
       }},
      {"SearchRooms", SearchRooms{"bach"}, [](Fixture& f) { EXPECT_EQ(f.done, std::vector<std::string>{"search bach"}); }},
      {"SaveRoomInfo", SaveRoomInfo{"ABCD", client::api::RoomInfo{"Suite"}},
       [](Fixture& f) { EXPECT_EQ(f.done, std::vector<std::string>{"room info ABCD Suite"}); }},
      {"ShowPerson", ShowPerson{"ana"}, [](Fixture& f) { EXPECT_EQ(f.done, std::vector<std::string>{"person ana"}); }},
      {"AskResetSamples", AskResetSamples{}, [](Fixture& f) { EXPECT_TRUE(f.r.ui.reset_confirmation); }},
      {"ResetSamples", ResetSamples{},
       [](Fixture& f) { EXPECT_EQ(f.toast_text(), "Sample scores reset: their markings are as they shipped."); }},
  };
  std::set<std::size_t> variants;
  for (const auto& c : cases) {
    Fixture f;
    f.r.host_pick = 1;
    f.s.sandboxed = false;
    f.dialogs.answers = {f.t / "x.4sc"};
    if (std::holds_alternative<ExportScoreCsv>(c.action)) f.dialogs.answers = {f.t / "out"};
    f.apply(c.action);
    variants.insert(c.action.index());
    SCOPED_TRACE(c.what);
    c.check(f);
  }
  EXPECT_EQ(variants.size(), std::variant_size_v<LibraryAction>);
  EXPECT_EQ(std::variant_size_v<LibraryAction>, 37u);
}

TEST(LibraryActions, TheSandboxTakesQueuedPathsAndOpensNoDialog) {
  Fixture f;
  f.s.sandboxed = true;
  f.apply(action::ImportLibrary{});
  EXPECT_TRUE(f.library.calls.empty());
  f.s.queued_import_path = f.t / "lib.tspak";
  f.apply(action::ImportLibrary{});
  EXPECT_EQ(f.library.calls, std::vector<std::string>{"tspak " + (f.t / "lib.tspak").string()});
  EXPECT_FALSE(f.s.queued_import_path);
  f.apply(action::AddFiles{});
  f.apply(action::LinkFolder{});
  EXPECT_EQ(f.library.calls.size(), 1u);
  EXPECT_TRUE(f.dialogs.titles.empty());
  // A second archive while one is importing is refused.
  f.r.tspak_importing = true;
  begin_library_import(f.r, f.library, f.s, f.t / "other.tspak");
  EXPECT_EQ(f.toast_text(), "One library is still being imported. Try again when it has finished.");
}

TEST(LibraryRouting, DroppedFilesGoToTheirImporter) {
  Fixture f;
  EXPECT_TRUE(route_library_file(f.r, f.library, f.s, f.t / "x.ZIP"));
  EXPECT_EQ(f.toast_text(), "Adding x.ZIP to your library\u2026");
  EXPECT_TRUE(route_library_file(f.r, f.library, f.s, f.t / "l.TSPAK"));
  EXPECT_TRUE(route_library_file(f.r, f.library, f.s, f.t / "a.4sc"));
  EXPECT_TRUE(route_library_file(f.r, f.library, f.s, f.t / "b.4sc"));
  EXPECT_FALSE(route_library_file(f.r, f.library, f.s, f.t / "a.pdf"));
  EXPECT_EQ(f.library.calls,
            (std::vector<std::string>{"zip " + (f.t / "x.ZIP").string(), "tspak " + (f.t / "l.TSPAK").string(),
                                      "forscore " + (f.t / "a.4sc").string(), "discard " + (f.t / "a.4sc").string(),
                                      "forscore " + (f.t / "b.4sc").string()}));
}

TEST(LibraryRescan, OnFocusOnlyFiveSecondsAfterTheLast) {
  Fixture f;
  const auto t0 = Clock::now();
  EXPECT_TRUE(rescan_if_due(f.r, f.library, true, true, t0));  // owed at start
  EXPECT_FALSE(rescan_if_due(f.r, f.library, true, true, t0));
  EXPECT_FALSE(rescan_if_due(f.r, f.library, true, false, t0 + std::chrono::seconds(1)));
  EXPECT_FALSE(rescan_if_due(f.r, f.library, true, true, t0 + std::chrono::seconds(3)));
  EXPECT_FALSE(rescan_if_due(f.r, f.library, true, false, t0 + std::chrono::seconds(4)));
  EXPECT_TRUE(rescan_if_due(f.r, f.library, true, true, t0 + std::chrono::seconds(5)));
  // Coming back to the dashboard rescans; a busy worker drops the owed rescan.
  EXPECT_FALSE(rescan_if_due(f.r, f.library, false, true, t0 + std::chrono::seconds(6)));
  f.library.busy = 1;
  EXPECT_FALSE(rescan_if_due(f.r, f.library, true, true, t0 + std::chrono::seconds(7)));
  f.library.busy = 0;
  EXPECT_FALSE(rescan_if_due(f.r, f.library, true, true, t0 + std::chrono::seconds(8)));
  EXPECT_EQ(std::count(f.library.calls.begin(), f.library.calls.end(), "resync all"), 2);
}

TEST(LibraryRuntimeUser, ASwitchResetsTheScreensAndOwesARescan) {
  Fixture f;
  f.r.seeding_enabled = true;
  f.r.playback = lib::SetlistPlayback{"x", {lib::SetlistStop{"a", "/a.pdf", 0}}, 0};
  f.r.rescan_pending = false;
  f.r.ui.hub = true;
  EXPECT_TRUE(switch_library_user(f.r, f.library, "Ana@X.org", f.w));
  EXPECT_FALSE(f.r.playback);
  EXPECT_FALSE(f.r.ui.hub);
  EXPECT_TRUE(f.r.rescan_pending);
  EXPECT_FALSE(switch_library_user(f.r, f.library, "ana@x.org", f.w));
  EXPECT_EQ(f.library.calls, (std::vector<std::string>{"switch user:ana@x.org", "seed"}));
}

TEST(LibraryNoteOpened, KnownFileItsSidecarOrANewPdf) {
  Fixture f;
  library_note_opened(f.library, f.t / "a.pdf");
  f.library.m.scores.push_back(score("z", (f.t / "c.zorv").string()));
  library_note_opened(f.library, f.t / "c.pdf");
  write_bytes(f.t / "new.PDF", etude());
  library_note_opened(f.library, f.t / "new.PDF");
  library_note_opened(f.library, f.t / "absent.pdf");
  EXPECT_EQ(f.library.calls, (std::vector<std::string>{"opened " + (f.t / "a.pdf").string(), "opened " + (f.t / "c.zorv").string(),
                                                       "add " + (f.t / "new.PDF").string()}));
}

struct RecordingLauncher : client::chrome::Launcher {
  std::vector<std::vector<std::string>> started, ran;
  bool dbus_answers = false;
  bool start(const std::vector<std::string>& argv) override {
    started.push_back(argv);
    return true;
  }
  std::optional<std::string> run(const std::vector<std::string>& argv) override {
    ran.push_back(argv);
    return dbus_answers ? std::optional<std::string>("()\n") : std::nullopt;
  }
};

TEST(LibraryReveal, FileManagerOverDbusElseTheFolder) {
  RecordingLauncher l;
  reveal_in_file_manager(l, "/music/it's here/Etude #1.pdf");
  ASSERT_EQ(l.ran.size(), 1u);
  EXPECT_EQ(l.ran[0][9], "['file:///music/it%27s%20here/Etude%20%231.pdf']");
  ASSERT_EQ(l.started.size(), 1u);
  EXPECT_EQ(l.started[0], (std::vector<std::string>{"xdg-open", "/music/it's here"}));
  l.dbus_answers = true;
  reveal_in_file_manager(l, "/music/b.pdf");
  EXPECT_EQ(l.started.size(), 1u);
}

TEST(LibraryExport, SaveExportNamesOneComponentAndToastsFailures) {
  Fixture f;
  f.dialogs.answers = {std::nullopt};
  EXPECT_FALSE(save_export(f.s, f.w, "Recital/Spring.4ss", "forScore setlist", "4ss", Bytes{1}));
  EXPECT_EQ(f.dialogs.proposed, std::vector<std::string>{"Recital_Spring.4ss"});
  f.dialogs.answers = {f.t / "out.4ss"};
  f.w.write = [](const fs::path&, std::span<const std::uint8_t>) -> base::Result<void> { return base::err("Disk full"); };
  EXPECT_FALSE(save_export(f.s, f.w, "x.4ss", "forScore setlist", "4ss", Bytes{1}));
  EXPECT_EQ(f.toast_text(), "Could not save " + (f.t / "out.4ss").string() + ": Disk full");
  // Only missing scores and no setlist: nothing to export.
  f.library.m.scores = {score("gone", "/gone.pdf", true)};
  f.library.m.setlists.clear();
  request_library_export(f.r, f.library, f.s);
  EXPECT_EQ(f.toast_text(), "Your library is empty: there is nothing to export yet.");
  EXPECT_FALSE(f.r.export_prompt);
}

}  // namespace
