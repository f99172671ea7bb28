#pragma once
// The menus' choices: the row the user clicked in a frame's menus, carried out in that frame by
// its command's handler (open, save, undo, a tool, the pages, rooms and presenting, the View menu's
// zoom, rails, toolbars, page layout and filters); the View menu's rows and its filter submenus'
// choices, queued by the "menu choices" step; the score map's entries, which that step carries out;
// and what the menus show of the others and do for them (the View menu's ticks, undo or the bar
// fixer's walk, the page view, the tip bar over the rail in view).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/src/page_view/page_view_mode.hpp"
#include "client/src/canvas/page_view_roles.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/menus.hpp"
#include "client/src/ui/chrome/score_map_menu.hpp"
#include "client/src/ui/chrome/view_menu.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/document_actions/transposition.hpp"
#include "client/src/documents/documents.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/model/app_mode.hpp"
#include "client/src/model/fingering_click.hpp"

namespace platform::shell {
class Frame;
}

namespace client::history {
class HistoryManager;
struct HistoryConfig;
}  // namespace client::history
namespace client::ui {
struct RailState;
}
namespace client::audio {
struct AudioState;
}
namespace client::ui::chrome {
struct ChromeState;
}
namespace client::board {
struct BoardState;
}
namespace client::canvas {
struct DocumentState;
}
namespace platform::crdt {
class Doc;
}

namespace client::ui::menu {

namespace commands = ::client::frame::commands;

struct MenusState {
  // The row the user clicked in this frame's menus, carried out by the "menu choices" step.
  std::optional<chrome::MenuRow> picked;
  // The View menu's row clicked this frame, and its filter submenus' choices.
  std::optional<chrome::ViewRow> picked_view;
  std::optional<uint8_t> score_view, recency;
  std::optional<chrome::FingeringClick> fingering;
  std::optional<uint8_t> voice;
  std::optional<chrome::ScoreMapPick> score_map;
};

// The toolbox strip's menus answered with this pick.
void take_pick(MenusState& m, const chrome::MenuPick& pick);
// Queues the command of one menu row (a disabled row asks for nothing).
void carry_out(commands::Commands& out, platform::shell::Frame& f, const chrome::MenuRow& row);
// Queues the command of one row of the View menu.
void carry_out_view(commands::Commands& out, platform::shell::Frame& f, const chrome::ViewRow& row);

// What the menus ask of the others each time, bound once when they are installed: the settings
// (which come later than the menus) and the calls into the features that carry out the rest.
class Host {
 public:
  virtual ~Host() = default;
  // The settings (none before they are read at start).
  virtual history::HistoryManager* history() const = 0;
  // This client's name in a room, and the settings' user name it crowns itself under (who
  // presents is read against both).
  virtual std::string local_name() const = 0;
  virtual std::string local_user() const = 0;
  // A command of another module run on the open document's session (the score map's split).
  virtual void with_session(const documents::SessionCall& call) const = 0;
  // One step of the document's history (true when the annotation document changed), and one of
  // the bar fixer's edit history.
  virtual bool undo_step(bool undo) const = 0;
  virtual void bar_fixer_walk_history(bool undo) const = 0;
  // What the View menu ticks of the others: the comments panel, the score's reading on the stand,
  // whether the notation was read (for the transposition) and whether fingerings were read as
  // vectors.
  virtual bool comments_panel_shown() const = 0;
  virtual chrome::ReadingState reading() const = 0;
  virtual bool notation_read() const = 0;
  virtual bool has_vector_fingerings() const = 0;
  // One secondary rail shown or hidden (showing one hides the others) and saved; a toast says
  // why when it could not be.
  virtual void set_secondary_toolbar(std::size_t rail, bool shown) const = 0;
  // The room-share window opened on its people.
  virtual void open_room_window() const = 0;
  // The transposition window opened afresh, over a refreshed reading.
  virtual void reopen_transposition() const = 0;
  // Peek All or Mask All over the document's masking tapes; true when a tape changed. Whether the
  // document holds a tape (the two entries are shown only then).
  virtual bool all_masks(bool peek) const = 0;
  virtual bool has_masking_tapes() const = 0;
  // The page layout chosen, or switched between one page and spreads, by the application's own
  // calls (the user's own mode, when it changes, is saved).
  virtual void choose_page_view_mode(shared::page_view::PageViewMode mode) const = 0;
  virtual void toggle_page_view_mode() const = 0;
  // A tool given back by the notation toolbar as it is switched off, remembered as the previous
  // tool as well.
  virtual void restore_tool(model::ToolType tool) const = 0;
  // The score map kept with the document: read again from it; the "Split by Instrument"
  // command; the parts shown chosen, or one of them switched.
  virtual void refresh_score_map() const = 0;
  virtual void request_split() const = 0;
  virtual void set_parts(const std::vector<std::uint16_t>& ids) const = 0;
  virtual void toggle_part(std::uint16_t id) const = 0;
  // The tip bar over the rail shown: whether it is open there; the View menu's switch (saved).
  virtual bool tip_bar_open_here() const = 0;
  virtual void toggle_tip_bar_here() const = 0;
};

// What the menus are bound to when they are installed: the application's command queue; the
// states the View menu shows and its own settings change (the chrome's state, the rails, the live
// metronome, the board, the open document, the annotation document, the score map kept with it
// and the transposition); the keyboard's rows the menus label; and the host for the rest. The
// states live as long as the application.
struct Deps {
  commands::Commands* queue = nullptr;
  chrome::ChromeState* chrome = nullptr;
  ui::RailState* rails = nullptr;
  audio::AudioState* audio = nullptr;
  board::BoardState* board = nullptr;
  const model::AppMode* mode = nullptr;
  const canvas::DocumentState* document = nullptr;
  // The annotation document (replaced when a room is joined, so held by its owner).
  const std::unique_ptr<platform::crdt::Doc>* doc = nullptr;
  // The score map kept with the document and the engine that splits a score into parts.
  document_actions::ScoreMapState* score_map = nullptr;
  const std::shared_ptr<const document_actions::ScoreMapEngine>* score_map_engine = nullptr;
  // The printed score shown in another key.
  const document_actions::Transposition* transposition = nullptr;
  // Whether the parts' lines are drawn over the full score (the overlays').
  bool* show_part_lines = nullptr;
  // The keyboard's rows, whose keys the menus' labels show.
  const frame::Registry* slots = nullptr;
  // The rest, asked of the program each time.
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// The room as the page view sees it: who presents, and the layout that presenter last reported.
canvas::page_view::RoomView room_view(const Deps& deps);
// What the View menu shows: its ticks and gates.
chrome::ViewContext view_context(const Deps& deps, bool fullscreen);
// The View menu and its filter submenus of the menu bar, with what the other menus read (the tool
// in hand, a selected mark, who presents, the keys), over `bar.menu`.
void fill_view_menus(const Deps& deps, chrome::MenuBarInput& bar, bool fullscreen);
// Undo or redo from the rail, the Edit menu or the keys: with the Bar Fixer in hand it walks the
// fixer's edit history; otherwise it steps the document's history. True when the annotation
// document changed.
bool undo_or_walk(const Deps& deps, bool undo);
// The page view between one page and spreads (the bottom bar's key, the View menu); saved when
// the user's own mode changed.
void toggle_page_view(const Deps& deps);
// The score map kept with the document read again when its text changed: the parts the menus
// offer.
void read_stored_score_map(const Deps& deps);
// Carries out a click on the View menu's score-map entries.
void carry_out_score_map(const Deps& deps, platform::shell::Frame& f, const chrome::ScoreMapPick& pick);
// The View menu's settings that the menus carry out themselves: the rails and toolbars shown, the
// stored toolbar places, the page layout, the masks, the score filters and the voice shown; and the
// room window that the View and Collaboration menus open.
inline constexpr commands::Command kViewSettings[] = {
    commands::Command::ShowSinglePage,         commands::Command::ShowTwoPages,
    commands::Command::ToggleCoverPage,        commands::Command::ToggleSecondaryToolbar,
    commands::Command::ToggleNotationToolbar,  commands::Command::ToggleToolSettings,
    commands::Command::ToggleTipBar,           commands::Command::ToggleMetronomeBar,
    commands::Command::TogglePageControls,     commands::Command::ResetToolbarPositions,
    commands::Command::ToggleHighlightBar,     commands::Command::ReopenTransposition,
    commands::Command::PeekAllMasks,           commands::Command::MaskAll,
    commands::Command::ShowConnectedUsers,     commands::Command::OpenRoomWindow,
    commands::Command::SetScoreView,           commands::Command::SetRecency,
    commands::Command::ClickFingering,         commands::Command::SoloVoice,
};
// Carries out one of them.
void carry_out_view_setting(const Deps& deps, platform::shell::Frame& f, const commands::Queued& q);

// Frame step: the View menu's choices queued for the next commands step, the score map's entry
// carried out; a clicked row of the other menus carried out at once.
void step(MenusState& m, const Deps& deps, platform::shell::Frame& f);

// Fills the "menu choices" slot with the menus' step, and carries out the View menu's settings.
void install(MenusState& m, const Deps& deps, frame::Registry& slots);

}  // namespace client::ui::menu
