#pragma once
// The top strip in the toolkit: the menu bar on the left, the right-hand cluster of keys laid
// from the right edge leftwards, and the title in the gap between them. It keeps nothing between
// frames beyond the toolkit's own memory; what the user did comes back as a report for
// `apply_strip_report`.
#include <functional>

#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/toolbar/toolbox.hpp"
#include "client/src/theme/controls.hpp"

namespace client::ui::toolbar {

struct ToolboxFrame {
  StripReport strip;
  chrome::MenuPick menu;
  bool repaint = false;  // the playback pop-up asks for a frame every frame it is open
};

// What the strip shows this frame besides the application's fields.
struct StripInput {
  // The application's fields; the playback menu opens and closes in them.
  StripState* state = nullptr;
  // Where the playback menu's choices go (every call unavailable when none).
  const ToolboxCalls* calls = nullptr;
  bool hands_free_paused = false;
  ListenerHub::Snapshot hub;
  chrome::MenuBarInput menus;
  // Who draws the menus' bodies (the chrome's own when none).
  const chrome::MenuBodies* bodies = nullptr;
};

// The strip inside `area` (the panel's inner rectangle).
ToolboxFrame show_toolbox_content(ImGuiContext* gui, const StripInput& in, chrome::Rect area,
                                  chrome::AppTheme theme);

// The playback options of the strip, laid with `space` points left in it: the menu key, placed
// by `place_key` with its size and offered only with more than 60 points left and a playable
// reading or hidden bars playing (the menu closes otherwise); while open, the pop-up below the key
// ending at its right edge; and the pop-up's choices applied through `calls`: the doubtful bars
// setting, the tempo, the jump to the beginning (which keeps the menu open). A click outside both
// the pop-up and the key closes it.
struct PlayMenuFrame {
  bool offered = false;  // the key was laid
  bool repaint = false;  // the pop-up showed this frame
};
PlayMenuFrame score_play_menu(ImGuiContext* gui, StripState& s, const ToolboxCalls& calls, float space,
                              const std::function<void(chrome::Vec2)>& place_key, chrome::AppTheme theme);
// The pop-up's tempo keys at the tempo `base_bpm`: "−" ("score_tempo_down", enabled above 30) and
// "+" ("score_tempo_up", enabled below 240), 20-point keys with the sign as their glyph face and
// "Slower" or "Faster" as their title.
struct TempoKeys {
  chrome::Key down, up;
};
TempoKeys tempo_keys(uint16_t base_bpm);
// The pop-up's jump row over the full width of `area`, 26 points high, recorded as
// "score_jump_start", in the colours of the context's theme; a click is the jump.
theme::Response jump_start_row(ImGuiContext* gui, chrome::Rect area);

// A small pill-shaped text badge of the strip. Clickable, its text is drawn brighter and, under the
// pointer, its outline takes the accent and the pointer the hand; otherwise it senses no clicks.
theme::Response strip_badge(std::string_view text, bool clickable, chrome::AppTheme theme);
// Its size: the text's width plus 18 points by 20 points.
chrome::Vec2 strip_badge_size(std::string_view text);

}  // namespace client::ui::toolbar
