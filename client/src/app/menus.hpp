#pragma once
// The menus as the application reads and answers them: what the View menu shows of the
// application, what its own settings (carried out by the menus module, menus/menus.hpp) are
// handed of the application, undo and redo, the tip bar over the rail in view, and the score
// map's entries.
#include <optional>
#include <vector>

#include "client/src/frame/frame_step.hpp"
#include "client/src/chrome/menus.hpp"
#include "client/src/chrome/view_menu.hpp"
#include "client/src/chrome/score_map_menu.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/menus/menus.hpp"

namespace platform::shell {
class Frame;
}

namespace client::chrome {
struct MenuPick;
struct MenuBarInput;
}  // namespace client::chrome

namespace client::app {

namespace menus {

// The toolbox strip's menus answered with this pick.
void take_pick(PdfViewerApp& app, const chrome::MenuPick& pick);
// Queues the command of one menu row.
void carry_out(PdfViewerApp& app, platform::shell::Frame& f, const chrome::MenuRow& row);
// What the menus' step reads of the application and queues into.
::client::menus::Deps deps(PdfViewerApp& app);
// What the View menu shows of the application: its ticks and gates.
chrome::ViewContext view_context(const PdfViewerApp& app, bool fullscreen);
// The View menu and its filter submenus of the menu bar, from the application and `bar.menu`.
void fill_view_menus(const PdfViewerApp& app, chrome::MenuBarInput& bar, bool fullscreen);
// Undo or redo from the rail, the Edit menu or the keys: with the Bar Fixer in hand it walks the
// fixer's edit history (the bar sounds again while its audition plays); otherwise it steps the
// document's history. True when the annotation document changed.
bool undo_or_walk(PdfViewerApp& app, bool undo);

// Whether the tip bar is open over the rail in view (the settings' tip ledger).
bool tip_bar_open_here(const PdfViewerApp& app);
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

}  // namespace menus
}  // namespace client::app
