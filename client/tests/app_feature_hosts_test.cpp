// Each feature reads the rest of the program through one host it binds when it is installed: one
// installed without it is named by the schedule, and the program refuses to start, as it does for
// an unfilled slot; installed with the application's own, nothing is missing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/account/account.hpp"
#include "client/src/adding_pages/pages.hpp"
#include "client/src/adding_pages/pages_frame.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/audio_takes_calls.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/bars_calls.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/app/markup_menu_calls.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/app/pages_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/app/room_network_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/app/window.hpp"
#include "client/src/bar_fixer/bar_fixer.hpp"
#include "client/src/ui/toolbar/bars.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/chrome_frame/chrome_frame.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/library_window/library_window.hpp"
#include "client/src/markup_menu/markup_menu.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/modals/modals_step.hpp"
#include "client/src/overlays/overlays.hpp"
#include "client/src/practice/audio_step.hpp"
#include "client/src/practice/metronome.hpp"
#include "client/src/practice/score_playback.hpp"
#include "client/src/practice/speed_trap.hpp"
#include "client/src/reading/reading.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/sync/room_edits_step.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/ticks/ticks.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/transposition/transposition.hpp"

namespace client::app {
namespace {

// Runs one table of features through the same two-way check. Each row installs its feature into a
// fresh registry without its host and expects the resulting schedule to name it as unbound, then
// into a second fresh registry with the application's deps and expects no name. Every row works on
// the same sandboxed application and shared states, so the registries are what keep one run's
// bindings apart from the next. The last check turns from the rows to the schedule the application
// built for itself.
TEST(AppFeatureHosts, EachFeatureWithoutItsHostIsNamedAndRefusedAndWithTheApplicationsIsWhole) {
  // Declared before the rows because their closures hold references to it and to the states inside
  // it, so it has to outlive them.
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  PdfViewerApp& a = *app;
  ::client::ui::menu::MenusState menus;
  ::client::ui::chrome::ChromeState chrome;
  // The menus, chrome and bars states belong to this test, while the deps passed beside them still
  // come from the application. Both runs of a row share the one state, and the two rows that
  // install the bars share this one.
  const client::frame::OwnedState<::client::ui::toolbar::BarsState> bars = ::client::ui::toolbar::make_state();
  // Installs a feature from the application's deps, its host dropped unless `with`.
  const auto with_host = [](auto d, bool with) {
    // The deps come in by value, so the reset empties the host of this copy alone. Everything else
    // in it stays as the application filled it, which leaves the missing host as the only
    // difference between a row's two runs.
    if (!with) d.host.reset();
    return d;
  };
  // An aggregate filled in order: feature, install, unbound, slots. The defaults let a row stop
  // after its installer. A row that needs slots but no list of names writes an empty {} in third
  // place, as the menus row does.
  struct Row {
    // More than a label for failures: where `unbound` is empty this text is the name the schedule
    // is expected to report, so it must match the feature's registered name letter for letter.
    const char* feature;
    // Installs the feature into `r`: with the application's host when `with`, else without one.
    std::function<void(client::frame::Registry& r, bool with)> install;
    // What the schedule names when it is installed without its host; the feature alone when empty.
    std::vector<std::string> unbound = {};
    // The slots the schedule is read over (each filled, host or not); none: the schedule alone.
    std::vector<std::string_view> slots = {};
  };
  const Row rows[] = {
      {"score library",
       [&](client::frame::Registry& r, bool with) {
         // The bare run gets wholly empty deps here, not just a missing host, and the
         // application's deps are built only when `with` is set. Installing must therefore work
         // with nothing filled in. The rows that go through `with_host` drop the host alone.
         library_window::install(*a.library, with ? library_calls::deps(a) : library_window::Deps{}, r);
       }},
      {"start page",
       [&](client::frame::Registry& r, bool with) {
         ::client::start_page::start::install(*a.start, with ? start::deps(a) : ::client::start_page::start::Deps{}, r);
       }},
      {"documents",
       [&](client::frame::Registry& r, bool with) {
         ::client::documents::install(*a.documents, *a.os_open, with ? documents::deps(a) : ::client::documents::Deps{},
                                      r);
       }},
      {"adding pages",
       [&](client::frame::Registry& r, bool with) {
         adding_pages::install(*a.adding_pages, with ? pages_calls::deps(a) : adding_pages::Deps{}, r);
       }},
      {"dialogs",
       [&](client::frame::Registry& r, bool with) { modals::install(*a.modals, with ? modals::deps(a) : modals::Deps{}, r); }},
      {"score reading",
       [&](client::frame::Registry& r, bool with) {
         ::client::reading::install(*a.modals->hidden_bars, with ? hidden_bars::deps(a) : ::client::reading::Deps{}, r);
       }},
      {"account",
       [&](client::frame::Registry& r, bool with) {
         ::client::account::install(*a.account, with ? account::deps(a) : ::client::account::Deps{}, r);
       }},
      {"preferences",
       [&](client::frame::Registry& r, bool with) {
         preferences_window::install(a.chrome->preferences, with ? preferences::deps(a) : preferences_window::Deps{}, r);
       }},
      {"bar fixer",
       [&](client::frame::Registry& r, bool with) {
         ::client::bar_fixer::install(::client::bar_fixer::state(a),
                                      with ? ::client::bar_fixer::deps(a) : ::client::bar_fixer::Deps{}, r);
       }},
      {"menus",
       [&](client::frame::Registry& r, bool with) {
         ::client::ui::menu::install(menus, with ? menus_calls::deps(a) : ::client::ui::menu::Deps{}, r);
       },
       {},
       {"menu choices"}},
      {"chrome",
       [&](client::frame::Registry& r, bool with) {
         ::client::chrome_frame::install(chrome, with ? ui::chrome::deps(a) : ::client::chrome_frame::Deps{}, r);
       },
       {},
       {"notation keys", "chrome", "part pill and timeline", "tool rail", "notation toolbar", "board overlays",
        "start page toast", "page-turn overlays", "metronome bar"}},
      {"bars",
       [&](client::frame::Registry& r, bool with) {
         ::client::ui::toolbar::install(*bars, with ? bars_calls::deps(a) : ::client::ui::toolbar::Deps{}, r);
       },
       {"bars", "toolbox strip"},
       {"toolbox strip", "options bar", "bottom bar", "setlist pill"}},
      // The bars with their own host but the strip's left out.
      {"toolbox strip",
       [&](client::frame::Registry& r, bool with) {
         ::client::ui::toolbar::Deps d = bars_calls::deps(a);
         // Only the strip's host goes, so the schedule must report "toolbox strip" by itself. The
         // row above empties the whole deps and expects "bars" and then "toolbox strip", which
         // shows the two hosts are checked separately.
         if (!with) d.strip.host.reset();
         ::client::ui::toolbar::install(*bars, d, r);
       },
       {},
       {"toolbox strip", "options bar", "bottom bar", "setlist pill"}},
      {"board",
       [&](client::frame::Registry& r, bool with) { board::install(*a.board, with ? board_calls::deps(a) : board::Deps{}, r); },
       {},
       {"crop and rotation", "pedal", "frame prologue", "room change", "zoom", "page loader", "canvas", "shared current page", "metronome glow", "pedal badge",
        "frame epilogue", "end of frame", "woodwork", "full glyph set"}},
      {"rooms",
       [&](client::frame::Registry& r, bool with) {
         rooms_frame::install(*a.rooms, with ? rooms::deps(a) : rooms_frame::Deps{}, r);
       },
       {},
       {"invitations", "recent rooms", "room status", "room status arrivals", "join links", "student answers",
        "room repaint pacing", "presenter", "roster", "reports and blocks"}},
      {"the room's messages",
       [&](client::frame::Registry& r, bool with) {
         // This installer takes no state, only deps and the registry. The feature's name and the
         // slot it fills differ: the missing host is reported as "the room's messages", while the
         // slot list asks for "network".
         room_network::install(with ? room_network_calls::deps(a) : room_network::Deps{}, r);
       },
       {},
       {"network"}},
      {"overlays",
       [&](client::frame::Registry& r, bool with) {
         overlays::install(*a.overlays, with ? overlays::deps(a) : overlays::Deps{}, r);
       },
       {},
       {"overlay clock", "page overlays", "flashes", "magic pen", "arrival toast", "comment jump flash",
        "viewport report", "mark arrivals"}},
      {"room edits",
       [&](client::frame::Registry& r, bool with) {
         sync::install(*a.room, with ? room_network_calls::room_edits_deps(a) : sync::RoomEditsDeps{}, r);
       },
       {},
       {"room edits"}},
      {"window",
       [&](client::frame::Registry& r, bool with) { window::install(*a.window, with ? window::deps(a) : window::Deps{}, r); },
       {},
       {"title", "bring to front"}},
      {"metronome",
       [&](client::frame::Registry& r, bool with) {
         // The metronome's deps are built from the application in both runs, and the host is then
         // dropped from the copy when `with` is false.
         practice::metronome::install(*a.audio, with_host(practice_calls::metronome_deps(a), with), r);
       }},
      {"score playback",
       [&](client::frame::Registry& r, bool with) {
         practice::score_playback::install(*a.score_play, with_host(score_playback::deps(a), with), r);
       }},
      {"audio windows",
       [&](client::frame::Registry& r, bool with) {
         practice::audio_takes::install(*a.audio_takes, with_host(audio_takes::deps(a), with), r);
       }},
      {"speed trap",
       [&](client::frame::Registry& r, bool with) {
         practice::speed_trap::install(*a.speed_trap, with_host(practice_calls::speed_trap_deps(a), with), r);
       }},
      {"transposition",
       [&](client::frame::Registry& r, bool with) {
         ::client::transposition::install(*a.ticks, with_host(ticks::transposition_deps(a), with), r);
       }},
      {"ticks",
       [&](client::frame::Registry& r, bool with) { ::client::ticks::install(*a.ticks, with_host(ticks::deps(a), with), r); }},
      {"instrument tools",
       [&](client::frame::Registry& r, bool with) { instrument_steps::install(with_host(instrument_calls::deps(a), with), r); },
       {},
       {"instrument tools", "ruler audio"}},
      // The timed features call the transposition (its shortcut) through a host of its own as well.
      {"ticks",
       [&](client::frame::Registry& r, bool with) {
         ::client::ticks::Deps d = ticks::deps(a);
         // The feature's own host stays and only the one inside its transposition deps is dropped.
         // The name expected is still "ticks", the feature that lacks the host, and not the
         // transposition it calls. Both ticks rows carry the same label in a failure's trace.
         if (!with) d.transposition.host.reset();
         ::client::ticks::install(*a.ticks, d, r);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.feature);
    // For example "start page" lists no names and expects just {"start page"}, while "bars" keeps
    // its own two. The result has at least one name either way, which the call to front() below
    // relies on.
    const std::vector<std::string> unbound = row.unbound.empty() ? std::vector<std::string>{row.feature} : row.unbound;
    client::frame::Registry bare;
    row.install(bare, false);
    const client::frame::Schedule refused = bare.schedule(row.slots);
    EXPECT_FALSE(refused.whole());
    // Compares whole vectors, so an extra name, a repeated one or a different order fails too:
    // {"toolbox strip", "bars"} would not pass for the bars row.
    EXPECT_EQ(refused.unbound, unbound);
    // The faults name them, the first right after what they lack.
    EXPECT_NE(refused.faults().find("installed without a host: \"" + unbound.front() + "\""), std::string::npos)
        << refused.faults();
    // Looks for each name with its quotation marks, so a longer name that merely contains it does
    // not count.
    for (const std::string& name : unbound)
      EXPECT_NE(refused.faults().find("\"" + name + "\""), std::string::npos) << refused.faults();
    // A new registry, because the first still holds the installation without a host and would go
    // on reporting it.
    client::frame::Registry bound;
    row.install(bound, true);
    // Read over the same slots as the refused schedule, so the two differ only in the deps the
    // feature was installed with.
    const client::frame::Schedule whole = bound.schedule(row.slots);
    EXPECT_TRUE(whole.unbound.empty()) << whole.faults();
    // Rows that list no slots stop at the unbound check above. For the others, an unfilled list
    // that is empty even without the host shows that the refusal came from the host and not from a
    // slot left open.
    if (!row.slots.empty()) {
      EXPECT_TRUE(refused.unfilled.empty()) << "every slot filled, host or not: " << refused.faults();
      EXPECT_TRUE(whole.whole()) << whole.faults();
    }
  }
  // The application's own registry binds every feature's host.
  EXPECT_TRUE(a.frame_schedule.unbound.empty()) << a.frame_schedule.faults();
}

}  // namespace
}  // namespace client::app
