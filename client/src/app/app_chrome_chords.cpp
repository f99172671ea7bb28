// The chrome's members of the application's frame that read the keyboard: the chords before the
// frame, and the notation toolbar's and the highlight bar's switches.
#include <optional>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/chrome/app_chrome_parts.hpp"
#include "client/src/chrome/shell_chords.hpp"
#include "client/src/history/history.hpp"
#include "client/src/widgets/menu_state.hpp"

namespace client::chrome {

void take_chords(app::PdfViewerApp& app, ImGuiContext* imgui, platform::shell::RawInput& input) {
  if (!app.chrome) return;
  ShellChords chords = chord_input_from(input, app.text_entry_active(imgui));
  // While a menu is open, Escape is the menu's: it closes the menu and is no chord.
  if (theme::bar_menu_open(imgui)) {
    for (std::size_t i = chords.input.presses.size(); i-- > 0;) {
      if (chords.input.presses[i].key != keys::Escape) continue;
      chords.input.presses.erase(chords.input.presses.begin() + static_cast<std::ptrdiff_t>(i));
      chords.event_index.erase(chords.event_index.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (chords.input.presses.empty()) return;
  // The chords whose operations are missing do nothing but are still consumed.
  const ChordContext ctx = app::menus::chord_context(app);
  std::vector<ChordAction> actions = frame_stage_chords(chords.input, ctx);
  ChromeState& s = *app.chrome;
  if (app.history) seed_notation_toolbar(s, app.history->config);
  const NotationKeys nk =
      notation_toolbar_keys(chords.input, {ctx.modal, s.timeline_open, s.notation.shown, s.notation.armed_now()});
  s.notation_keys.give_back = s.notation_keys.give_back || nk.give_back;
  if (nk.digit) s.notation_keys.digit = nk.digit;
  for (ChordAction a : board_stage_chords(chords.input, ctx)) actions.push_back(a);
  for (ChordAction a : side_chords(chords.input, ctx)) actions.push_back(a);
  // The board's shortcut step reads the same key events after this (page keys, page view, full
  // screen, zoom), so they stay in the list.
  for (ChordAction a : actions) app.chrome->pending_actions.push_back(a);
}

void seed_notation_toolbar(ChromeState& s, const history::HistoryConfig& config) {
  if (s.notation_seeded) return;
  s.notation.shown = config.show_notation_toolbar;
  s.notation.position = config.notation_toolbar_pos;
  s.notation_seeded = true;
}

std::optional<NotationSymbol> take_armed_notation(ChromeState& s) {
  if (!s.notation.armed_now() || s.current_tool != tools::ToolType::NotationStamp) return std::nullopt;
  const NotationSymbol mark = *s.notation.armed;
  CurrentTool tool = current_tool_name(s);
  disarm(s.notation, tool);
  set_current_tool(s, tool);
  return mark;
}

void toggle_highlight_bar(ChromeState& s) {
  s.highlight_bar = !s.highlight_bar;
  if (s.highlight_bar) return;
  s.count_in.reset();
  s.page_turn->stop_count_in();
  s.cued = false;
  s.following_started = false;
}

}  // namespace client::chrome
