// The chrome's members of the application's frame that read the keyboard: the notation toolbar's
// and the highlight bar's switches.
#include <optional>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/app/app_chrome_parts.hpp"
#include "client/src/chrome/shell_chords.hpp"
#include "client/src/history/history.hpp"
#include "client/src/widgets/menu_state.hpp"

namespace client::chrome {

// Copies the saved visibility and position once. Later calls return at the flag, so a toolbar
// changed during the session is not reset from the config.
void seed_notation_toolbar(ChromeState& s, const history::HistoryConfig& config) {
  if (s.notation_seeded) return;
  s.notation.shown = config.show_notation_toolbar;
  s.notation.position = config.notation_toolbar_pos;
  s.notation_seeded = true;
}

std::optional<NotationSymbol> take_armed_notation(ChromeState& s) {
  if (!s.notation.armed_now() || s.current_tool != tools::ToolType::NotationStamp) return std::nullopt;
  // The mark is copied out before disarm() works on the notation state that holds it.
  const NotationSymbol mark = *s.notation.armed;
  // disarm() works on this local tool, which set_current_tool() then puts back into the chrome
  // state.
  CurrentTool tool = current_tool_name(s);
  disarm(s.notation, tool);
  set_current_tool(s, tool);
  return mark;
}

void toggle_highlight_bar(ChromeState& s) {
  s.highlight_bar = !s.highlight_bar;
  // Switching the bar on needs nothing more; switching it off also ends a running count-in and
  // clears the cue and following flags.
  if (s.highlight_bar) return;
  s.count_in.reset();
  s.page_turn->stop_count_in();
  s.cued = false;
  s.following_started = false;
}

}  // namespace client::chrome
