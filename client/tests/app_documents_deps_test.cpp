// What the open document's commands, the score's reading and the start page read of the
// application when they install themselves: each view of the record they are bound to, gathered
// from the real application object, a row per field with the state that sets it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/tests/app_deps_table_support.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/tools/tool_type.hpp"
#include "client/src/transposition/transposition.hpp"
#include "client/tests/frame_ticks_support.hpp"

namespace client::app {
namespace {

// Binds each feature's record of views to a sandboxed application and checks that it reaches that
// application's own members, either by comparing addresses or by changing state and seeing the
// view follow. Three of the tests are tables: a row's set runs first, then the record is made,
// then holds judges it, so whatever a set swaps out is already in force when the record is bound.
// Plain members of a record are read with a dot, while its calls go through the arrow operator.
// The last test instead keeps one application and one record across a change of mode.
TEST(AppDocumentsDeps, EachViewTheDocumentCommandsReadComesFromTheApplication) {
  struct Row {
    const char* field;
    // Puts the application in the state the field reads (nothing for the state it starts in).
    std::function<void(PdfViewerApp&)> set;
    // The application is passed as mutable because some checks act through the view, such as
    // leaving a room, and then look at what changed in the application.
    std::function<bool(const ::client::documents::Deps&, PdfViewerApp&)> holds;
  };
  // The hand-over queue takes only files that exist.
  const std::filesystem::path handed_file =
      std::filesystem::temp_directory_path() / ("tessaline-document-deps-" + std::to_string(::getpid()) + ".pdf");
  { std::ofstream(handed_file) << "%PDF-1.4\n"; }
  // Rows hold handed_file by reference, so the table must not outlive it. The braces around the
  // stream above close it, so the file is on disk before a row pushes its path, and the process id
  // in the name keeps test processes running side by side apart.
  const Row rows[] = {
      {"the open document", {}, [](const auto& d, PdfViewerApp& app) { return d.document == app.document.get(); }},
      {"its marks", {}, [](const auto& d, PdfViewerApp& app) { return d.doc == &app.annotations->doc; }},
      {"their undo", {}, [](const auto& d, PdfViewerApp& app) { return d.undo == &app.annotations->undo; }},
      {"the board", {}, [](const auto& d, PdfViewerApp& app) { return d.board == app.board.get(); }},
      {"the mode", {}, [](const auto& d, PdfViewerApp& app) { return d.mode == &app.mode; }},
      {"the command queue", {}, [](const auto& d, PdfViewerApp& app) { return d.queue == app.commands.get(); }},
      // A page asked through the queue is carried out by the board at once, not left queued.
      {"what was asked, carried out at once", {},
       [](const auto& d, PdfViewerApp& app) {
         // Both starting values are taken before the push. With an empty queue, from is 0, the
         // push makes the size 1, and the check wants 0 again with the counter one higher. The
         // counter tells a command that was carried out from one that was merely dropped.
         const std::uint64_t asked = app.board->page_scrolls_asked;
         const std::size_t from = app.commands->queued.size();
         app.commands->push(commands::Command::ScrollToPage, commands::PageScroll{0});
         d->carry_out_asked(from);
         return app.commands->queued.size() == from && app.board->page_scrolls_asked == asked + 1;
       }},
      {"the settings", {}, [](const auto& d, PdfViewerApp& app) { return d->history() == app.history.get(); }},
      {"not read-only outside a room", {}, [](const auto& d, auto&) { return !d->room_read_only(); }},
      {"no session token signed out", {}, [](const auto& d, auto&) { return !d->session_token(); }},
      {"the paths handed over, drained",
       [&](PdfViewerApp&) { os_open::push(handed_file.string()); },
       [&](const auto& d, auto&) {
         // Reading drains the queue, so the first answer has to be kept in a variable; the second
         // call is the proof that nothing is handed over twice. The size is tested before
         // handed[0] is touched.
         const std::vector<std::string> handed = d->handed_over();
         return handed.size() == 1 && handed[0] == handed_file.string() && d->handed_over().empty();
       }},
      {"the library opened for its import", {},
       [](const auto& d, PdfViewerApp& app) {
         d->open_library();
         return app.library->runtime.manager != nullptr;
       }},
      {"a score the library opened is kept to host when the create-room prompt waited",
       [](PdfViewerApp& app) {
         app.library->runtime.host_pick = 1;
         app.document->path = "/scores/duo.pdf";
       },
       [](const auto& d, PdfViewerApp& app) {
         // Both halves count: host_path takes the score, and host_pick falls from 1 back to 0, so
         // the wait is used up by this one score.
         d->host_if_armed("/scores/duo.pdf");
         return app.library->runtime.host_path == std::filesystem::path("/scores/duo.pdf") && app.library->runtime.host_pick == 0;
       }},
      {"a score the library opened is split by instrument over the score map", {},
       [](const auto& d, PdfViewerApp& app) {
         // An empty session is enough, as the row looks only at the request left pending on the
         // score map, not at the result of a split.
         document_actions::DocumentSession session;
         d->split_opened(session);
         return app.ticks->score_map.split_pending;
       }},
      {"a room left", [](PdfViewerApp& app) { app.mode = mode::Room{"DOCDEPS01", std::string("Duo"), true}; },
       [](const auto& d, PdfViewerApp& app) {
         // The row asks only that the application is no longer in a room; it does not pin down
         // which mode follows.
         d->leave_room();
         return !std::holds_alternative<mode::Room>(app.mode);
       }},
  };
  deps_testing::expect_each_view_on_its_own_application(rows,
                                                       [](PdfViewerApp& app) { return documents::deps(app); });
  // The table checks with EXPECT, so a failed row does not skip this clean-up. A file that is
  // already gone makes remove return false rather than throw.
  std::filesystem::remove(handed_file);
}

TEST(AppDocumentsDeps, EachViewTheScoresReadingReadsComesFromTheApplication) {
  struct Row {
    const char* field;
    std::function<void(PdfViewerApp&)> set;
    std::function<bool(const ::client::reading::Deps&, PdfViewerApp&)> holds;
  };
  // The generation is set to 7 so that a view answering with a default 0 would fail. The overrides
  // are optional: a missing history gives no value at all, which keeps "settings not there yet"
  // apart from "settings read". The two first-screen rows set opposite values, so a view stuck on
  // one answer fails one of them.
  const Row rows[] = {
      {"the open PDF", {}, [](const auto& d, PdfViewerApp& app) { return d->pdf() == &app.document->pdf_bytes; }},
      {"the document's generation", [](PdfViewerApp& app) { app.documents->generation = 7; },
       [](const auto& d, auto&) { return d->generation() == 7; }},
      {"the kept overrides while the settings are read", {},
       [](const auto& d, auto&) { return d->overrides_json().has_value(); }},
      {"nothing to read with before the settings", [](PdfViewerApp& app) { app.history = nullptr; },
       [](const auto& d, auto&) { return !d->overrides_json().has_value(); }},
      {"waits before the first screen is up", [](PdfViewerApp& app) { app.first_screen_up = false; },
       [](const auto& d, auto&) { return !d->page_in_view_drawn(); }},
      {"goes once it is up with no pages loading", [](PdfViewerApp& app) { app.first_screen_up = true; },
       [](const auto& d, auto&) { return d->page_in_view_drawn(); }},
      {"tells the user on the board", {},
       [](const auto& d, PdfViewerApp& app) {
         d->toast("The score could not be read.");
         // Only the newest toast is compared, so earlier ones do not disturb the row. The
         // emptiness test has to come first, since back() on an empty container is undefined.
         const auto& toasts = frame_testing::board_toasts(app);
         return !toasts.empty() && toasts.back() == "The score could not be read.";
       }},
  };
  deps_testing::expect_each_view_on_its_own_application(rows,
                                                       [](PdfViewerApp& app) { return hidden_bars::deps(app); });
}

TEST(AppDocumentsDeps, EachViewTheTranspositionReadsComesFromTheApplication) {
  struct Row {
    const char* field;
    std::function<void(PdfViewerApp&)> set;
    std::function<bool(const ::client::transposition::Deps&, PdfViewerApp&)> holds;
  };
  // No frame is run here, which is why the board has neither pages nor a drawing. The bar fixer is
  // tried both out of hand and in hand, so a constant answer cannot pass. With nothing stored, the
  // whole reading is a null pointer, whereas the corrections are still an object, with empty
  // patches.
  const Row rows[] = {
      {"the open PDF", {}, [](const auto& d, PdfViewerApp& app) { return d->pdf() == &app.document->pdf_bytes; }},
      {"no pages on the board at start", {}, [](const auto& d, auto&) { return !d->has_pages(); }},
      {"the document's generation", [](PdfViewerApp& app) { app.documents->generation = 4; },
       [](const auto& d, auto&) { return d->generation() == 4; }},
      {"no board drawn outside a frame", {}, [](const auto& d, auto&) { return !d->board_drawn(); }},
      {"another tool in hand", {}, [](const auto& d, auto&) { return !d->bar_fixer_in_hand(); }},
      {"the bar fixer in hand", [](PdfViewerApp& app) { app.chrome->current_tool = tools::ToolType::BarFixer; },
       [](const auto& d, auto&) { return d->bar_fixer_in_hand(); }},
      {"no whole reading kept yet", {}, [](const auto& d, auto&) { return d->whole_reading() == nullptr; }},
      {"the stored corrections", {}, [](const auto& d, auto&) { return d->transposition_fixes().patches.empty(); }},
  };
  deps_testing::expect_each_view_on_its_own_application(rows,
                                                       [](PdfViewerApp& app) { return ticks::transposition_deps(app); });
}

TEST(AppDocumentsDeps, TheStartPageIsHandedTheApplicationsQueueAndWhatItShows) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  const ::client::start_page::start::Deps d = start::deps(*app);
  EXPECT_EQ(d.queue, app->commands.get());
  // A null stops the test here, before the arrow calls below are made.
  ASSERT_NE(d.calls, nullptr);
  EXPECT_TRUE(d->inputs().on_dashboard);
  EXPECT_EQ(d->inputs().history, app->history.get());
  // The record was made before this change and is not made again, so inputs() must read the mode
  // at each call rather than keep a copy. Only the mode is assigned, and the test opens no file at
  // that path.
  app->mode = mode::LocalDocument{"/tmp/none.pdf"};
  EXPECT_FALSE(d->inputs().on_dashboard) << "gathered afresh for each step";
  EXPECT_TRUE(d->inputs().local_document);
}

}  // namespace
}  // namespace client::app
