#pragma once
// The menus' choices: a row that asks for a command (open, save, undo, a tool, the pages, rooms
// and presenting, the View menu's zoom, rails, toolbars, page layout and filters) queues it for
// the frame's commands step, which carries the View menu's own settings out here; the score map's
// entries are carried out by the menus themselves.
#include <optional>
#include <vector>

#include "client/src/frame/frame_step.hpp"
#include "client/src/chrome/menus.hpp"
#include "client/src/chrome/view_menu.hpp"
#include "client/src/chrome/score_map_menu.hpp"
#include "client/src/frame/commands.hpp"

namespace platform::shell {
class Frame;
}

namespace client::chrome {
struct MenuPick;
struct MenuBarInput;
}  // namespace client::chrome

namespace client::app {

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

namespace menus {

// The toolbox strip's menus answered with this pick.
void take_pick(PdfViewerApp& app, const chrome::MenuPick& pick);
// Queues the command of one menu row.
void carry_out(PdfViewerApp& app, platform::shell::Frame& f, const chrome::MenuRow& row);
// What the View menu shows of the application: its ticks and gates.
chrome::ViewContext view_context(const PdfViewerApp& app, bool fullscreen);
// The View menu and its filter submenus of the menu bar, from the application and `bar.menu`.
void fill_view_menus(const PdfViewerApp& app, chrome::MenuBarInput& bar, bool fullscreen);
// Queues the command of one row of the View menu.
void carry_out_view(PdfViewerApp& app, platform::shell::Frame& f, const chrome::ViewRow& row);
// Carries out one of the View menu's own settings: the rails and toolbars shown, the stored
// toolbar places, the page layout, the masks, the score filters and the voice shown.
void carry_out_view_setting(PdfViewerApp& app, platform::shell::Frame& f, const commands::Queued& q);
// Undo or redo from the rail, the Edit menu or the keys: with the Bar Fixer in hand it walks the
// fixer's edit history (the bar sounds again while its audition plays); otherwise it steps the
// document's history. True when the annotation document changed.
bool undo_or_walk(PdfViewerApp& app, bool undo);

// Whether the tip bar is open over the rail in view (the settings' tip ledger), and opening or
// closing it there, saved at once.
bool tip_bar_open_here(const PdfViewerApp& app);
void toggle_tip_bar_here(PdfViewerApp& app);
// What the tip pill shows there: the deck for the tool in hand (new tips first), the rail's new
// tips, whether the tip at the pill's index is new, and closing the bar there (saved at once).
std::vector<std::string> tip_deck_here(const PdfViewerApp& app);
std::vector<std::string> new_tips_here(const PdfViewerApp& app);
bool current_tip_is_new(const PdfViewerApp& app, std::uint32_t index);
void close_tip_bar_here(PdfViewerApp& app);

// The page view between one page and spreads (the bottom bar's key, the View menu); saved when
// the user's own mode changed.
bool toggle_page_view(PdfViewerApp& app);

// Reads the score map kept with the document again when its text changed: the parts the menus
// offer. Without a score-map engine the application's map state is kept from the same reading,
// so choosing parts works on a stored map.
void read_stored_score_map(PdfViewerApp& app);
// Carries out a click on the View menu's score-map entries.
void carry_out_score_map(PdfViewerApp& app, platform::shell::Frame& f, const chrome::ScoreMapPick& pick);

// Frame step: the clicked menu row.
void menu_choices(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

}  // namespace menus
}  // namespace client::app
