// The chrome's own switches over its state: the notation toolbar's seeding and its armed mark, the
// highlight bar, and the tool in hand by name.
#include "client/src/ui/chrome/chrome_state.hpp"

#include <optional>
#include <string>

#include "client/src/ui/chrome/rail.hpp"
#include "client/src/history/history_config.hpp"
#include "client/src/theme/style.hpp"

namespace client::ui::chrome {

namespace {
constexpr uint32_t kOpenFlyoutId = 0x666c796fu;  // "flyo"
}  // namespace

std::optional<std::size_t> open_flyout(ImGuiContext* gui) {
  return theme::temp_value<std::optional<std::size_t>>(gui, kOpenFlyoutId);
}

// Assigns through the reference temp_value returns; reader and writer must use the same id and
// type to meet the same entry.
void set_open_flyout(ImGuiContext* gui, std::optional<std::size_t> hub) {
  theme::temp_value<std::optional<std::size_t>>(gui, kOpenFlyoutId) = hub;
}

// The flag makes later calls do nothing, so changes made to the toolbar since the first call are
// not overwritten by the settings.
void seed_notation_toolbar(ChromeState& s, const history::HistoryConfig& config) {
  if (s.notation_seeded) return;
  s.notation.items = NotationToolbarItems::decode(config.notation_toolbar_items);
  s.notation.shown = config.show_notation_toolbar;
  s.notation.position = config.notation_toolbar_pos;
  s.notation.picker_open = false;
  s.notation_seeded = true;
}

// Clearing the flag lets the seeding run again, which replaces the live items, shown flag and
// place and closes the picker.
void restore_notation_toolbar(ChromeState& s, const history::HistoryConfig& config) {
  s.notation_seeded = false;
  seed_notation_toolbar(s, config);
}

CurrentTool current_tool_name(const ChromeState& s) {
  if (s.current_tool == tools::ToolType::None) return std::nullopt;
  return std::string(tools::tool_name(s.current_tool));
}

void set_current_tool(ChromeState& s, const CurrentTool& tool) {
  s.current_tool = tool ? tool_of_name(*tool) : tools::ToolType::None;
}

// The mark is copied out before disarm changes the toolbar's state. disarm works on a tool's name,
// so the tool goes out as a name and comes back through set_current_tool. With another tool in
// hand nothing is taken and the mark stays armed.
std::optional<NotationSymbol> take_armed_notation(ChromeState& s) {
  if (!s.notation.armed_now() || s.current_tool != tools::ToolType::NotationStamp) return std::nullopt;
  const NotationSymbol mark = *s.notation.armed;
  CurrentTool tool = current_tool_name(s);
  disarm(s.notation, tool);
  set_current_tool(s, tool);
  return mark;
}

// Turning the bar on only flips the switch. Turning it off also clears cued and following_started,
// so the next time starts without a cue. page_turn must not be null here; it starts as an
// UnavailablePageTurn.
void toggle_highlight_bar(ChromeState& s, model::AcousticTurnPrefs& prefs) {
  prefs.highlight_bar = !prefs.highlight_bar;
  if (prefs.highlight_bar) return;
  s.count_in.reset();
  s.page_turn->stop_count_in();
  s.cued = false;
  s.following_started = false;
}

}  // namespace client::ui::chrome
