#pragma once
// What the chrome's frame (app_chrome.cpp) calls of the drawing in client/src/app/chrome_rail.cpp,
// which sits with the application's files for the states it reads, and of the chrome's own frame
// files (app_chrome_*.cpp); only those files include it.
#include "client/src/app/chrome_state.hpp"
#include "client/src/chrome/gui.hpp"

namespace client::app {
class PdfViewerApp;
}
namespace platform::shell {
class Frame;
}

namespace client::chrome {

CurrentTool current_tool_name(const ChromeState& s);
void set_current_tool(ChromeState& s, const CurrentTool& tool);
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
