#pragma once
// The chrome's state (the registries and the board's motion live in the toolkit's memory,
// islands.hpp): the tool in hand, the
// timeline's and the notation toolbar's, the room's pulses and pills, the listening page turn's
// count-in, the preferences window's, and the pending generic toast.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/ui/chrome/chords.hpp"
#include "client/src/ui/chrome/favorites_rail.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/ui/chrome/notation_toolbar.hpp"
#include "client/src/ui/chrome/overlays.hpp"
#include "client/src/ui/chrome/rail.hpp"
#include "client/src/ui/chrome/sound_check.hpp"
#include "client/src/ui/chrome/toast.hpp"
#include "client/src/ui/chrome/view_menu.hpp"
#include "client/src/preferences/preferences_state.hpp"
#include "shared/src/markup_access/markup_access.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/shell/input.hpp"
#include "shared/src/room_roster/room_roster.hpp"

struct ImGuiContext;

namespace client::model {
struct AcousticTurnPrefs;
}

namespace client::history {
struct HistoryConfig;
}

namespace client::ui::chrome {

// The preferences window's controls' record and its own state (client/src/preferences/).
using ::client::preferences::DrawnControl;
using ::client::preferences::PreferencesWindowState;

// What the rail's keys reported this frame, for its flyout drawn after the favourites' overlays:
// the instrument hubs shown, the hub keys that toggled the flyout, and every hub key's rectangle
// (the last one the "Erase & Fix" key's).
struct RailKeysReport {
  std::vector<RailHub> hubs;
  std::vector<std::size_t> toggles;
  std::vector<Rect> hub_rects;
};

struct ChromeState {
  PendingToast toast;
  std::size_t board_toasts_seen = 0;  // the board's toasts already handed to `toast`
  // The tool out, held here until the tools keep their own state.
  tools::ToolType current_tool = tools::ToolType::None;
  std::optional<RailKeysReport> rail_keys;  // none while no rail is drawn this frame
  // The rehearsal timeline: open, and showing a past moment (the rail then gives way to its lone
  // keys); its state lives with the frame step.
  bool timeline_open = false, timeline_past = false;
  // What the board shows of the marks: the View menu's score filters and the timeline's cut-off.
  shared::markup_access::ScoreFilter score_filter;
  std::optional<Rect> room_button_rect;        // the room key's rectangle, which the room window anchors to
  std::optional<Vec2> rail_size;            // the rail island's size in the previous frame
  std::optional<Rect> rail_rect;            // and its rectangle, for islands drawn before it
  std::optional<Rect> metronome_key_place;  // the metronome key's place this frame, before it is drawn
  HubMemory remembered;  // each instrument hub's last used tool, under its caption
  tools::ToolType erase_fix_remembered = tools::ToolType::Eraser;
  NotationToolbarState notation;
  NotationKeys notation_keys;  // the toolbar's keys of this frame, carried out by the frame step
  // The presses of this frame the tool letters read, at the frame step after the toolbar's keys.
  std::vector<platform::shell::KeyEvent> tool_presses;
  bool notation_seeded = false;
  std::optional<float> notation_width;   // the toolbar island's width in the previous frame
  std::optional<float> notation_height;  // and its height
  // Who joined or left the room, set by the room connection when its participants change.
  std::optional<ParticipantToast> participant;
  // Who the server last listed in the room, and when the room key's join pulse started.
  shared::room_roster::RosterTracker roster;
  std::optional<double> room_pulse_start;
  // The pill of the room's markups arriving after its score: its text as last drawn (none: not
  // shown).
  std::optional<std::string> loading_pill_drawn;
  // The running count-in of the acoustic page turn: its start and beat length in seconds.
  struct CountIn {
    double start = 0, beat = 0;
  };
  std::optional<CountIn> count_in;
  // The count-in's start bar, chosen for the reading of one document generation; whether the
  // listener is cued at it, and whether it follows from there (which hides the count-in island).
  // The preferences switch "Enable Acoustic Page Turn (Experimental)": listen and turn pages. Not
  // stored, off at every start; the settings' `config.enabled` is carried unconsulted.
  bool turning_enabled = false;
  // The View menu's voice solo (1 melody, 2 bass, 3 inner), none while every voice shows; kept for
  // this session only.
  std::optional<uint8_t> voice_solo;
  std::optional<uint32_t> count_in_bar;
  uint64_t count_in_bar_of = 0;
  bool cued = false, following_started = false;
  // What the overlays ask of the listening page turner; the application puts its listener here.
  std::shared_ptr<PageTurnServices> page_turn = std::make_shared<UnavailablePageTurn>();
  PreferencesWindowState preferences;
};

// The open flyout, read and written in the toolkit's memory of `gui` (for the window's life, never
// saved): a hub's index, the number of instrument hubs standing for the toolbox's "Erase & Fix"
// hub.
std::optional<std::size_t> open_flyout(ImGuiContext* gui);
void set_open_flyout(ImGuiContext* gui, std::optional<std::size_t> hub);

// The open score's reading as the listening page turner takes it (the reading the score export
// and the bar fixer share): not read yet, with bars it can follow, or without any; its written
// bars, and the first bar of the page in view.
struct StandReading {
  ReadingState state = ReadingState::NotYet;
  uint32_t bars = 0;
  std::optional<uint32_t> first_on_stand;
};

// What the listener itself makes of the reading it follows: examined and holding no notes it can
// follow (the listening pill's "not supported"), and following bars (the View menu asks it and
// the reading has notes to follow: the count-in island's mode).
struct ListenerReading {
  bool cannot_follow = false;
  bool bar_following = false;
};

// The notation toolbar's marks, shown flag and place, read from the settings once (before its
// first frame, or when the View menu or a key asks first); the picker starts closed.
void seed_notation_toolbar(ChromeState& s, const history::HistoryConfig& config);
// The same, read again whatever was read before (the rails and toolbars restored from the
// settings).
void restore_notation_toolbar(ChromeState& s, const history::HistoryConfig& config);

// A click on the score with the notation tool while a toolbar mark is armed: the mark to stamp
// there; the tool out before it was armed comes back. None while no mark is armed.
std::optional<NotationSymbol> take_armed_notation(ChromeState& s);

// The highlight-bar switch flipped; turned off, it stops a count-in and withdraws the cue.
void toggle_highlight_bar(ChromeState& s, model::AcousticTurnPrefs& prefs);

// The tool in hand by its name (none while no tool is out), and taking a tool by its name.
CurrentTool current_tool_name(const ChromeState& s);
void set_current_tool(ChromeState& s, const CurrentTool& tool);

}  // namespace client::ui::chrome
