/*
 * Checks that the record returned by `instrument_calls::deps` gives the instrument code the live
 * members of the application. The first test walks a table over one sandboxed application: a row
 * changes a member, the record is fetched again, and one view is asked what it now reads. The
 * second test keeps the record's address and its host pointer while a score is opened and a room
 * is joined, and compares both with the application at each stage. Most checks compare addresses
 * rather than values, so a view that handed out a copy would fail them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/tests/app_rooms_start_support.hpp"

namespace client::app {
namespace {

// What the instrument tools, the passage audition and its verdicts are handed is gathered from the
// application: one row per view, with the state of the real object that sets it and what the view
// then reads.
TEST(AppInstrumentDeps, EachViewReadsTheApplicationStateThatSetsIt) {
  // All rows share this one application and nothing is reset between them, so their order matters.
  // A room set by one row lasts until the dashboard row replaces the mode, and the row expecting
  // no passage has an empty setter, so it has to stand before the row that selects one.
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  using Deps = instrument_steps::Deps;
  // The lambda's deduced return type drops the reference, so a row works on a copy of the record.
  // Whether the record itself is the same on each call is left to the second test.
  const auto d = [](PdfViewerApp& x) { return instrument_calls::deps(x); };
  struct Row {
    const char* view;
    std::function<void(PdfViewerApp&)> set;
    // Receives the application beside the views, so that a row can compare a view's pointer with
    // the member it should come from.
    std::function<bool(PdfViewerApp&, const Deps&)> holds;
  };
  // A bare pointer comparison also holds when both sides are null. The rows for the annotations,
  // their undo and the settings therefore test the view's pointer as well, and fail on null.
  const Row rows[] = {
      {"the board", [](PdfViewerApp&) {}, [](PdfViewerApp& x, const Deps& v) { return v->board() == x.board.get(); }},
      {"the annotations", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const Deps& v) { return v->doc() && v->doc() == x.annotations->doc.get(); }},
      {"their undo", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const Deps& v) { return v->undo() && v->undo() == x.annotations->undo.get(); }},
      {"the settings", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const Deps& v) { return v->history() && v->history() == x.history.get(); }},
      {"the tools' styles", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const Deps& v) { return v->tool_styles() == x.tool_styles.get(); }},
      {"what the board shows over its pages", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const Deps& v) { return v->overlays() == x.overlays.get(); }},
      {"the open document", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const Deps& v) { return v->document() == x.document.get(); }},
      {"the room connection", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const Deps& v) { return v->room() == x.room.get(); }},
      {"a hosted room", [](PdfViewerApp& x) { x.mode = mode::Room{.code = "ROOM01", .hosted = true}; },
       [](PdfViewerApp&, const Deps& v) {
         // `room_of` gives null for a mode that is no room, as the dashboard row below expects, so
         // the pointer is tested before its fields are read.
         const auto* room = model::room_of(v->mode());
         return room && room->code == "ROOM01" && room->hosted;
       }},
      {"the host of a room this user hosts",
       [](PdfViewerApp& x) { x.mode = mode::Room{.code = "ROOM01", .hosted = true}; },
       [](PdfViewerApp& x, const Deps& v) { return v->room_host() == x.local_participant_name(); }},
      {"no room on the dashboard", [](PdfViewerApp& x) { x.mode = mode::Dashboard{}; },
       [](PdfViewerApp&, const Deps& v) { return model::room_of(v->mode()) == nullptr && !v->room_host(); }},
      {"the tool in hand", [](PdfViewerApp& x) { x.chrome->current_tool = tools::ToolType::MetricRuler; },
       [](PdfViewerApp&, const Deps& v) { return v->current_tool() == tools::ToolType::MetricRuler; }},
      {"the tool it puts down", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const Deps& v) {
         // This view is writable: the assignment has to reach the chrome's own field. The row
         // before left MetricRuler there, so the None read on the next line can only come from
         // this write.
         v->current_tool() = tools::ToolType::None;
         return x.chrome->current_tool == tools::ToolType::None;
       }},
      {"the settings' user name", [](PdfViewerApp& x) { x.history->config.username = "Ada"; },
       [](PdfViewerApp&, const Deps& v) { return v->local_user() == "Ada"; }},
      {"sound on the synthetic device", [](PdfViewerApp& x) { x.audio_output_mode = 1; },
       [](PdfViewerApp&, const Deps& v) { return v->audio_output_mode() == 1; }},
      {"sound on the system's device", [](PdfViewerApp& x) { x.audio_output_mode = 0; },
       [](PdfViewerApp&, const Deps& v) { return v->audio_output_mode() == 0; }},
      {"no score reading before a score", [](PdfViewerApp&) {},
       [](PdfViewerApp&, const Deps& v) { return v->score_reading() == nullptr; }},
      {"the timeline holding the board", [](PdfViewerApp& x) { x.chrome->timeline_open = true; },
       [](PdfViewerApp& x, const Deps& v) { return v->timeline_locked() == ticks::timeline_locked(x); }},
      {"the timeline open", [](PdfViewerApp& x) { x.chrome->timeline_open = true; },
       [](PdfViewerApp&, const Deps& v) { return v->timeline_open(); }},
      {"the keyboard's owner of the frame", [](PdfViewerApp& x) { x.keyboard.blocked = true; },
       [](PdfViewerApp&, const Deps& v) { return !v->keyboard().board(); }},
      {"the verdicts' state in the dialogs'", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const Deps& v) { return &v->verdicts() == &x.modals->verdicts; }},
      {"the verdicts: the settings", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const Deps& v) { return v->verdict_deps()->history() == x.history.get(); }},
      {"the verdicts: no passage selected", [](PdfViewerApp&) {},
       [](PdfViewerApp&, const Deps& v) { return v->verdict_deps()->passage() == nullptr; }},
      {"the verdicts: the passage selected",
       [](PdfViewerApp& x) {
         x.board->tools->instruments->audition_passage->passage = shared::audition::AuditionPassage{};
       },
       [](PdfViewerApp& x, const Deps& v) {
         // `&*` takes the address of the passage inside the optional, so the view must point into
         // the board's own state. The dereference is valid because this row's setter has just
         // filled the optional.
         return v->verdict_deps()->passage() == &*x.board->tools->instruments->audition_passage->passage;
       }},
      {"the verdicts: the word at its bar", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const Deps& v) {
         return v->verdict_deps()->note() == &x.board->tools->instruments->audition_passage->verdict_note;
       }},
      {"the verdicts: no PDF on the dashboard", [](PdfViewerApp&) {},
       [](PdfViewerApp&, const Deps& v) { return !v->verdict_deps()->pdf(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.view);
    // The setter runs before the record is fetched and read. A row that fails is reported under
    // its name and the remaining rows still run.
    row.set(*app);
    EXPECT_TRUE(row.holds(*app, d(*app)));
  }
}

// The views are bound once, when the application is built: every call hands back the same record
// (no adapter is made per call), and the record reads the application's members when it is asked,
// so a score opened and a room joined afterwards are what it sees.
TEST(AppInstrumentDeps, TheViewsAreBoundOnceAndFollowTheApplication) {
  // Locals are destroyed in reverse order, so the score outlives the window that opens it.
  rooms_start_support::BlankScore score("instrument_views_");
  rooms_start_support::Window w;
  PdfViewerApp& app = *w.app;
  const instrument_steps::Deps& first = instrument_calls::deps(app);
  const instrument_steps::Host* host = first.host.get();
  // Fatal on null, since the checks below dereference this pointer.
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(&instrument_calls::deps(app), &first);
  EXPECT_EQ(instrument_calls::deps(app).host.get(), host);
  EXPECT_EQ(&audition_verdict::deps(app), &audition_verdict::deps(app));
  // The verdicts' views can be reached directly or through the instrument record, and both ways
  // must lead to one object.
  EXPECT_EQ(&first->verdict_deps(), &audition_verdict::deps(app));
  EXPECT_EQ(model::room_of(host->mode()), nullptr);

  ASSERT_TRUE(w.open(score.pdf));
  EXPECT_EQ(instrument_calls::deps(app).host.get(), host);
  ASSERT_NE(host->document(), nullptr);
  EXPECT_EQ(host->document(), app.document.get());
  EXPECT_EQ(host->document()->path, std::optional<std::filesystem::path>(score.pdf));
  // Compares only whether bytes are present on each side, so the check holds whether or not the
  // document has its PDF bytes at this moment.
  EXPECT_EQ(first->verdict_deps()->pdf().has_value(), app.document->pdf_bytes.has_value());
  EXPECT_EQ(model::room_of(host->mode()), nullptr);

  w.start_join("BOUND1");
  EXPECT_EQ(instrument_calls::deps(app).host.get(), host);
  const auto* room = model::room_of(host->mode());
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->code, "BOUND1");
  EXPECT_EQ(host->room(), app.room.get());
  EXPECT_EQ(host->doc(), app.annotations->doc.get());
  // The same host gave the score's path before the join, so an empty path here shows that the
  // document is read at the time of the call and not remembered.
  EXPECT_FALSE(host->document()->path);
  EXPECT_FALSE(first->verdict_deps()->pdf());
}

}  // namespace
}  // namespace client::app
