#pragma once
// The menus' choices: the row the user clicked in a frame's menus, kept until the commands step
// queues its command (open, save, undo, a tool, the pages, rooms and presenting, the View menu's
// zoom, rails, toolbars, page layout and filters); the View menu's rows and its filter submenus'
// choices, queued by the "menu choices" step; and the score map's entries, which that step hands
// to the score map.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/src/chrome/gui.hpp"
#include "client/src/chrome/menus.hpp"
#include "client/src/chrome/score_map_menu.hpp"
#include "client/src/chrome/view_menu.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/frame/registry.hpp"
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
namespace client::chrome {
struct ChromeState;
}

namespace client::menus {

namespace commands = ::client::frame::commands;

struct MenusState {
  // The row the user clicked in this frame's menus, queued by the next commands step.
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

// What the menus' step is bound to when it is installed: the application's command queue, and
// the score map, whose stored reading is taken again each frame and which carries out a click
// on the View menu's score-map entries. The View menu's own settings change the settings file,
// the chrome's state, the rails and the live metronome (the application's states, which live as
// long as it does; the settings come later, so they are asked for each time) and ask the board
// and the others for the rest.
struct Deps {
  commands::Commands* queue = nullptr;
  std::function<void()> read_stored_score_map;
  std::function<void(platform::shell::Frame&, const chrome::ScoreMapPick&)> carry_out_score_map;
  std::function<history::HistoryManager*()> history;
  chrome::ChromeState* chrome = nullptr;
  ui::RailState* rails = nullptr;
  audio::AudioState* audio = nullptr;
  // One secondary rail shown or hidden (showing one hides the others) and saved; a toast says
  // why when it could not be.
  std::function<void(std::size_t rail, bool shown)> set_secondary_toolbar;
  // The room-share window opened on its people.
  std::function<void()> share_room;
  // The board's page layout: one page or spreads, and the cover page of spreads (saved).
  std::function<void(bool spreads)> show_pages;
  std::function<void()> toggle_cover_page;
  // The transposition window opened afresh, over a refreshed reading.
  std::function<void()> reopen_transposition;
  // Peek All or Mask All over the document's masking tapes; true when a tape changed.
  std::function<bool(bool peek)> all_masks;
  // The annotation document changed in this frame.
  std::function<void(platform::shell::Frame&)> document_changed;
};

// The View menu's settings that the menus carry out themselves: the rails and toolbars shown, the
// stored toolbar places, the page layout, the masks, the score filters and the voice shown.
inline constexpr commands::Command kViewSettings[] = {
    commands::Command::ShowSinglePage,         commands::Command::ShowTwoPages,
    commands::Command::ToggleCoverPage,        commands::Command::ToggleSecondaryToolbar,
    commands::Command::ToggleNotationToolbar,  commands::Command::ToggleToolSettings,
    commands::Command::ToggleTipBar,           commands::Command::ToggleMetronomeBar,
    commands::Command::TogglePageControls,     commands::Command::ResetToolbarPositions,
    commands::Command::ToggleHighlightBar,     commands::Command::ReopenTransposition,
    commands::Command::PeekAllMasks,           commands::Command::MaskAll,
    commands::Command::ShowConnectedUsers,     commands::Command::SetScoreView,
    commands::Command::SetRecency,             commands::Command::ClickFingering,
    commands::Command::SoloVoice,
};
// Carries out one of them.
void carry_out_view_setting(const Deps& deps, platform::shell::Frame& f, const commands::Queued& q);

// The tip bar over the rail in view (the settings' tip ledger): whether it is open there, opening
// or closing it (the settings are saved by the caller), the deck for the tool in hand (new tips
// first), the rail's new tips, and whether the tip at the pill's index is new.
bool tip_bar_open_here(const history::HistoryConfig& config, const ui::RailState* rails);
void toggle_tip_bar_here(history::HistoryConfig& config, const ui::RailState* rails);
void close_tip_bar_here(history::HistoryConfig& config, const ui::RailState* rails);
std::vector<std::string> tip_deck_here(const history::HistoryConfig& config, const ui::RailState* rails,
                                       model::ToolType in_hand);
std::vector<std::string> new_tips_here(const history::HistoryConfig& config, const ui::RailState* rails);
bool current_tip_is_new(const history::HistoryConfig& config, const ui::RailState* rails, model::ToolType in_hand,
                        std::uint32_t index);

// Frame step: the View menu's choices queued for the next commands step, the score map's entry
// carried out; a clicked row of the other menus waits for the next commands step.
void step(MenusState& m, const Deps& deps, platform::shell::Frame& f);

// Fills the "menu choices" slot with the menus' step, and carries out the View menu's settings.
void install(MenusState& m, const Deps& deps, frame::Registry& slots);

}  // namespace client::menus
