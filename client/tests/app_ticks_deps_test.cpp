// What the board's timed features are handed when they are installed: each view reads the
// application's own state (set here through the real application object over a blank score),
// and the commands they carry out are theirs in the application's registry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/documents/documents.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/hands_free/hands_free.hpp"
#include "client/src/history/history.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/ticks/ticks.hpp"
#include "client/tests/app_blank_score_fixture.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
namespace tk = ::client::ticks;
using tools::ToolType;

// The harness is made at the first call and held by a static pointer that is not deleted, so no
// destructor of it runs at program exit. Both tests run on this one object, so a clock moved
// forward in one test is not wound back by this function for the next.
sh::Harness& ticks_deps_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppTicksDeps : public frame_testing::BlankScoreApp {
 protected:
  AppTicksDeps() : BlankScoreApp(ticks_deps_harness(), 2) {}
};

// The rows run in order against one application, and what a row sets stays set for the rows after
// it unless one of them changes it. Some depend on that: the second chord press stops the sound
// the row before it started, so those two cannot be swapped or separated by another press.
TEST_F(AppTicksDeps, EachViewTheTicksReadComesFromTheApplication) {
  // A chord stamp on page 1, for the players' row.
  pick(ToolType::Chords);
  h.click(frame_testing::on_page(*app, 0, 0.5f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  // Exactly one stamp is required before going on, because the chord helper takes the list's
  // front, which is undefined on an empty list.
  const std::vector<std::string> chords = instrument_testing::stored_ids(*app, instrument_testing::Stored::ChordStamps);
  ASSERT_EQ(chords.size(), 1u);
  // Copied before any row runs: the "in a room" row overwrites the mode, and this copy is what the
  // next row and the end of the test put back.
  const AppMode shown = app->mode;
  // The chords row's Play (a second press stops it).
  const auto play_chord = [&chords](PdfViewerApp& x) {
    return ::client::instrument_steps::play_chord_stamp(instrument_calls::deps(x), chords.front());
  };

  // `set` changes the application and `holds` judges a view built afterwards. `set` returns
  // nothing, which is what lets a row use ASSERT_TRUE inside its lambda; such a failure leaves
  // only that lambda, so `holds` still runs.
  struct Row {
    const char* field;
    std::function<void(PdfViewerApp&)> set;
    std::function<bool(PdfViewerApp&, const tk::Deps&)> holds;
  };
  const Row rows[] = {
      {"board", [](PdfViewerApp&) {}, [](PdfViewerApp& x, const tk::Deps& d) { return d.board == x.board.get(); }},
      {"chrome: the tool in hand", [](PdfViewerApp& x) { x.chrome->current_tool = ToolType::Highlighter; },
       [](PdfViewerApp& x, const tk::Deps& d) {
         // Both the address and the value are compared: a copy of the chrome state holding the
         // same tool would fail on the address.
         return d.chrome == x.chrome.get() && d.chrome->current_tool == ToolType::Highlighter;
       }},
      {"pdf: the open score's pages are on the board", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const tk::Deps& d) { return d.pdf == x.document.get() && tk::has_pages(*d.pdf, *d.board); }},
      {"session: the document commands' own", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const tk::Deps& d) { return d.session == &x.documents->session; }},
      {"annotations: the document shown", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const tk::Deps& d) {
         // The null check comes first because two null pointers would compare equal and let the
         // row pass with no document at all.
         return d->annotations() != nullptr && d->annotations() == x.annotations->doc.get();
       }},
      {"text input open", [](PdfViewerApp& x) { x.overlays->text.open = true; },
       [](PdfViewerApp&, const tk::Deps& d) { return d->text_input_open(); }},
      {"text input closed by the view", [](PdfViewerApp& x) { x.overlays->text.open = true; },
       [](PdfViewerApp& x, const tk::Deps& d) {
         // The input is opened through the application and closed through the view, then read from
         // both sides, so closing a separate copy would not pass.
         d->close_text_input();
         return !x.overlays->text.open && !d->text_input_open();
       }},
      {"in a room", [](PdfViewerApp& x) { x.mode = mode::Room{.code = "TICKS1"}; },
       [](PdfViewerApp&, const tk::Deps& d) { return d->in_room(); }},
      {"not in a room", [shown](PdfViewerApp& x) { x.mode = shown; },
       [](PdfViewerApp&, const tk::Deps& d) { return !d->in_room(); }},
      {"students: the rooms' lessons", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const tk::Deps& d) {
         return d->students() != nullptr && d->students() == x.rooms->students.get();
       }},
      {"with the session: the application's document lent", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const tk::Deps& d) {
         // The document's address is taken before the call, inside the callback and after it: the
         // session must hold that same document while lent, and the annotations must have it again
         // afterwards. If the callback were not run, `session` would stay null and the comparison
         // would fail.
         const platform::crdt::Doc* before = x.annotations->doc.get();
         const platform::crdt::Doc* lent = nullptr;
         const document_actions::DocumentSession* session = nullptr;
         d->with_session_no_records([&](document_actions::DocumentSession& s, document_actions::DocumentWorld&) {
           lent = s.doc.get();
           session = &s;
         });
         return lent == before && session == &x.documents->session && x.annotations->doc.get() == before;
       }},
      {"players: the chord sounding is the board tools'", [&](PdfViewerApp& x) { ASSERT_TRUE(play_chord(x)); },
       [](PdfViewerApp&, const tk::Deps& d) { return d->advance_players().chord_sounding; }},
      {"players: the chord stopped", [&](PdfViewerApp& x) { (void)play_chord(x); },
       [](PdfViewerApp&, const tk::Deps& d) { return !d->advance_players().chord_sounding; }},
      {"clear audition: the bar fixer's return dropped with another tool in hand",
       [](PdfViewerApp& x) {
         x.chrome->current_tool = ToolType::Pen;
         // The pair's values are zeros, but the optional holds a value all the same; the row tests
         // whether it is present, not what it contains.
         x.board->tools->page.audition.fixer_return = std::pair<std::uint16_t, tools::NormRect4>{0, {}};
       },
       [](PdfViewerApp& x, const tk::Deps& d) {
         d->clear_audition();
         return !x.board->tools->page.audition.fixer_return;
       }},
      {"room auditions: the room handed the audition's messages once",
       [](PdfViewerApp& x) { x.board->tools->instruments->audition_passage->takes_room_messages = false; },
       [](PdfViewerApp& x, const tk::Deps& d) {
         // Two calls must add one entry between them: from 3 messages the count must reach 4, not
         // 5. The row sets the flag to false beforehand, so the first call has the handing over to
         // do and the second finds it done.
         const std::size_t before = x.room->feature_messages.size();
         (void)d->room_audition_players();
         (void)d->room_audition_players();
         return x.board->tools->instruments->audition_passage->takes_room_messages &&
                x.room->feature_messages.size() == before + 1;
       }},
      {"transposition: the application's own", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const tk::Deps& d) {
         // This compares the address of the document's own `pdf_bytes` member, not the bytes, so
         // an equal copy held elsewhere would fail.
         return d.transposition->pdf() == &x.document->pdf_bytes && d.transposition->has_pages();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    row.set(*app);
    // Built anew for each row and only after `set`, so the view is taken from the state the row
    // has just made.
    const tk::Deps d = ticks::deps(*app);
    // An expectation rather than an assertion: a failing row is reported under its traced name and
    // the remaining rows still run.
    EXPECT_TRUE(row.holds(*app, d));
  }
  app->mode = shown;
}

// The three shortcuts are the ticks' own in the application's registry: each is carried out by
// the handler the ticks handed in, through the real application's frame.
TEST_F(AppTicksDeps, TheTicksCarryOutTheirShortcutsInTheApplication) {
  // Hands-free page turning off in the settings: the key posts how to turn it on.
  app->history->config.hands_free.enabled = false;
  // With no notice standing beforehand, the one found after the key can only have come since.
  ASSERT_FALSE(app->bars->toolbox.hands_free.notice());
  h.tap_key(sh::Key::A, [] {
    sh::Modifiers m;
    m.ctrl = true;
    m.shift = true;
    return m;
  }());
  h.run_frame(*app);
  // This has to stop the test on failure, since the next check dereferences the notice.
  ASSERT_TRUE(app->bars->toolbox.hands_free.notice()) << "the pause key reaches the camera's switch";
  EXPECT_EQ(app->bars->toolbox.hands_free.notice()->text,
            "Hands-free page turning is off \u2014 turn it on in Preferences");

  // The key's notice flashes for half a second on the frames' clock, then is gone.
  auto flash_shown = [&] {
    // The window lookup works on ImGui's current context, so the harness's own is made current
    // first. ImGui keeps a window's record after it stops being drawn, so finding it is not
    // enough: `Active` tells whether it was drawn in the latest frame.
    ImGui::SetCurrentContext(h.imgui());
    const ImGuiWindow* w = ImGui::FindWindowByName("##hands_free_flash");
    return w != nullptr && w->Active;
  };
  EXPECT_TRUE(flash_shown()) << "the notice flashes in the frame of the key";
  // 600 ms passes the half second with 100 ms to spare, on the harness's clock and without real
  // waiting. The frame after it is needed because `Active` changes only when a frame runs.
  h.advance(std::chrono::milliseconds(600));
  h.run_frame(*app);
  EXPECT_FALSE(flash_shown()) << "half a second on, the flash has ended";

  // The command is a toggle, so the checks below mean something only from a closed timeline: the
  // first push must open it and the second close it.
  ASSERT_FALSE(app->ticks->timeline.open);
  // The command is pushed straight into the queue, with no key pressed; the frame that follows is
  // what carries it out.
  app->commands->push(client::frame::commands::Command::ToggleTimeline);
  h.run_frame(*app);
  EXPECT_TRUE(app->ticks->timeline.open);
  app->commands->push(client::frame::commands::Command::ToggleTimeline);
  h.run_frame(*app);
  EXPECT_FALSE(app->ticks->timeline.open);
}

}  // namespace
}  // namespace client::app
