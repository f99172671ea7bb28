#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/account/account.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/adding_pages/pages.hpp"
#include "client/src/adding_pages/pages_frame.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/app/pages_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/audio_takes_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/bars_calls.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/app/room_network_calls.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/app/window.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/library_window/library_window.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/tests/theme_harness.hpp"
#include "client/src/modals/modals_step.hpp"
#include "client/src/os_open/os_open_state.hpp"
#include "client/src/reading/reading.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/transposition/transposition.hpp"
#include "client/src/overlays/overlays.hpp"
#include "client/src/app/markup_menu_calls.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "client/src/practice/audio_step.hpp"
#include "client/src/practice/metronome.hpp"
#include "client/src/practice/score_playback.hpp"
#include "client/src/practice/speed_trap.hpp"
#include "client/src/sync/room_edits_step.hpp"

namespace client::app {
namespace {

// Where a step stands in the frame's schedule (a step missing fails the test).
std::ptrdiff_t slot_index(const PdfViewerApp& app, std::string_view slot) {
  const std::vector<std::string>& names = app.frame_schedule.names;
  const auto it = std::find(names.begin(), names.end(), slot);
  EXPECT_NE(it, names.end()) << slot;
  return it - names.begin();
}

// The application's own object: every slot of the one ordered list is filled once, and the frame
// runs the slots' steps in that order.
TEST(AppFrameSlots, EveryListedSlotIsFilledOnceAndRunsInTheListedOrder) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  const std::vector<std::string> listed = frame_step_names();
  ASSERT_FALSE(listed.empty());
  EXPECT_TRUE(app->frame_schedule.whole()) << app->frame_schedule.faults();
  EXPECT_EQ(app->frame_schedule.names, listed);
  EXPECT_EQ(app->frame_schedule.steps.size(), listed.size());
  EXPECT_TRUE(app->frame_schedule.unfilled.empty());
  EXPECT_TRUE(app->frame_schedule.unlisted.empty());
  EXPECT_TRUE(app->frame_schedule.filled_twice.empty());
  EXPECT_TRUE(app->frame_schedule.handled_twice.empty());
}

// The magic pen's frame runs after the chrome and its bars, so that a tool taken up there ends a
// gesture in this frame, and right before the board; the page layers are emptied before the steps
// that add their own (the playhead of score playback) and kept until the board draws them.
TEST(AppFrameSlots, TheMagicPenRunsAfterTheChromeAndTheLayersAreMadeBeforeWhatFillsThem) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  const auto at = [&](std::string_view slot) { return slot_index(*app, slot); };
  const struct {
    std::string_view first, then;
  } cases[] = {
      {"chrome", "magic pen"},          {"toolbox strip", "magic pen"}, {"options bar", "magic pen"},
      {"bottom bar", "magic pen"},      {"metronome bar", "magic pen"}, {"arrival toast", "magic pen"},
      {"page overlays", "score playback"}, {"score playback", "canvas"},
  };
  for (const auto& c : cases) EXPECT_LT(at(c.first), at(c.then)) << c.first << " before " << c.then;
  EXPECT_EQ(at("magic pen") + 1, at("canvas"));
}

// The toolbox and its rows in their order: the options bar, then the ruler's click track, which
// keeps in step before the bottom bar and the board are drawn.
TEST(AppFrameSlots, TheRulersClicksComeBetweenTheOptionsBarAndTheBottomBar) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  const auto at = [&](std::string_view slot) { return slot_index(*app, slot); };
  const std::string_view order[] = {"toolbox strip", "options bar", "ruler audio", "bottom bar", "canvas"};
  for (std::size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
  EXPECT_EQ(at("options bar") + 1, at("ruler audio"));
  EXPECT_EQ(at("ruler audio") + 1, at("bottom bar"));
}

// What floats over the board, in its order: the dialogs, the toolbox and its rows, the part pill
// and the rehearsal timeline, the metronome bar, the room's toasts, the rail, the notation
// toolbar, the board's overlays over it (banners, the pending toast, markup pill, hands-free),
// the listening page turn's count-in and pill, the pedal's flash, the setlist pill, the
// preferences, the audio windows, the search bar and the transposition; the magic pen and the
// board after all of them.
TEST(AppFrameSlots, TheChromeAndItsOverlaysRunInTheirOrderBeforeTheBoard) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  const auto at = [&](std::string_view slot) { return slot_index(*app, slot); };
  const std::string_view order[] = {"dialogs",       "unsaved marks",    "chrome",
                                    "toolbox strip", "options bar",      "ruler audio",       "bottom bar",
                                    "part pill and timeline", "metronome bar", "arrival toast", "tool rail",
                                    "notation toolbar", "board overlays", "page-turn overlays",
                                    "pedal badge",     "setlist pill",      "preferences",
                                    "audio windows", "search window",    "transposition",     "magic pen",
                                    "canvas"};
  for (std::size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
}

// Over the pages the board drew this frame: the arrival vignette, then the metronome's glow over
// it, then the ruler's rhythm editor beside them; the frame's epilogue and its end after all three.
// The phase is the board's alone: the canvas's own work on what it laid out follows the canvas at
// once, and no other feature's step sits between the vignette, the glow, the rhythm editor and the
// epilogue (only the repaint for a dialog the epilogue opened comes before the frame's end).
TEST(AppFrameSlots, TheVignetteTheGlowAndTheRhythmEditorFollowTheCanvasInThatOrder) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  const auto at = [&](std::string_view slot) { return slot_index(*app, slot); };
  const std::string_view order[] = {"magic pen",        "canvas",         "mark arrivals", "metronome glow",
                                    "instrument tools", "frame epilogue", "end of frame"};
  for (std::size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
  const std::string_view adjacent[] = {"magic pen",          "canvas",          "audio from the board",
                                       "speed trap",         "comment jump flash", "shared current page",
                                       "viewport report",    "mark arrivals",   "metronome glow",
                                       "instrument tools",   "frame epilogue",  "dialogs opened since",
                                       "end of frame"};
  for (std::size_t i = 1; i < std::size(adjacent); ++i)
    EXPECT_EQ(at(adjacent[i - 1]) + 1, at(adjacent[i])) << adjacent[i] << " right after " << adjacent[i - 1];
}

// The frame keeps the window in step first, takes in the documents from outside, runs its polls
// and their pacing and brings the window to the front; only then does the drawing begin, with the
// account's answers, the join links and the student controller's outcome; the wood and the test
// driver come last.
TEST(AppFrameSlots, ThePollsAndThePacingComeBeforeTheDrawingAndTheWoodAndTheDriverAfterIt) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  const auto at = [&](std::string_view slot) { return slot_index(*app, slot); };
  const std::string_view order[] = {"title",
                                    "handed-over documents",
                                    "dropped files",
                                    "remote viewports",
                                    "invitations",
                                    "recent rooms",
                                    "room status",
                                    "room status arrivals",
                                    "room repaint pacing",
                                    "presence repaint pacing",
                                    "bring to front",
                                    "account",
                                    "end of frame",
                                    "woodwork",
                                    "test driver"};
  for (std::size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
  for (std::string_view drawing : {"account", "join links", "student answers"})
    EXPECT_LT(at("bring to front"), at(drawing)) << drawing << " is part of the drawing";
}

// Every command of the vocabulary is carried out by one handler a feature handed in, of one kind:
// in the commands step, or at once in the frame that asks; and every keyboard command has its row.
TEST(AppFrameSlots, EveryCommandHasOneHandlerAndEveryKeyboardCommandItsRow) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  using client::frame::commands::Command;
  for (int i = 0; i <= static_cast<int>(Command::StartJoin); ++i) {
    const auto c = static_cast<Command>(i);
    const bool step = app->frame_slots.handler(c) != nullptr;
    const bool at_once = app->frame_slots.at_once(c) != nullptr;
    EXPECT_NE(step, at_once) << "command " << i;
  }
  // The keyboard's commands come first among the ids, up to the View menu's zoom entries, whose
  // keys no row reads (the zoom input reads them itself).
  for (int i = 0; i < static_cast<int>(Command::ZoomIn); ++i)
    EXPECT_NE(client::frame::commands::row_of(app->frame_slots.key_rows(), static_cast<Command>(i)), nullptr) << "command " << i;
  for (const Command zoom : {Command::ZoomIn, Command::ZoomOut, Command::ResetZoom})
    EXPECT_EQ(client::frame::commands::row_of(app->frame_slots.key_rows(), zoom), nullptr);
  EXPECT_EQ(app->frame_slots.key_rows().size(), static_cast<std::size_t>(Command::ZoomIn));
}

// What applying the room's messages is handed: each view is the application's own state.
TEST(AppFrameSlots, TheRoomsMessagesAreHandedTheApplicationsOwnStates) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  const room_network::Deps d = app::room_network_calls::deps(*app);
  EXPECT_EQ(&d->session(), app->room.get());
  EXPECT_EQ(&d->mode(), &app->mode);
  EXPECT_EQ(&d->board(), app->board.get());
  EXPECT_EQ(&d->chrome(), app->chrome.get());
  EXPECT_EQ(&d->presence(), app->presence.get());
  EXPECT_EQ(&d->rooms(), app->rooms.get());
  EXPECT_EQ(&d->pages_deferred_first(), &app->adding_pages->deferred_first);
  EXPECT_EQ(d->document(), app->annotations->doc.get());
  EXPECT_EQ(d->history(), app->history.get());
  EXPECT_EQ(d->local_name(), app->local_participant_name());
  EXPECT_FALSE(d->score_open()) << "no score open";
}

// The features that install themselves fill their own slots from their state and what they are
// handed, and the application's list names each of them.
TEST(AppFrameSlots, TheFeaturesThatInstallThemselvesFillTheirOwnSlots) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  struct Row {
    const char* feature;
    std::function<void(client::frame::Registry&)> install;
    std::vector<std::string> slots;
    std::vector<client::frame::commands::Command> handles = {};
    // Commands carried out at once when they are asked for.
    std::vector<client::frame::commands::Command> at_once = {};
    // Commands whose keyboard rows the feature hands in.
    std::vector<client::frame::commands::Command> keys = {};
  };
  const Row rows[] = {
      {"score library",
       [&](client::frame::Registry& r) { library_window::install(*app->library, library_calls::deps(*app), r); },
       {"library polls", "host pick", "score library"},
       {client::frame::commands::Command::ImportForscore, client::frame::commands::Command::ExportLibrary,
        client::frame::commands::Command::ImportLibrary, client::frame::commands::Command::ShowLibrary},
       {},
       {client::frame::commands::Command::ImportForscore}},
      {"board",
       [&](client::frame::Registry& r) { board::install(*app->board, board_calls::deps(*app), r); },
       {"crop and rotation", "pedal", "frame prologue", "room change", "zoom", "page loader", "canvas", "shared current page", "metronome glow",
        "pedal badge", "frame epilogue", "end of frame", "woodwork", "full glyph set"},
       {client::frame::commands::Command::NextPage, client::frame::commands::Command::PreviousPage,
        client::frame::commands::Command::TogglePageView, client::frame::commands::Command::ZoomIn, client::frame::commands::Command::ZoomOut,
        client::frame::commands::Command::ResetZoom, client::frame::commands::Command::DeleteSelection},
       {client::frame::commands::Command::ScrollToPage, client::frame::commands::Command::ScrollBoardBy,
        client::frame::commands::Command::SetFollowZoom, client::frame::commands::Command::ArmZoomSpanWrite,
        client::frame::commands::Command::CancelZoomSpanWrite, client::frame::commands::Command::ShowToast},
       {client::frame::commands::Command::NextPage, client::frame::commands::Command::PreviousPage,
        client::frame::commands::Command::TogglePageView}},
      {"window", [&](client::frame::Registry& r) { window::install(*app->window, window::deps(*app), r); }, {"title", "bring to front"}},
      {"room edits",
       [&](client::frame::Registry& r) { sync::install(*app->room, app::room_network_calls::room_edits_deps(*app), r); },
       {"room edits"},
       {},
       {client::frame::commands::Command::SendDocumentChanges}},
      {"account",
       [&](client::frame::Registry& r) { ::client::account::install(*app->account, account::deps(*app), r); },
       {"account", "account answers", "account settings", "sign-in screen", "account screens",
        "deleted account and user name", "invitation answer", "sign-out", "account sync"},
       {},
       {client::frame::commands::Command::RefreshInvitations, client::frame::commands::Command::RefreshRecentRooms,
        client::frame::commands::Command::RefreshHostingWorkshops, client::frame::commands::Command::SearchRooms,
        client::frame::commands::Command::SaveRoomInfo}},
      {"menus",
       [&](client::frame::Registry& r) { ::client::ui::menu::install(*app->menus, menus_calls::deps(*app), r); },
       {"menu choices"},
       {std::begin(::client::ui::menu::kViewSettings), std::end(::client::ui::menu::kViewSettings)}},
      {"others' viewports",
       [&](client::frame::Registry& r) { canvas::install(*app->presence, r); },
       {"remote viewports", "presence repaint pacing"}},
      {"adding pages",
       [&](client::frame::Registry& r) { adding_pages::install(*app->adding_pages, pages_calls::deps(*app), r); },
       {"merge previews"},
       {client::frame::commands::Command::AddPages, client::frame::commands::Command::InsertBlankPage},
       {client::frame::commands::Command::NewBlankScore}},
      {"overlays",
       [&](client::frame::Registry& r) { overlays::install(*app->overlays, overlays::deps(*app), r); },
       {"overlay clock", "page overlays", "flashes", "magic pen", "arrival toast", "comment jump flash", "viewport report",
        "mark arrivals"}},
      {"dialogs",
       [&](client::frame::Registry& r) { modals::install(*app->modals, modals::deps(*app), r); },
       {"search answers", "updates", "bar fixer's playback", "dialogs", "start page update window", "search window",
        "dialogs opened since"},
       {client::frame::commands::Command::ToggleSearch, client::frame::commands::Command::ToggleComments,
        client::frame::commands::Command::OpenCrop, client::frame::commands::Command::ExportPdf,
        client::frame::commands::Command::ExportScore, client::frame::commands::Command::SendRecap},
       {},
       {client::frame::commands::Command::ToggleSearch, client::frame::commands::Command::OpenCrop,
        client::frame::commands::Command::ToggleComments}},
      {"rooms",
       [&](client::frame::Registry& r) { rooms_frame::install(*app->rooms, rooms::deps(*app), r); },
       {"invitations", "recent rooms", "room status", "room status arrivals", "join links", "student answers",
        "room repaint pacing", "presenter", "roster", "reports and blocks"},
       {client::frame::commands::Command::ShareRoom, client::frame::commands::Command::RequestPresent,
        client::frame::commands::Command::CrownPresenter, client::frame::commands::Command::StandDown},
       {client::frame::commands::Command::JoinRoom, client::frame::commands::Command::StartJoin,
        client::frame::commands::Command::DropRoomIntent, client::frame::commands::Command::KeepPresenterView,
        client::frame::commands::Command::LoadRoster, client::frame::commands::Command::ForgetRoster},
       {client::frame::commands::Command::ShareRoom, client::frame::commands::Command::RequestPresent,
        client::frame::commands::Command::CrownPresenter, client::frame::commands::Command::StandDown}},
      {"metronome",
       [&](client::frame::Registry& r) { practice::metronome::install(*app->audio, practice_calls::metronome_deps(*app), r); },
       {"metronome"},
       {client::frame::commands::Command::ToggleMetronome}},
      {"score playback",
       [&](client::frame::Registry& r) {
         practice::score_playback::install(*app->score_play, score_playback::deps(*app), r);
       },
       {"score playback"}},
      {"recorded sound",
       [&](client::frame::Registry& r) { practice::audio_takes::install(*app->audio_takes, audio_takes::deps(*app), r); },
       {"audio windows", "audio from the board"}},
      {"start page",
       [&](client::frame::Registry& r) { ::client::start_page::start::install(*app->start, start::deps(*app), r); },
       {"start page", "score to host"},
       {},
       {client::frame::commands::Command::ApplyStartAction, client::frame::commands::Command::DisarmLibraryPick}},
      {"score reading",
       [&](client::frame::Registry& r) { ::client::reading::install(*app->modals->hidden_bars, hidden_bars::deps(*app), r); },
       {"score reading"}},
      {"transposition",
       [&](client::frame::Registry& r) { ::client::transposition::install(*app->ticks, ticks::transposition_deps(*app), r); },
       {"transposition"}},
      {"documents",
       [&](client::frame::Registry& r) {
         ::client::documents::install(*app->documents, *app->os_open, documents::deps(*app), r);
       },
       {"handed-over documents", "dropped files", "document jobs", "converting screen", "audio QR answers",
        "unsaved marks"},
       {client::frame::commands::Command::OpenFile, client::frame::commands::Command::Quit, client::frame::commands::Command::SaveAs,
        client::frame::commands::Command::Save},
       {client::frame::commands::Command::OpenLibraryScore},
       {client::frame::commands::Command::OpenFile, client::frame::commands::Command::Quit, client::frame::commands::Command::SaveAs,
        client::frame::commands::Command::Save}},
      {"bars",
       [&](client::frame::Registry& r) { ::client::ui::toolbar::install(*app->bars, bars_calls::deps(*app), r); },
       {"toolbox strip", "options bar", "bottom bar", "setlist pill"}},
      {"speed trap",
       [&](client::frame::Registry& r) {
         practice::speed_trap::install(*app->speed_trap, practice_calls::speed_trap_deps(*app), r);
       },
       {"speed trap"}},
      {"instrument tools",
       [&](client::frame::Registry& r) { instrument_steps::install(instrument_calls::deps(*app), r); },
       {"instrument tools", "ruler audio"},
       {client::frame::commands::Command::ToggleAuditionPlayback, client::frame::commands::Command::ToggleRulerPlayback,
        client::frame::commands::Command::PutStaffDown}},
      {"preferences window",
       [&](client::frame::Registry& r) {
         preferences_window::install(app->chrome->preferences, preferences::deps(*app), r);
       },
       {"preferences"},
       {client::frame::commands::Command::OpenPreferences},
       {},
       {client::frame::commands::Command::OpenPreferences}},
      {"chrome",
       [&](client::frame::Registry& r) { chrome_frame::install(*app->chrome, ui::chrome::deps(*app), r); },
       {"notation keys", "chrome", "part pill and timeline", "tool rail", "notation toolbar", "board overlays",
        "start page toast", "page-turn overlays", "metronome bar"},
       {client::frame::commands::Command::ChooseTool, client::frame::commands::Command::Escape, client::frame::commands::Command::Redo,
        client::frame::commands::Command::Undo, client::frame::commands::Command::ToggleFullScreen},
       {},
       {client::frame::commands::Command::Escape, client::frame::commands::Command::Redo, client::frame::commands::Command::Undo,
        client::frame::commands::Command::ToggleFullScreen}},
      {"bar fixer",
       [&](client::frame::Registry& r) {
         ::client::bar_fixer::install(::client::bar_fixer::state(*app), ::client::bar_fixer::deps(*app), r);
       },
       {},
       {client::frame::commands::Command::NextBarInDoubt, client::frame::commands::Command::PreviousBarInDoubt,
        client::frame::commands::Command::FlipBarAsPrinted}},
      {"the room's messages",
       [&](client::frame::Registry& r) { room_network::install(app::room_network_calls::deps(*app), r); },
       {"network"}},
      {"ticks",
       [&](client::frame::Registry& r) { ::client::ticks::install(*app->ticks, ticks::deps(*app), r); },
       {"hands-free", "ticks", "recap replay", "rehearsal timeline"},
       {client::frame::commands::Command::ToggleTimeline, client::frame::commands::Command::ToggleTransposition,
        client::frame::commands::Command::ToggleHandsFreePause},
       {},
       {client::frame::commands::Command::ToggleTimeline, client::frame::commands::Command::ToggleTransposition,
        client::frame::commands::Command::ToggleHandsFreePause}},
  };
  const std::vector<std::string> listed = frame_step_names();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.feature);
    client::frame::Registry own;
    row.install(own);
    // Its own slots, each once, and no other.
    std::vector<std::string_view> own_order(row.slots.begin(), row.slots.end());
    const client::frame::Schedule mine = own.schedule(own_order);
    EXPECT_TRUE(mine.whole()) << mine.faults();
    EXPECT_EQ(mine.names, row.slots);
    for (const std::string& slot : row.slots)
      EXPECT_NE(std::find(listed.begin(), listed.end(), slot), listed.end()) << slot;
    for (client::frame::commands::Command c : row.handles) {
      EXPECT_NE(own.handler(c), nullptr) << static_cast<int>(c);
      EXPECT_NE(app->frame_slots.handler(c), nullptr) << static_cast<int>(c);
    }
    for (client::frame::commands::Command c : row.at_once) {
      EXPECT_NE(own.at_once(c), nullptr) << static_cast<int>(c);
      EXPECT_NE(app->frame_slots.at_once(c), nullptr) << static_cast<int>(c);
    }
    // Its keys, among the rows the application reads.
    for (client::frame::commands::Command c : row.keys) {
      EXPECT_NE(client::frame::commands::row_of(own.key_rows(), c), nullptr) << static_cast<int>(c);
      EXPECT_NE(client::frame::commands::row_of(app->frame_slots.key_rows(), c), nullptr) << static_cast<int>(c);
    }
  }
}

// The board's frame, step by step in its order: the crop and quarter turns, the join links, the
// join outcome with the student's notice, the pedal, the library's polls, the score to host and
// the library's dialogs; then the prologue (the search's answer, the room's change, the updater,
// the background jobs, the converting screen, the account with its screens, the audio QR tokens,
// the moderation windows, the sign-out, the start page and the account's settings); then the
// timed features, the commands, the recap's replay and the rehearsal timeline after them, the
// zoom and the page loader; then the dialogs before the chrome, the chrome's rows and islands, the
// windows over the board (the audio windows among them), the board itself, what it left for the
// audio windows, and the epilogue.
// The forScore import key is carried out before the library's dialogs. The keys the prologue
// reads are carried out at its own steps: Ctrl+F at the first, before the
// search's answer; the global shortcuts after the updater's answers (the tool letters after the
// notation toolbar's keys: ChromeInApp.AToolbarKeyActsBeforeAToolLetterOfTheSameFrame). The same
// command asked by a menu's row, and the other keys, wait for the commands step.
TEST(AppFrameSlots, TheProloguesKeysAreCarriedOutAtItsOwnSteps) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  using client::frame::commands::Command;
  auto& queue = app->commands->queued;
  queue.clear();
  const auto keyed = [&](Command c, client::frame::commands::Payload p = {}) {
    queue.push_back({c, std::move(p)});
    queue.back().keyed = true;
  };
  keyed(Command::ImportForscore);
  keyed(Command::ToggleSearch);
  keyed(Command::ToggleComments);
  keyed(Command::ChooseTool, tools::ToolType::Pen);
  keyed(Command::ZoomIn);
  app->commands->push(Command::ToggleSearch);  // a menu's row
  app->chrome->current_tool = tools::ToolType::None;
  const bool search_before = app->modals->windows.search.search_open;
  const bool panel_before = app->modals->comments_panel_open;
  platform::shell::FrameRequests requests;
  auto signal = std::make_shared<platform::shell::RepaintSignal>([] { return platform::shell::Clock::now(); }, [] {});
  theme::testing::Harness h(theme::AppTheme::Spruce);
  h.frame([] {});
  platform::shell::Frame frame(h.context(), signal, platform::shell::Clock::now(), platform::shell::Clock::now(), {},
                               requests);
  const auto run = [&](std::string_view slot) { app->frame_schedule.steps[slot_index(*app, slot)](frame); };
  const auto queued = [&] {
    std::vector<std::pair<Command, bool>> out;
    for (const auto& q : queue) out.emplace_back(q.command, q.keyed);
    return out;
  };
  // Command+Shift+I opens the forScore picker before the library's dialogs: here the sandbox's
  // queued file is what the picker takes.
  app->library->runtime.queued_import_path = std::filesystem::path("/nonexistent/Gig.4ss");
  run("forScore shortcut");
  EXPECT_FALSE(app->library->runtime.queued_import_path) << "the picker took its file";
  EXPECT_EQ(app->modals->windows.search.search_open, search_before);
  run("search shortcut");
  EXPECT_NE(app->modals->windows.search.search_open, search_before) << "Ctrl+F, once";
  EXPECT_EQ(app->modals->comments_panel_open, panel_before);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::None);
  run("global shortcuts");
  EXPECT_NE(app->modals->comments_panel_open, panel_before);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::Pen);
  const std::vector<std::pair<Command, bool>> left = {{Command::ZoomIn, true}, {Command::ToggleSearch, false}};
  EXPECT_EQ(queued(), left) << "for the commands step";
  queue.clear();
}

TEST(AppFrameSlots, TheBoardFrameRunsItsStepsInTheBoardFramesOrder) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  const auto at = [&](std::string_view slot) { return slot_index(*app, slot); };
  const std::string_view order[] = {
      "bring to front",    "crop and rotation", "join links",       "student answers", "pedal",
      "library polls",     "score to host",     "host pick",        "forScore shortcut", "score library",  "search shortcut", "search answers",
      "room change",       "updates",           "global shortcuts", "notation keys",   "tool keys",  "document jobs",
      "converting screen", "account",           "sign-in screen",   "account screens",  "audio QR answers",
      "account answers",   "deleted account and user name", "reports and blocks", "favorites sync",
      "account sync",      "sign-out",          "invitation answer", "start page toast", "start page",
      "roster",            "account settings",  "start page update window",
      "frame prologue",    "hands-free",       "hands-free and preferences keys", "network",         "metronome",
      "ticks",             "page overlays",     "score playback",   "bar fixer's playback", "flashes",
      "commands",          "recap replay",
      "rehearsal timeline", "zoom",             "page loader",      "merge previews",  "dialogs",         "unsaved marks",
      "chrome",            "toolbox strip",    "options bar",     "ruler audio",
      "bottom bar",        "part pill and timeline", "metronome bar", "arrival toast", "tool rail",
      "notation toolbar",  "board overlays",   "page-turn overlays", "pedal badge",       "setlist pill",     "preferences",     "audio windows",
      "search window",     "transposition",     "magic pen",
      "canvas",            "audio from the board", "speed trap",    "comment jump flash", "shared current page",
      "viewport report",   "mark arrivals",     "metronome glow",   "instrument tools", "frame epilogue", "end of frame",
      "woodwork",          "test driver",
  };
  for (std::size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
  // Right after one another, where nothing of the program's own sits between them.
  const std::pair<std::string_view, std::string_view> adjacent[] = {
      {"bring to front", "crop and rotation"}, {"crop and rotation", "join links"}, {"join links", "student answers"},
      {"student answers", "pedal"},           {"pedal", "library polls"},          {"score to host", "host pick"},
      {"host pick", "forScore shortcut"},
      {"forScore shortcut", "score library"},
      {"score library", "search shortcut"},   {"search shortcut", "search answers"},
      {"search answers", "room change"},      {"room change", "updates"},
      {"updates", "global shortcuts"},        {"global shortcuts", "notation keys"},
      {"notation keys", "tool keys"},         {"tool keys", "document jobs"},           {"document jobs", "converting screen"}, {"magic pen", "canvas"},
      {"score playback", "bar fixer's playback"}, {"bar fixer's playback", "flashes"}, {"flashes", "commands"},
      {"commands", "recap replay"},           {"recap replay", "rehearsal timeline"}, {"rehearsal timeline", "zoom"},
      {"preferences", "audio windows"},       {"audio windows", "search window"},
      {"bottom bar", "part pill and timeline"}, {"part pill and timeline", "metronome bar"},
      {"tool rail", "notation toolbar"},      {"notation toolbar", "board overlays"},
      {"board overlays", "page-turn overlays"},
      {"audio QR answers", "account answers"}, {"account answers", "deleted account and user name"},
      {"deleted account and user name", "reports and blocks"}, {"sign-out", "invitation answer"},
      {"reports and blocks", "favorites sync"}, {"favorites sync", "account sync"},
      {"account sync", "sign-out"},
      {"invitation answer", "start page toast"}, {"start page toast", "start page"},
      {"account settings", "start page update window"}, {"start page update window", "frame prologue"},
      {"account", "sign-in screen"},          {"sign-in screen", "account screens"},  {"hands-free", "hands-free and preferences keys"},
      {"hands-free and preferences keys", "overlay clock"},
  };
  for (const auto& [before, after] : adjacent) EXPECT_EQ(at(before) + 1, at(after)) << after << " right after " << before;
  // A frame ended by a screen that takes the window still runs hands-free, the metronome, the
  // ticks and the metric ruler's clicks with the board hidden, and nothing of the room.
  const auto kept = [&](std::string_view slot) { return bool(app->frame_schedule.kept[at(slot)]); };
  for (std::string_view slot : {"hands-free", "metronome", "ticks", "ruler audio"}) EXPECT_TRUE(kept(slot)) << slot;
  for (std::string_view slot : {"account", "overlay clock", "network", "presenter", "dialogs"})
    EXPECT_FALSE(kept(slot)) << slot;
  // They run in this order then: the ruler's clicks, the metronome, hands-free, the listening
  // turn among the ticks, then the end of the frame, and the wood decoration over what the screen
  // drew.
  const std::vector<std::string>& after_an_early_end = app->frame_schedule.kept_order;
  const std::vector<std::string> expected = {"ruler audio",  "metronome", "hands-free",  "ticks",
                                             "end of frame", "woodwork",  "test driver", "full glyph set"};
  EXPECT_EQ(after_an_early_end, expected);
}

}  // namespace
}  // namespace client::app
