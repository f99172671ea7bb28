/*
 * Checks the wiring between the application and its practice aids, page tools and instrument tools
 * by running one table of rows against a single sandboxed application. A row first puts the
 * application into a state, then builds the dependency object afresh and compares what it reads
 * with that state. A few rows go the other way: they call through the dependency object and look
 * for the effect in the application. State is not reset between rows, so the table is a sequence
 * in which later rows can build on what earlier ones left.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/adding_pages/pages.hpp"
#include "client/src/app/audio_takes_calls.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/pages_calls.hpp"
#include "client/src/bar_fixer/bar_fixer.hpp"
#include "client/src/instrument_steps/instrument_deps.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/practice/metronome.hpp"
#include "client/src/practice/speed_trap.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/practice/audio_step.hpp"
#include "client/src/practice/score_playback.hpp"
#include "client/src/ticks/ticks.hpp"
#include "client/src/transposition/transposition.hpp"

namespace client::app {
namespace {

// What the practice aids are handed is gathered from the application: one row per field, with the
// state of the real object that sets it and what the field then reads.
TEST(AppPracticeDeps, EachFieldReadsTheApplicationStateThatSetsIt) {
  // One application serves the whole table and outlives it, so the addresses compared in the rows
  // belong to live objects throughout.
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  PdfViewerApp& a = *app;
  struct Row {
    const char* field;
    // Empty where the row compares with whatever the application already holds. The others write
    // the state directly or call through a dependency object, leaving `holds` to find the change.
    std::function<void(PdfViewerApp&)> set;
    // Runs after `set` and builds its dependency object then. A value copied at building and one
    // looked up at the call would therefore both pass; the rows do not tell the two apart.
    std::function<bool(PdfViewerApp&)> holds;
  };
  // Order matters. The audio mode goes 1, 0, then 1 again for the speed trap, and keeps that last
  // value; a voice is picked before the row that clears it, and the timeline is opened before the
  // row that closes it. Moved ahead of its partner, a clearing row could pass without having
  // cleared anything. Members reached with a dot are compared by address, those behind the arrow
  // by what the call returns.
  const Row rows[] = {
      {"metronome: the synthetic device in runs without sound", [](PdfViewerApp& x) { x.audio_output_mode = 1; },
       [](PdfViewerApp& x) { return practice_calls::metronome_deps(x)->synthetic(); }},
      {"metronome: the system's device otherwise", [](PdfViewerApp& x) { x.audio_output_mode = 0; },
       [](PdfViewerApp& x) { return !practice_calls::metronome_deps(x)->synthetic(); }},
      {"metronome: the settings are read", [](PdfViewerApp&) {},
       [](PdfViewerApp& x) { return practice_calls::metronome_deps(x)->settings_read(); }},
      {"metronome: the room connection it takes messages from", [](PdfViewerApp&) {},
       [](PdfViewerApp& x) { return practice_calls::metronome_deps(x).room == x.room.get(); }},
      {"speed trap: following the presenter", [](PdfViewerApp& x) { x.rooms->presenter.follow.following = true; },
       [](PdfViewerApp& x) { return practice_calls::speed_trap_deps(x)->following_presenter(); }},
      {"speed trap: not following", [](PdfViewerApp& x) { x.rooms->presenter.follow.following = false; },
       [](PdfViewerApp& x) { return !practice_calls::speed_trap_deps(x)->following_presenter(); }},
      {"speed trap: the board", [](PdfViewerApp&) {},
       [](PdfViewerApp& x) { return practice_calls::speed_trap_deps(x).board == x.board.get(); }},
      {"speed trap: the alert on the synthetic device", [](PdfViewerApp& x) { x.audio_output_mode = 1; },
       [](PdfViewerApp& x) { return practice_calls::speed_trap_deps(x)->backend() == audio::AudioBackend::Synthetic; }},
      {"score playback: no PDF on the dashboard", [](PdfViewerApp& x) { x.mode = mode::Dashboard{}; },
       [](PdfViewerApp& x) { return !score_playback::deps(x)->pdf_loaded(); }},
      {"score playback: the voice picked alone", [](PdfViewerApp& x) { x.chrome->voice_solo = 2; },
       [](PdfViewerApp& x) { return score_playback::deps(x)->voice_pick() == std::optional<std::uint8_t>(2); }},
      {"score playback: all voices", [](PdfViewerApp& x) { x.chrome->voice_solo.reset(); },
       [](PdfViewerApp& x) { return !score_playback::deps(x)->voice_pick(); }},
      {"score playback: no reading before a score", [](PdfViewerApp&) {},
       [](PdfViewerApp& x) { return score_playback::deps(x)->reading() == nullptr; }},
      {"score playback: the settings", [](PdfViewerApp&) {},
       [](PdfViewerApp& x) { return score_playback::deps(x)->history() == x.history.get(); }},
      {"recorded sound: locked while the timeline is open", [](PdfViewerApp& x) { x.chrome->timeline_open = true; },
       [](PdfViewerApp& x) { return audio_takes::deps(x)->locked(); }},
      {"recorded sound: open again once it closes", [](PdfViewerApp& x) { x.chrome->timeline_open = false; },
       [](PdfViewerApp& x) { return !audio_takes::deps(x)->locked(); }},
      {"recorded sound: alone outside a room", [](PdfViewerApp& x) { x.mode = mode::Dashboard{}; },
       [](PdfViewerApp& x) { return audio_takes::deps(x)->role() == ::shared::audio_echo::TakeRole::Solo; }},
      {"recorded sound: the host of a hosted room",
       [](PdfViewerApp& x) { x.mode = mode::Room{.code = "ROOM01", .hosted = true}; },
       [](PdfViewerApp& x) { return audio_takes::deps(x)->role() == ::shared::audio_echo::TakeRole::Host; }},
      {"recorded sound: a guest of another's room",
       [](PdfViewerApp& x) { x.mode = mode::Room{.code = "ROOM01", .hosted = false}; },
       [](PdfViewerApp& x) { return audio_takes::deps(x)->role() == ::shared::audio_echo::TakeRole::Guest; }},
      {"recorded sound: the tool it hands the board to",
       [](PdfViewerApp& x) { audio_takes::deps(x)->pick_tool(tools::ToolType::Mover); },
       [](PdfViewerApp& x) {
         // The pick went through another dependency object than the one asked here, so it has to
         // be kept in the application's chrome, not in the object that took it.
         return x.chrome->current_tool == tools::ToolType::Mover &&
                audio_takes::deps(x)->current_tool() == tools::ToolType::Mover;
       }},
      {"recorded sound: the page tools' pins", [](PdfViewerApp&) {},
       [](PdfViewerApp& x) { return audio_takes::deps(x)->pins() != nullptr && audio_takes::deps(x)->written(); }},
      {"listening: the board's switch it turns off on a failure", [](PdfViewerApp&) {},
       [](PdfViewerApp& x) { return acoustic::deps(x).turning_enabled == &x.chrome->turning_enabled; }},
      {"listening: the count-in island it shows",
       [](PdfViewerApp& x) {
         // The first number arrives as the island's start and the second as its beat; they differ
         // so that a swap would show.
         acoustic::deps(x)->show_count_in(std::array<double, 2>{2.0, 0.5});
       },
       [](PdfViewerApp& x) {
         // The island is optional, so its presence is tested before its fields are read. Both
         // numbers are exact in binary, which makes plain equality sound.
         return x.chrome->count_in && x.chrome->count_in->start == 2.0 && x.chrome->count_in->beat == 0.5;
       }},
      {"listening: the count-in island gone", [](PdfViewerApp& x) { acoustic::deps(x)->show_count_in(std::nullopt); },
       [](PdfViewerApp& x) { return !x.chrome->count_in; }},
      {"listening: the start bar chosen for this reading",
       [](PdfViewerApp& x) {
         // The bar counts only together with the serial of the reading it was chosen for. Here the
         // serials agree and the start bar reads 5. The next row moves the stored serial one on
         // and leaves the 5 in place, and the start bar falls back to 1.
         x.chrome->count_in_bar = 5;
         x.chrome->count_in_bar_of = hidden_bars::reading_serial(x);
       },
       [](PdfViewerApp& x) { return acoustic::deps(x)->start_bar() == 5; }},
      {"listening: a start bar chosen for another reading",
       [](PdfViewerApp& x) { x.chrome->count_in_bar_of = hidden_bars::reading_serial(x) + 1; },
       [](PdfViewerApp& x) { return acoustic::deps(x)->start_bar() == 1; }},
      {"hands-free: the preferences window open", [](PdfViewerApp& x) { x.ticks->preferences_open = true; },
       [](PdfViewerApp& x) {
         // Two dependency objects must report the same flag. It stays set for the next row, which
         // closes the window through the hands-free call and needs it open to prove anything.
         return hands_free::deps(x)->preferences_open() && acoustic::deps(x)->preferences_open();
       }},
      {"hands-free: the window closed when the board is not shown",
       [](PdfViewerApp& x) { hands_free::deps(x)->close_preferences(); },
       [](PdfViewerApp& x) { return !x.ticks->preferences_open && !hands_free::deps(x)->preferences_open(); }},
      {"hands-free: the board whose page it turns", [](PdfViewerApp&) {},
       [](PdfViewerApp& x) { return hands_free::deps(x).board == x.board.get(); }},
      {"the queue the page turns are asked through", [](PdfViewerApp&) {},
       [](PdfViewerApp& x) {
         // Five builders have to hand out the application's one command queue; the instrument
         // tools give it through a call, the other four as a plain member.
         return acoustic::deps(x).queue == x.commands.get() &&
                score_playback::deps(x).queue == x.commands.get() && pages_calls::deps(x).queue == x.commands.get() &&
                ::client::bar_fixer::deps(x).queue == x.commands.get() && instrument_calls::deps(x)->queue() == x.commands.get();
       }},
      {"recorded sound: the user the takes are judged by", [](PdfViewerApp&) {},
       [](PdfViewerApp& x) { return audio_takes::deps(x)->user() == rooms::comment_viewer(x).identity(); }},
  };
  for (const Row& row : rows) {
    row.set(a);
    // A failed row is reported by its `field` text and the loop goes on, so one run shows every
    // row that fails.
    EXPECT_TRUE(row.holds(a)) << row.field;
  }
  // The last row to set the mode left a guest's room, ROOM01; the application is back on the
  // dashboard when it is destroyed at the end of the test.
  a.mode = mode::Dashboard{};
}

}  // namespace
}  // namespace client::app
