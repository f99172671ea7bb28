#pragma once
// What the toolkit knows of its windows beyond its public header, asked of its internal header
// here alone.

struct ImGuiWindow;

namespace client::theme {

// The window of this name was drawn in the current frame.
bool window_drawn_this_frame(const char* name);

// The toolkit keeps one order of windows, for drawing and for the pointer alike. The program lays
// it in three layers, from the bottom: the board and its chrome (windows a click never lifts: the
// board, the toolbox strip, the start page, the islands); the dimming shields of modal dialogs;
// the floating windows (dialogs, cards, inspectors, the search window, popups, menus, tooltips).

// The window is one of the shields.
bool is_shield(const ImGuiWindow& w);
// The window lies in the floating layer and counts in this frame: shown in the last frame or
// begun in this one, not a child, not lifted by nothing, not a shield.
bool in_floating_layer(const ImGuiWindow& w);
// The window lies in the shield layer or the floating one and counts in this frame.
bool above_the_chrome(const ImGuiWindow& w);
// Called just inside a shield's window: marks it a shield and lays it on top of the shields,
// beneath every floating window, above the board and its chrome.
void lay_current_window_as_shield();
// Called just inside a full-screen blocking area that is not a shield: it counts among the floating
// windows, laid on top of them in the frame it appears and kept there (a click does not lift it),
// so that the windows shown over it later lie above it.
void lay_current_window_in_windows_order();

}  // namespace client::theme
