#pragma once
// What the user (or a peer) asks the application to do, as one typed value whatever asked for it:
// a key press, a menu row, a tool key, a presenter's request. Each is queued during the frame and
// carried out, in order, by the frame's one commands step.
//
// The keyboard's rows are handed in by the features that carry their commands out, and read in
// one fixed order over the frame's key presses, group by group, before the frame: the order of the
// commands' ids, which number the keyboard's commands in that order. The command key is Control
// or the Command key, either one. A chord without Shift also matches a press that holds Shift
// unless it says otherwise, which is why the Shift rows come first; the first row a press fires
// is its only one. Every row but Escape consumes its press.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/src/platform_words.hpp"
#include "client/src/model/fingering_click.hpp"
#include "client/src/model/room_info.hpp"
#include "client/src/model/start_action.hpp"
#include "client/src/model/tool_type.hpp"
#include "platform/src/shell/app.hpp"
#include "platform/src/shell/input.hpp"
#include "shared/src/room_messages/viewport_update.hpp"

namespace client::frame::commands {

enum class Command : std::uint8_t {
  // The keyboard's, in the order their rows are read.
  ToggleSearch,
  OpenFile,
  Quit,
  OpenCrop,
  ToggleComments,
  ToggleTimeline,
  ToggleTransposition,
  NextPage,
  PreviousPage,
  TogglePageView,
  ShareRoom,
  RequestPresent,
  CrownPresenter,
  StandDown,
  SaveAs,
  Save,
  Redo,
  Undo,
  // Leaves full screen; then closes the room-share window when it is open, or else puts the tool
  // away and clears the selection and the open comment's card (unless a window took the press).
  Escape,
  ToggleFullScreen,
  ImportForscore,
  OpenPreferences,
  ToggleHandsFreePause,
  // The View menu's zoom entries (the zoom's keys are read by the zoom input itself, no row).
  ZoomIn,
  ZoomOut,
  ResetZoom,
  // The tool keys'.
  ChooseTool,  // payload: the tool in hand afterwards (None puts the tool down)
  // Ctrl+R's: the tool in hand before the last change taken up again (payload), the change noted
  // at once, so that the tool letters read after it see it as the last change.
  RecallTool,
  ToggleMetronome,
  ToggleAuditionPlayback,
  ToggleRulerPlayback,
  PutStaffDown,
  DeleteSelection,
  // With the bar fixer in hand: the next and the previous bar in doubt, and the bar shown as
  // printed or as fixed.
  NextBarInDoubt,
  PreviousBarInDoubt,
  FlipBarAsPrinted,
  // The menus' and the start page's.
  OpenSearch,  // opens the search bar; unlike Ctrl+F it never closes it
  ExportPdf,
  ExportScore,
  ExportLibrary,
  ImportLibrary,
  AddPages,
  InsertBlankPage,
  NewBlankScore,
  ShowLibrary,
  SendRecap,
  // The View menu's own settings.
  ShowSinglePage,
  ShowTwoPages,
  ToggleCoverPage,
  ToggleSecondaryToolbar,  // payload: the rail's index
  ToggleNotationToolbar,
  ToggleToolSettings,
  ToggleTipBar,
  ToggleMetronomeBar,
  TogglePageControls,
  ResetToolbarPositions,
  ToggleHighlightBar,
  // The transposition window opened afresh, over a refreshed reading (closed first when open).
  ReopenTransposition,
  PeekAllMasks,
  MaskAll,
  ShowConnectedUsers,
  // The Collaboration menu's Share Room: the room window, with the room's invitations asked for
  // again in a room (the room key and the room pill open it without them).
  OpenRoomWindow,
  // The View menu's filters; the payload is the row picked.
  SetScoreView,    // payload: the view's index
  SetRecency,      // payload: the recency's index
  ClickFingering,  // payload: the fingering filter's entry
  SoloVoice,       // payload: 0 every voice, 1 melody, 2 bass, 3 inner
  // What the score library asks of the rest of the application; carried out as soon as the
  // library's call returns, in the frame that asked.
  ShowToast,          // payload: the toast's text
  OpenLibraryScore,   // payload: the score's file, and what follows its opening
  ReturnToDashboard,  // the open local document is closed (its marks saved first) for the library hub
  // payload: the page the open score scrolls to and how it goes there. Every feature outside the
  // board asks for a page with it; one queued by a step that does not carry out its asks at once
  // is carried out before the board next draws.
  ScrollToPage,
  JoinRoom,           // payload: the room's code (joined as a member: through the sign-in when signed out)
  SearchRooms,        // payload: the search's text (empty: the account's own rooms)
  SaveRoomInfo,       // payload: the room's code and the info to store
  ApplyStartAction,   // payload: the start page's answer
  LoadRoster,         // the signed-in account's roster, asked for once
  ForgetRoster,       // the next account to sign in asks for its own
  DisarmLibraryPick,  // the create-room prompt no longer waits for a score from the library
  // What the account and the rooms ask of the rest of the application; carried out as soon as
  // their call returns, in the frame that asked.
  DropRoomIntent,      // the join that waited for a sign-in is given up
  RefreshInvitations,  // the account's invitations asked of the service again
  RefreshRecentRooms,  // the account's recent rooms asked of the service again
  // What the board asks of the rest of the application; carried out as soon as the board's step
  // returns.
  SendDocumentChanges,  // the marks changed this frame: the room is sent the update
  // What the overlays' room part asks of the rest of the application; carried out as soon as its
  // call returns, in the frame that asked.
  SetFollowZoom,        // payload: the zoom a follower's fit took
  ArmZoomSpanWrite,     // payload: when the follower's own span of the page changed
  CancelZoomSpanWrite,  // the follower's own span waits to be written no longer
  KeepPresenterView,    // payload: the presenter's latest framing, for the follow state
  ScrollBoardBy,        // payload: how far the board scrolls, in heights of its window
  // What the room-share window asks of the rest of the application; carried out as soon as its
  // call returns, in the frame that asked.
  RefreshHostingWorkshops,  // the workshops the user hosts asked of the service again
  // What the lessons and the roster ask of the rest of the application; carried out as soon as
  // their call returns, in the frame that asked.
  StartJoin,  // payload: the room's code (joined at once, signed in or not: a guest needs no account)
};

// An Escape something else took for itself (an open menu, the notation toolbar's armed mark): it
// still leaves full screen, but puts nothing away.
struct EscapeTaken {
  friend bool operator==(const EscapeTaken&, const EscapeTaken&) = default;
};

// A text a command carries: a toast, a room's code, a search.
struct Text {
  std::string text;
  friend bool operator==(const Text&, const Text&) = default;
};
// A score the library opens: with `host_if_armed` it is hosted once open if the create-room
// prompt waits for a score; `split` asks for it to be split by instrument.
struct LibraryOpen {
  std::filesystem::path path;
  bool host_if_armed = false;
  bool split = false;
  friend bool operator==(const LibraryOpen&, const LibraryOpen&) = default;
};
// How the board goes to a page: a jump there; a turn, which makes the page the current one at
// once (what reads the current page before the board settles reads the new one); one page or
// spread on from the current page, or back (the page is not read).
enum class PageMove : std::uint8_t { Jump, Turn, SpreadForward, SpreadBack };
struct PageScroll {
  std::size_t page = 0;
  PageMove move = PageMove::Jump;
  // A scroll already asked and not yet landed stays, and this one is dropped.
  bool unless_pending = false;
  // A turn the player made, as a page key makes one (the listening turn, the bar fixer's): the
  // dwell check takes it for the player's own turn, not for a jump the application made.
  bool page_step = false;
  friend bool operator==(const PageScroll&, const PageScroll&) = default;
};
struct RoomInfoEdit {
  std::string code;
  model::RoomInfo info;
  friend bool operator==(const RoomInfoEdit&, const RoomInfoEdit&) = default;
};
// An answer for the start page to carry out; `record` keeps it as the page's last answer, as one
// of the page's own.
struct StartAnswer {
  model::DashboardAction action;
  bool record = false;
  friend bool operator==(const StartAnswer&, const StartAnswer&) = default;
};

// A zoom to show (a follower's fit: no change of the user's, so the pages are not rendered again
// for it), and a moment.
struct ZoomTo {
  float zoom = 1.0f;
  friend bool operator==(const ZoomTo&, const ZoomTo&) = default;
};
struct At {
  platform::shell::Instant at;
  friend bool operator==(const At&, const At&) = default;
};
struct ScrollBy {
  float heights = 0;
  float across = 0;  // points to the right, for a framing that centres a point both ways
  friend bool operator==(const ScrollBy&, const ScrollBy&) = default;
};

using Payload = std::variant<std::monostate, model::ToolType, EscapeTaken, std::uint8_t, model::FingeringClick, Text,
                             LibraryOpen, PageScroll, RoomInfoEdit, StartAnswer, ZoomTo, At,
                             shared::room_messages::ViewportUpdate, ScrollBy>;

struct Queued {
  Command command = Command::Escape;
  Payload payload;
  // Asked by a key pressed for this frame (the keyboard's rows and the tool keys), which the frame
  // carries out at the place the key's step has, not by what else asked the same command.
  bool keyed = false;
  // Two commands are the same whoever asked them.
  friend bool operator==(const Queued& a, const Queued& b) { return a.command == b.command && a.payload == b.payload; }
};

// The frame's commands, in the order they were asked for.
struct Commands {
  std::vector<Queued> queued;
  void push(Command c, Payload p = {}) { queued.push_back({c, std::move(p)}); }
};

// Asks the board to go to a page, queued for the board to carry out.
inline void ask_page(Commands& queue, PageScroll scroll) { queue.push(Command::ScrollToPage, scroll); }

// Whether the command acts on the board laid out this frame (none is while the account screens
// take the window): the page, the file, the history, the zoom, the tools.
bool needs_board(Command c);

// The Escape of these keys was taken by what it closes (an open menu, the notation toolbar's armed
// mark): it puts nothing away.
void escape_taken(Commands& commands);

// What the keyboard rows' conditions look at.
struct KeyGate {
  bool modal_open = false;
  // A text field has the keyboard (the board's rows still read their keys before any field).
  bool text_entry_active = false;
  bool notation_read = false;  // a reading of the score found notation on at least one page
  bool local_document = false;
  bool in_room = false;
  bool hosting = false;
  bool presenting = false;  // this client is the active presenter
  bool timeline_locked = false;
  bool preferences_open = false;
};

// The modifiers a chord names. Command is Control or the Command key.
enum Mod : std::uint8_t {
  kCommand = 0x1,
  kShift = 0x2,
  kAlt = 0x4,
  kNoShift = 0x8,   // Shift must not be held
  kBare = 0x10,     // no modifier may be held
  kAnyMods = 0x20,  // the key with whatever is held
  // The platform's command key only: Command on macOS, Control elsewhere (not the Super key).
  kPlatform = 0x40,
  // Control itself (on macOS not the Command key).
  kCtrl = 0x80,
};

struct Chord {
  platform::shell::Key key = platform::shell::Key::Space;
  std::uint8_t mods = 0;
};

struct Row {
  Command command;
  Chord chords[2];
  std::uint8_t chord_count = 1;
  // The key as the menus and the tool tips show it ("Ctrl+Shift+S"); empty when it has no menu row.
  std::string_view label;
  // Whether the row fires for this press; a row without one always fires.
  bool (*gate)(const KeyGate&) = nullptr;
  // Whether the row is read while a modal window is open.
  bool under_modal = false;
  // Whether the press is taken even when the gate is shut (so that no later row sees it).
  bool taken_when_shut = false;
  // Whether carrying the command out opens a modal window. The window takes the keyboard only
  // once it is open, in the frame after, so the presses that came after this one in the same
  // input are the window's: no row, tool key, page key or pedal reads them.
  bool opens_modal = false;
  // The row that, having fired in this frame, leaves this one untested (Save after Save As): its
  // press stays for later readers.
  std::optional<Command> untested_after;
  // The feature's own test of a press for this row, where it names one (built on `chord_matches`
  // over the row's chords); none: the press matches when one of the chords does.
  bool (*test)(const platform::shell::KeyEvent&) = nullptr;
};

// The keyboard's rows fall in three groups, each read as a whole in this order: the frame's
// (the search bar, a file, quitting, the crop dialog, the comments panel), tested early, before any
// panel, each row under a modal window too unless it says otherwise; the board's (the rehearsal
// timeline to full screen), skipped whole while a modal window is open, its presses then left to
// the window; and the chords read beside other features (the library's import, Preferences, the
// hands-free pause). The command ids number the rows in that order.
enum class KeyGroup : std::uint8_t { Frame, Board, Beside };
KeyGroup group_of(Command c);
// The rows of `group` among `rows`, which are in the order of their commands.
std::span<const Row> group_rows(std::span<const Row> rows, KeyGroup group);

// A row's label names the platform's command key as the other labels do: TESSALINE_COMMAND_KEY
// "+Shift+S" (base/src/platform_words.hpp).
// A chord of the command key with `extra` modifiers.
constexpr Chord cmd(platform::shell::Key k, std::uint8_t extra = 0) {
  return {k, static_cast<std::uint8_t>(kCommand | extra)};
}

// The zoom's keys. No row reads them: the board's zoom input reads and takes them itself each
// frame, under a dialog and in a text field too, in this order (Command with "+" is Command with
// the "=" key, shifted or not). The View menu shows them beside its entries of the same steps.
struct ZoomKey {
  Command command;  // the View menu's command of the same step
  Chord chord;
  std::string_view label;
};
inline constexpr ZoomKey kZoomKeys[] = {
    {Command::ZoomIn, cmd(platform::shell::Key::Equals), TESSALINE_COMMAND_KEY "++"},
    {Command::ZoomOut, cmd(platform::shell::Key::Minus), TESSALINE_COMMAND_KEY "+-"},
    {Command::ResetZoom, cmd(platform::shell::Key::Num0), TESSALINE_COMMAND_KEY "+0"},
};
// The zoom key of a command as the menus show it ("Ctrl++"); empty for any other command.
std::string_view zoom_key_label(Command c);

// The conditions the features' rows are read under.
namespace gates {
constexpr bool not_modal(const KeyGate& g) { return !g.modal_open; }
constexpr bool score_read(const KeyGate& g) { return g.notation_read; }
constexpr bool may_share(const KeyGate& g) { return g.local_document || (g.in_room && g.hosting); }
constexpr bool may_ask(const KeyGate& g) { return g.in_room && !g.hosting && !g.presenting; }
constexpr bool may_crown(const KeyGate& g) { return g.in_room && g.hosting && !g.presenting; }
constexpr bool presents(const KeyGate& g) { return g.in_room && g.presenting; }
constexpr bool preferences_may_open(const KeyGate& g) { return !g.modal_open && !g.preferences_open; }
}  // namespace gates

// The row of a command among `rows`, if it has keys.
const Row* row_of(std::span<const Row> rows, Command c);
bool chord_matches(const Chord& chord, const platform::shell::KeyEvent& press);
// Whether `press` is one of the row's: its own test, or else one of its chords.
bool row_matches(const Row& row, const platform::shell::KeyEvent& press);

// Queues the commands of this frame's presses, testing each of `rows` once, in their order, on
// the first press that matches it; consumed presses are removed from `keys`.
void read_keys(std::vector<platform::shell::KeyEvent>& keys, const KeyGate& gate, std::span<const Row> rows,
               Commands& out);

// The keys of a command's first chord among `rows` as a tool tip shows them ("Ctrl+Shift+Z");
// empty for a command without keys.
std::string tip_keys(std::span<const Row> rows, Command c);

}  // namespace client::frame::commands

// The application's files name the vocabulary as commands::.
namespace client::app {
namespace commands = ::client::frame::commands;
}  // namespace client::app
