#pragma once
// The chrome's frame over the application (app_chrome.cpp), the drawing it calls in
// client/src/app/chrome_rail.cpp and the chrome's other frame files (app_chrome_*.cpp), which sit
// with the application's files for the states they read.
#include <string>
#include <vector>

#include "client/src/chrome/chrome_state.hpp"
#include "client/src/chrome/gui.hpp"

namespace client::app {
class PdfViewerApp;
struct AppServices;
}
namespace platform::shell {
class Frame;
}

namespace client::chrome {

// Frame step: empties the registries, computes the scroll dim, carries out the notation toolbar's
// keys, draws the tool rail and its flyout while a document is open (the rail's dragged place is
// kept in the settings), and the pending toast.
void frame(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices& services);
// The open score's reading as the listening page turner takes it.
StandReading stand_reading(const app::PdfViewerApp& app);
// The room's window opens: a signed-in user's hosted workshops and the room's invitations are
// asked for again (app/chrome_room_lists.cpp, the chrome's one file that reaches into the account).
void refresh_room_share_lists(app::PdfViewerApp& app, const std::string& room_code);
// The room's list of participants arrived (the whole list, at input time `now`): when it changed
// who is there, the participant toast says so and the room key pulses. True when it did.
bool room_participants(app::PdfViewerApp& app, const std::vector<std::string>& names, double now);
// The toolbar's keys of this frame: Escape gives the kept tool back, a digit arms a mark (not in
// full screen, where the toolbar is not drawn).
void apply_notation_keys(app::PdfViewerApp& app, ChromeState& s, platform::shell::Frame& f);
// The window below the toolbox strip (all of it in full screen, where the strip is hidden).
Rect board_area(platform::shell::Frame& f);
// The Part pill while the document holds a part map and has pages: choosing parts from it shows
// their bands alone on the board.
void draw_part_pill(app::PdfViewerApp& app, ChromeState& s, platform::shell::Frame& f);
void draw_rail(app::PdfViewerApp& app, ChromeState& s, platform::shell::Frame& f);
// The page turners' overlays: the hands-free flash and, in full-screen reading, its compact
// toggle; the acoustic page turn's status pill; the count-in's badge while it runs. The camera's
// and the listener's states are the ones the toolbox strip reads.
void draw_page_turn_overlays(app::PdfViewerApp& app, ChromeState& s, platform::shell::Frame& f);
// The participant toast beside the room pill (the bottom right of the board before it is drawn).
void draw_participant_toast(app::PdfViewerApp& app, ChromeState& s, platform::shell::Frame& f);
// Opens or closes the timeline when the menu or the bar asks, draws its bar and, while a past
// moment is shown, its banner; the tool is put away and editing is locked meanwhile.
void run_timeline(app::PdfViewerApp& app, ChromeState& s, platform::shell::Frame& f);
// In a room: the banner that says its connection is down, until it is back.
void draw_disconnected_banner(app::PdfViewerApp& app, ChromeState& s, platform::shell::Frame& f);
// In a room: while its markups are still arriving, and for a moment once they are in, a pill
// at the top centre says so.
void draw_markup_loading_pill(app::PdfViewerApp& app, ChromeState& s, platform::shell::Frame& f);

}  // namespace client::chrome
