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
// on the View menu's score-map entries.
struct Deps {
  commands::Commands* queue = nullptr;
  std::function<void()> read_stored_score_map;
  std::function<void(platform::shell::Frame&, const chrome::ScoreMapPick&)> carry_out_score_map;
};

// Frame step: the View menu's choices queued for the next commands step, the score map's entry
// carried out; a clicked row of the other menus waits for the next commands step.
void step(MenusState& m, const Deps& deps, platform::shell::Frame& f);

// Fills the "menu choices" slot with the menus' step.
void install(MenusState& m, const Deps& deps, frame::Registry& slots);

}  // namespace client::menus
