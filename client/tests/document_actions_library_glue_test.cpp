// The library glue: dropped files, the rescan on focus, a user switch, noting an opened file,
// revealing a file and saving an export.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "client/src/ui/chrome/launch.hpp"
#include "client/src/document_actions/library_glue.hpp"
#include "client/tests/document_actions_library_support.hpp"
#include "client/tests/document_actions_support.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;
using namespace document_actions_library_test;

// Routing goes by the file's extension: the upper-case ZIP and TSPAK names still reach their
// importers, while a.pdf returns false and adds nothing to the call log. The second .4sc replaces
// the first, so the log must show a.4sc being discarded before b.4sc is inspected.
TEST(LibraryRouting, DroppedFilesGoToTheirImporter) {
  Fixture f;
  EXPECT_TRUE(route_library_file(f.library, f.s, f.hooks, f.t / "x.ZIP"));
  EXPECT_EQ(f.toast_text(), "Adding x.ZIP to your library\u2026");
  EXPECT_TRUE(route_library_file(f.library, f.s, f.hooks, f.t / "l.TSPAK"));
  EXPECT_TRUE(route_library_file(f.library, f.s, f.hooks, f.t / "a.4sc"));
  EXPECT_TRUE(route_library_file(f.library, f.s, f.hooks, f.t / "b.4sc"));
  EXPECT_FALSE(route_library_file(f.library, f.s, f.hooks, f.t / "a.pdf"));
  EXPECT_EQ(f.library.calls,
            (std::vector<std::string>{"zip " + (f.t / "x.ZIP").string(), "tspak " + (f.t / "l.TSPAK").string(),
                                      "forscore " + (f.t / "a.4sc").string(), "discard " + (f.t / "a.4sc").string(),
                                      "forscore " + (f.t / "b.4sc").string()}));
}

// The two flags say whether the dashboard is showing and whether the window has focus. Counted
// from the rescan at t0, focus regained at +3 s is too early and focus regained at +5 s is just
// enough, so the limit itself counts as due. The refused try at +3 s does not restart the five
// seconds.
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
  // The return to the dashboard at +7 s is used up while the worker is busy. That is why the idle
  // call at +8 s still gives false; an owed rescan that was kept would make the final count three
  // instead of two.
  f.library.busy = 1;
  EXPECT_FALSE(rescan_if_due(f.r, f.library, true, true, t0 + std::chrono::seconds(7)));
  f.library.busy = 0;
  EXPECT_FALSE(rescan_if_due(f.r, f.library, true, true, t0 + std::chrono::seconds(8)));
  EXPECT_EQ(std::count(f.library.calls.begin(), f.library.calls.end(), "resync all"), 2);
}

// The callback passed to the switch stands for making the thumbnails. Since it writes to the same
// log as the fake library, the final comparison proves the order: user switched, thumbnails, then
// seeding.
TEST(LibraryRuntimeUser, ASwitchResetsTheScreensAndOwesARescan) {
  Fixture f;
  f.r.seeding_enabled = true;
  f.r.playback = lib::SetlistPlayback{"x", {lib::SetlistStop{"a", "/a.pdf", 0}}, 0};
  f.r.advance_requested = true;
  f.r.rescan_pending = false;
  f.r.ui.confirm_reset = true;
  EXPECT_TRUE(switch_library_user(f.r, f.library, "Ana@X.org", f.w, [&] {
    EXPECT_FALSE(f.r.ui.confirm_reset) << "the screens are fresh before the thumbnails are made";
    f.library.calls.push_back("thumbnails");
  }));
  EXPECT_FALSE(f.r.playback);
  EXPECT_FALSE(f.r.advance_requested) << "the next stop of a setlist that ended is not asked for";
  EXPECT_FALSE(f.r.ui.confirm_reset);
  EXPECT_TRUE(f.r.rescan_pending);
  EXPECT_FALSE(switch_library_user(f.r, f.library, "ana@x.org", f.w, [&] { f.library.calls.push_back("thumbnails"); }));
  EXPECT_EQ(f.library.calls, (std::vector<std::string>{"switch user:ana@x.org", "thumbnails", "seed"}))
      << "the new user's thumbnails are made before the starter scores are seeded";
}

// Four cases in turn: a.pdf has its own record; c.pdf is found through the record of c.zorv beside
// it, though neither file was written here; new.PDF has no record but exists on disk, so it is
// added; absent.pdf has neither and leaves no call.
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

// Keeps the two ways of launching apart: started holds commands that were set off, ran holds those
// whose output was wanted. With dbus_answers false, run returns nothing, which the reveal takes as
// a failed request.
struct RecordingLauncher : client::ui::chrome::Launcher {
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
  show_in_file_manager(l, "/music/it's here/Etude #1.pdf");
  ASSERT_EQ(l.ran.size(), 1u);
  // The apostrophe, the space and the # become %27, %20 and %23, while the slashes stay. A bare
  // apostrophe would end the quoted string early, and a bare # would begin a URI fragment.
  EXPECT_EQ(l.ran[0][9], "['file:///music/it%27s%20here/Etude%20%231.pdf']");
  ASSERT_EQ(l.started.size(), 1u);
  // The fallback gets the parent folder as a plain path, unescaped, because it is an argument of
  // its own and not a URI.
  EXPECT_EQ(l.started[0], (std::vector<std::string>{"xdg-open", "/music/it's here"}));
  l.dbus_answers = true;
  show_in_file_manager(l, "/music/b.pdf");
  EXPECT_EQ(l.started.size(), 1u);
}

// A file manager's service that answers only when the test lets it: the reveal must not wait.
struct HeldDbusLauncher : client::ui::chrome::Launcher {
  // Guards released, asking and started, which the test and the thread running the reveal both
  // touch; changed is notified after each of them changes.
  std::mutex lock;
  std::condition_variable changed;
  bool released = false, asking = false;
  std::vector<std::vector<std::string>> started;
  bool start(const std::vector<std::string>& argv) override {
    std::lock_guard<std::mutex> hold(lock);
    started.push_back(argv);
    changed.notify_all();
    return true;
  }
  std::optional<std::string> run(const std::vector<std::string>&) override {
    std::unique_lock<std::mutex> hold(lock);
    asking = true;
    changed.notify_all();
    // Waiting gives up the lock, so the test can look at the state meanwhile. The three seconds
    // keep a reveal that blocks its caller from hanging the test: run would time out, the folder
    // would be opened, and the check that started is empty would fail.
    changed.wait_for(hold, std::chrono::seconds(3), [&] { return released; });
    return std::nullopt;  // no file manager answered
  }
};

TEST(LibraryReveal, ReturnsAtOnceAndFallsBackWhenTheServiceFails) {
  HeldDbusLauncher l;
  reveal_in_file_manager(l, "/music/c.pdf");
  std::unique_lock<std::mutex> hold(l.lock);
  EXPECT_FALSE(l.released);
  // The predicate is tested before sleeping, so it does not matter whether the request began
  // before or after this point.
  ASSERT_TRUE(l.changed.wait_for(hold, std::chrono::seconds(10), [&] { return l.asking; }));
  EXPECT_TRUE(l.started.empty()) << "the folder is opened only once the service has failed";
  // Set while the lock is held; run can only see it, fail and lead to start once the wait below
  // lets the lock go.
  l.released = true;
  l.changed.notify_all();
  ASSERT_TRUE(l.changed.wait_for(hold, std::chrono::seconds(10), [&] { return !l.started.empty(); }));
  EXPECT_EQ(l.started[0], (std::vector<std::string>{"xdg-open", "/music"}));
}

// The slash in the setlist's name becomes an underscore, so the proposed name cannot point into a
// folder. An empty dialog answer means the user cancelled, and save_export then returns false.
TEST(LibraryExport, SaveExportNamesOneComponentAndToastsFailures) {
  Fixture f;
  f.dialogs.answers = {std::nullopt};
  EXPECT_FALSE(save_export(f.s, f.w, "Recital/Spring.4ss", "forScore setlist", "4ss", Bytes{1}));
  EXPECT_EQ(f.dialogs.proposed, std::vector<std::string>{"Recital_Spring.4ss"});
  f.dialogs.answers = {f.t / "out.4ss"};
  // Replaces the writer with one that fails, so the toast must carry both the chosen path and the
  // writer's reason.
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
