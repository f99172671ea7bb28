#pragma once
// The chrome's frame over the board: the registries emptied, the scroll dim, the notation
// toolbar's keys carried out, the tool rail with its flyouts, favourites and the notation
// toolbar, the metronome's and the room's keys and the metronome bar, the part pill, the
// rehearsal timeline's bar, the page turners' overlays, the room's participant toast, its
// connection banner and markup pill, and the pending toast. It runs over the chrome's own state
// and what it is handed of the others (`Deps`).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/rail_gui.hpp"
#include "client/src/ui/chrome/score_map_menu.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/model/app_mode.hpp"

namespace platform::shell {
class Frame;
}
namespace platform::crdt {
class Doc;
}
namespace client::history {
class HistoryManager;
}
namespace client::ui {
struct RailState;
}
namespace client::board {
struct BoardState;
}
namespace client::audio {
struct AudioState;
class MetronomeDriver;
}  // namespace client::audio
namespace client::hands_free {
class HandsFree;
}
namespace client::acoustic_turn {
class ListenerHub;
}
namespace client::sync {
struct RoomSession;
}
namespace client::document_actions {
struct RehearsalTimeline;
struct ScoreMapState;
}  // namespace client::document_actions

namespace client::chrome_frame {

// The chrome's frame draws with the chrome's own widgets over its state.
using namespace ::client::ui::chrome;

// What the chrome's frame asks of the others each time, bound once when it is installed: the
// settings and the annotation document come later than the chrome, and the rest are the others'
// calls.
class Host {
 public:
  virtual ~Host() = default;
  // The settings (none before they are read at start).
  virtual history::HistoryManager* history() const = 0;
  // The live metronome as it plays here.
  virtual audio::MetronomeDriver& metronome() const = 0;
  // The annotation document (none before a document is open).
  virtual platform::crdt::Doc* annotations() const = 0;
  // Whether a dialog holds the board.
  virtual bool dialog_open() const = 0;
  // Who has the keyboard in this frame: the rail's pickers close on Escape only while the board
  // has it, so that an Escape meant for a dialog or a field closes nothing behind it.
  virtual frame::KeyboardOwner keyboard() const = 0;
  // Which reading of the score is kept (one more each time it is dropped or replaced: a new
  // document, or the same one read again after an override), and how the listening page turner
  // reads the score on the stand.
  virtual std::uint64_t reading_serial() const = 0;
  virtual StandReading stand_reading() const = 0;
  virtual ListenerReading listener_reading() const = 0;
  // Undo or redo from the rail: the Bar Fixer's history while it is in hand, else the document's;
  // true when the annotation document changed.
  virtual bool undo(bool undo) const = 0;
  // The keys of undo and redo as the rail's tips show them.
  virtual std::string undo_keys(bool undo) const = 0;
  // A click on the part pill, carried out by the score map.
  virtual void carry_out_score_map(platform::shell::Frame& f, const ScoreMapPick& pick) const = 0;
  // The room-share window: open, closed, and opened from the room key (with the lists it shows
  // asked for again).
  virtual bool room_window_open() const = 0;
  virtual void close_room_window() const = 0;
  // A report dialog or a block question raised from the room (as the last frame left them): it
  // takes Escape and clicks, and the room window stays under it.
  virtual bool moderation_window_open() const = 0;
  virtual void trigger_open_room_window(const std::string& room_code) const = 0;
  // The guard the share-room window raised as it opened, lowered: true when it was raised.
  virtual bool lower_escape_guard() const = 0;
  // The tool in hand changed: the change is recorded (the tool before it kept for Ctrl+R) and
  // what belonged to the tool left (the selection, unfinished marks, open editors) is let go.
  virtual void note_tool_change() const = 0;
  // A toolbar mark was armed: the board's selection goes, and so does an open notation palette.
  virtual void drop_selection_and_palette() const = 0;
  // The board goes to a mark's place (the timeline's step).
  virtual void show_place(std::uint16_t page, float x, float y) const = 0;
  // The timeline's bar closed it.
  virtual void close_timeline() const = 0;
  // The timeline's lock (the application's `apply_timeline_lock`): the armed tool put away and the
  // selection and text input closed while a past moment is shown, the tool given back after.
  virtual void apply_timeline_lock() const = 0;
  // The rail changed the favourites' list (added, removed, moved): stored with a later change
  // time, owed to the account, saved.
  virtual void favorites_changed() const = 0;
  // A plain tool key of the rail: shown with the tool's face, and a click makes the tool current
  // (or none when it already is).
  virtual RailDrawn rail_tool_key(RailDraw& area, tools::ToolType tool, float size) const = 0;
  // The instrument hubs the rail shows (none in full-screen reading), in the profile's order; one
  // hub key of the rail, its corner opening the hub's flyout; the eight toolbox keys with the
  // "Erase & Fix" hub key in the Eraser's place (the application's `rail_hubs`, `rail_hub_key` and
  // `rail_toolbox_keys`).
  virtual std::vector<RailHub> rail_hubs(bool fullscreen) const = 0;
  virtual RailDrawn rail_hub_key(RailDraw& area, const HubKeyNames& names, const RailHub& hub, bool open,
                                 float size) const = 0;
  virtual RailDrawn rail_toolbox_keys(RailDraw& area, bool open, float size) const = 0;
  // The tools the favourites' picker offers, in the id table's order, each with whether it is a
  // favourite.
  virtual std::vector<std::pair<tools::ToolType, bool>> favorites_picker() const = 0;
  // The favourites hub's keys drawn into the rail's column with the rail's key size, their report
  // carried out (the application's `rail_favorites`); and after the rail, the favourites' picker or
  // hint island (its `render_favorites_overlays`).
  virtual void rail_favorites(RailDraw& column, float key_size) const = 0;
  virtual void render_favorites_overlays() const = 0;
  // Whether a window over the board takes this frame's Escape for itself (a dial, an inspector,
  // the palette, the chord editor), and the open comment's card closed.
  virtual bool window_takes_escape() const = 0;
  virtual void close_comment_window() const = 0;
  // The application's operations the chrome's frame calls: the notation picker's cells put a
  // mark on the toolbar or take it off (true when the toolbar changed); whether the rail leads
  // with the user's instrument; the room's markup-loading pill drawn (once a frame); the
  // timeline's bar and banner drawn and carried out (once a frame while it is open).
  virtual bool add_notation_item(NotationSymbol symbol) const = 0;
  virtual bool remove_notation_item(NotationSymbol symbol) const = 0;
  virtual bool rail_leads_with_instrument() const = 0;
  virtual void render_markup_loading_pill(platform::shell::Frame& f) const = 0;
  virtual void render_timeline_bar(platform::shell::Frame& f) const = 0;
  virtual void render_timeline_banner(platform::shell::Frame& f) const = 0;
  // The frame's participant toast (render_participant_toast below), drawn once per frame.
  virtual void render_participant_toast(platform::shell::Frame& f) const = 0;
  // The tool rail with its companions (render_tool_rail below), once per frame on a board; its
  // flyout (rail_flyout below), after the favourites' overlays; the room key (render_room_key
  // below), beside the rail or alone in the reduced chrome.
  virtual void render_tool_rail(platform::shell::Frame& f) const = 0;
  virtual void rail_flyout(platform::shell::Frame& f) const = 0;
  virtual void render_room_key(platform::shell::Frame& f, Pivot pivot, Vec2 at, float size) const = 0;
  // The listening page turn's status pill and its count-in island with the count badge
  // (render_acoustic_turn_overlays and render_count_in below), once per frame on a board.
  virtual void render_acoustic_turn_overlays(platform::shell::Frame& f) const = 0;
  virtual void render_count_in(platform::shell::Frame& f) const = 0;
  // The hands-free overlays (render_hands_free_overlays below), drawn once per frame on a board.
  virtual void render_hands_free_overlays(platform::shell::Frame& f) const = 0;
  // The notation toolbar (render_notation_toolbar below), once per frame on a board, and its
  // picker (render_notation_picker below), which the toolbar runs while it is open.
  virtual void render_notation_toolbar(platform::shell::Frame& f) const = 0;
  virtual void render_notation_picker(platform::shell::Frame& f) const = 0;
  // The toolbar's marks (notation_items_row of the chrome), drawn into the toolbar's column.
  virtual void notation_items_row(NotationRowArea& area, const NotationToolbarItems& items,
                                  std::optional<NotationSymbol> armed, NotationRowReport& report) const = 0;
};

// The favourite tools as the application keeps them, for the rail.
struct FavoritesView {
  FavoriteTools* ids = nullptr;
  bool* arranging = nullptr;
  bool* picker_open = nullptr;
};

// What the chrome's frame reads and changes of the others, bound once when it is installed: the
// application's states, which live as long as it does, and the host for the rest.
struct Deps {
  // Dashboard, local document or room.
  const model::AppMode* mode = nullptr;
  ui::RailState* rails = nullptr;
  // Where the board drew its pages, its scroll, its toasts, its tools' selection and the frame's
  // document flag.
  board::BoardState* board = nullptr;
  // The live metronome's state and its bar.
  audio::AudioState* audio = nullptr;
  // The camera's and the listener's states, which the toolbox strip reads too.
  ::client::hands_free::HandsFree* hands_free = nullptr;
  ::client::acoustic_turn::ListenerHub* listener = nullptr;
  // The room's connection: whether its markups are still arriving (and when they came, which
  // the pill forgets once it has faded) and whether it is up.
  const sync::RoomSession* room = nullptr;
  // The favourite tools as the application keeps them: the list the rail shows and edits, and
  // the rail's two flags (arrange mode, the open picker).
  FavoritesView favorites;
  // The rehearsal timeline (kept fresh by the board's ticks) and the score map's parts.
  document_actions::RehearsalTimeline* timeline = nullptr;
  const document_actions::ScoreMapState* score_map = nullptr;
  // The rest, asked of the program each time.
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// Frame step: empties the registries, computes the scroll dim, carries out the notation toolbar's
// keys, draws the tool rail and its flyout while a document is open (the rail's dragged place is
// kept in the settings), and the pending toast.
void step(ChromeState& s, const Deps& d, platform::shell::Frame& f);
// A middle click on a page (the page body reads it): a hidden notation toolbar is shown again and
// the setting saved; a shown one, or a click under a dialog, changes nothing.
void middle_click_on_page(ChromeState& s, const Deps& d);
// Fills the "chrome" slot with the chrome's step and the "metronome bar" slot with the bar, and
// carries out the commands of the tool in hand and the window (ChooseTool, Escape, Undo and Redo,
// ToggleFullScreen) with their keys.
void install(ChromeState& s, const Deps& d, frame::Registry& slots);

// The room's list of participants arrived (the whole list, in the frame of time `now`), in the
// room `room` where this user goes by `local_name`: when it changed who is there, the participant
// toast says so (stamped on the toolkit's input clock) and the room key pulses from `now`. True
// when it did.
bool room_participants(ChromeState& s, const model::mode::Room& room, std::string_view local_name,
                       const std::vector<std::string>& names, double now);
// What one room showed of its participants goes with that room: the list last taken (a room
// entered later starts from its own first list), and the room key's pulse with the toast of who
// joined or left.
void forget_room_roster(ChromeState& s);
void forget_room_notices(ChromeState& s);

// The parts of the frame, each in its file of this folder.
// The toolbar's keys of this frame: Escape gives the kept tool back, a digit arms a mark (not in
// full screen, where the toolbar is not drawn).
void apply_notation_keys(ChromeState& s, const Deps& d, platform::shell::Frame& f);
// The window below the toolbox strip (all of it in full screen, where the strip is hidden).
Rect board_area(platform::shell::Frame& f);
// The Part pill while the document holds a part map and has pages: choosing parts from it shows
// their bands alone on the board.
void draw_part_pill(const Deps& d, platform::shell::Frame& f);
// Where the rail and the metronome key stand this frame, worked out before either is drawn
// (`rail_rect`, `metronome_key_place`), for the options bar drawn before them.
void lay_out_rail(ChromeState& s, const Deps& d, platform::shell::Frame& f);
void render_tool_rail(ChromeState& s, const Deps& d, platform::shell::Frame& f);
// After the favourites' overlays: the flyout of the hub whose key opened it, beside the rail; a
// picked tool is taken up, and the flyout closes on Escape or a press outside it and the hub keys.
void rail_flyout(ChromeState& s, const Deps& d, platform::shell::Frame& f);
// In a room, the room key at `at` (pivot `pivot`): the room's name, its live dot and join pulse;
// a click opens or closes the room window.
void render_room_key(ChromeState& s, const Deps& d, platform::shell::Frame& f, Pivot pivot, Vec2 at, float size);
// What the favourites hub's keys reported this frame, after the last of them: a removal (or else a
// move) of the list, saved through `favorites_changed`; arrange mode and the picker toggled; arrange
// mode ended while no favourite is shown.
void apply_favorites_keys(const Deps& d, const FavoritesOutput& keys);
// After the rail: while the favourites hub is shown and its add key was drawn this frame, the
// picker beside the rail (a pick added and saved; a press outside it and the add key, or Escape,
// closes it) or, while it is closed and no favourite is shown, the hint; else the picker closes.
void render_favorites_overlays(const Deps& d, AppTheme theme);
// The notation toolbar, beside the rail and below the settings and tip pills of this frame, which
// are drawn before it; hidden with the rail's companions. It runs its picker while that is open.
void render_notation_toolbar(ChromeState& s, const Deps& d, platform::shell::Frame& f);
// The picker beside the toolbar, while it is open and the toolbar's rectangle of this frame is
// known: a cell takes its mark off the bar or puts it on; a press outside the picker and the add
// key, or Escape, closes it.
void render_notation_picker(ChromeState& s, const Deps& d, platform::shell::Frame& f);
// The count-in island's row, its top-right corner at `corner`: what the user did this frame.
CountInReport show_count_in(ImGuiContext* gui, Vec2 corner, bool running_or_cued, bool mic_running,
                            uint32_t start_bar, std::optional<uint32_t> first_bar_on_stand, uint16_t bpm,
                            AppTheme theme);
// While its bar is open (and the metronome shown, not in full screen): the metronome's bar at the
// top centre of the board, below the settings and tip pills of this frame, which are drawn
// before it.
void draw_metronome_bar(const Deps& d, platform::shell::Frame& f);
// The page turners' overlays: the hands-free flash and, in full-screen reading, its compact
// toggle; the acoustic page turn's status pill (true when shown); the count-in island below it
// and the count-in's badge while it runs.
void render_hands_free_overlays(const Deps& d, platform::shell::Frame& f);
// The listening pill, when the acoustic page turn and its pill are on and no count-in has the
// stand (the count-in island, drawn before it, stands below it).
bool acoustic_pill_shown(const ChromeState& s, const Deps& d);
// The listening pill while it is shown; a click pauses or resumes the listener.
void render_acoustic_turn_overlays(ChromeState& s, const Deps& d, platform::shell::Frame& f);
// In bar following, the count-in island below the pills shown; the count-in's badge while it runs.
void render_count_in(ChromeState& s, const Deps& d, platform::shell::Frame& f);
// The participant toast beside the room pill (the bottom right of the board before it is drawn).
void render_participant_toast(ChromeState& s, const Deps& d, platform::shell::Frame& f);
// While the timeline is open: its bar (through the application's `render_timeline_bar`), then the
// lock, which puts the tool away and stops editing while a past moment is shown, then, while a
// past moment is shown, its banner (`render_timeline_banner`).
void run_timeline(ChromeState& s, const Deps& d, platform::shell::Frame& f);
// The bar island: its keys, slider and speed chip, and what a click on them does to the
// timeline. The banner island with its outline; its button closes the timeline.
void render_timeline_bar(ChromeState& s, const Deps& d, platform::shell::Frame& f);
void render_timeline_banner(ChromeState& s, const Deps& d, platform::shell::Frame& f);
// In a room: the banner that says its connection is down, until it is back.
void render_status_banners(const Deps& d, platform::shell::Frame& f);
// The room's markup-loading pill as it shows this frame: its text, colour (0xRRGGBB), opacity,
// and whether a spinner turns before the text.
struct LoadingPill {
  std::string text;
  std::uint32_t rgb = 0;
  float opacity = 1;
  bool spinner = false;
};
// The pill drawn at the top centre, 56 points below the window's top (nothing when `pill` is
// none).
void draw_markup_loading_pill(ChromeState& s, const std::optional<LoadingPill>& pill, platform::shell::Frame& f);

}  // namespace client::chrome_frame
