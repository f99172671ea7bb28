#pragma once
// The top strip in the toolkit: the menu bar on the left, the right-hand cluster of keys laid
// from the right edge leftwards, and the title in the gap between them. It keeps nothing between
// frames beyond the toolkit's own memory; what the user did comes back as a report for
// `apply_strip_report`.
#include "client/src/chrome/gui.hpp"
#include "client/src/toolbox/toolbox.hpp"
#include "client/src/theme/controls.hpp"

namespace client::toolbox {

struct ToolboxFrame {
  StripReport strip;
  chrome::MenuPick menu;
  bool repaint = false;  // the playback pop-up asks for a frame every frame it is open
};

// What the strip shows this frame besides the application's fields.
struct StripInput {
  const StripState* state = nullptr;
  bool hands_free_paused = false;
  ListenerHub::Snapshot hub;
  chrome::MenuBarInput menus;
  // Who draws the menus' bodies (the chrome's own when none).
  const chrome::MenuBodies* bodies = nullptr;
};

// The strip inside `area` (the panel's inner rectangle).
ToolboxFrame show_toolbox_content(ImGuiContext* gui, const StripInput& in, chrome::Rect area,
                                  chrome::AppTheme theme);

// The playback pop-up with its top-left corner at `at`: whether the doubtful bars play, the tempo
// in steps of 5 and the jump back to the first bar.
PlayMenuResult show_score_play_menu(ImGuiContext* gui, chrome::Vec2 at, chrome::AppTheme theme,
                                    bool doubtful_bars, uint16_t base_bpm);
// The popup's full-width jump row, recorded as "score_jump_start"; a click is the jump.
theme::Response jump_start_row(ImGuiContext* gui, chrome::AppTheme theme);

// A small pill-shaped text badge of the strip; it takes clicks only when clickable.
theme::Response strip_badge(std::string_view text, bool clickable, chrome::AppTheme theme);
// Its size: the text's width plus 18 points by 20 points.
chrome::Vec2 strip_badge_size(std::string_view text);

}  // namespace client::toolbox
