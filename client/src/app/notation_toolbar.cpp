// The notation toolbar's settings and the notation tool's held mark, and the application's
// members over them.
#include "client/src/app/notation_toolbar.hpp"

#include <fmt/format.h>

#include <variant>

#include "client/src/app/app.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/ui/toolbar/bars_options_state.hpp"
#include "client/src/ui/toolbar/tips.hpp"
#include "client/src/ui/toolbar/tool_buttons.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/ui/toolbar/basic_rows.hpp"
#include "shared/src/notation_palette/recent.hpp"

namespace client::app::notation_toolbar {

namespace {

std::string hint_name(NotationSymbol s) { return std::string(shared::notation_stamp::label(s)); }

}  // namespace

// The armed one-shot mark wins over the held one, so with both set the line tells what the next
// click stamps and that the earlier tool then returns.
std::string notation_hint(const ui::chrome::NotationToolbarState& bar, std::optional<NotationSymbol> held) {
  // `armed_now()` has to hold before `bar.armed` is dereferenced for the name.
  if (bar.armed_now())
    return fmt::format("\u2139 Click the score to stamp a {}; then your tool comes back. Esc gives it back now.",
                       hint_name(*bar.armed));
  if (held)
    return fmt::format(
        "\u2139 Click the score to stamp a {}, as often as you like. Esc or a second click on it goes back to the palette.",
        hint_name(*held));
  return "\u2139 Click the score to open the palette of notes, rests, accidentals, dynamics and marks; double-click a "
         "mark to change it";
}

std::vector<NotationSymbol> notation_recents(std::string_view stored) {
  auto list = shared::notation_palette::recent_from_string(stored);
  // The four defaults replace only an empty list: a single stored mark comes back alone and is not
  // padded to four.
  if (!list.empty()) return list;
  return {NotationSymbol::Staccato, NotationSymbol::Natural, NotationSymbol::Sharp, NotationSymbol::Flat};
}

bool add_notation_item(history::HistoryManager& history, ui::chrome::NotationToolbarState& bar, NotationSymbol s) {
  // A refused symbol returns before the settings are touched, so nothing is written to disk for
  // it.
  if (!bar.items.add(s)) return false;
  history.config.notation_toolbar_items = bar.items.encode();
  history.save();
  return true;
}

bool remove_notation_item(history::HistoryManager& history, ui::chrome::NotationToolbarState& bar,
                          ui::chrome::CurrentTool& tool, NotationSymbol s) {
  if (!bar.items.remove(s)) return false;
  // Only the removed symbol is disarmed; another armed mark stays armed. `tool` is passed by
  // reference so that the caller can take up the tool that `disarm` gives back.
  if (bar.armed_now() && bar.armed == s) ui::chrome::disarm(bar, tool);
  history.config.notation_toolbar_items = bar.items.encode();
  history.save();
  return true;
}

// With Sharp held, picking Sharp again releases it and returns false; picking Flat replaces it and
// returns true; picking Flat while locked leaves Sharp held and returns false.
bool pick_notation_tool_symbol(std::optional<NotationSymbol>& held, NotationSymbol s, bool read_only,
                               bool timeline_past) {
  // The release is tested before the locks, so a held mark can be put down even when a new one may
  // not be taken up. An empty `held` never equals a symbol and falls through.
  if (held == s) {
    held.reset();
    return false;
  }
  if (read_only || timeline_past) return false;
  held = s;
  return true;
}

}  // namespace client::app::notation_toolbar

namespace client::app {

namespace {

using shared::notation_stamp::NotationSymbol;

// The notation tool's held mark (none while nothing is held, or no board is up).
std::optional<NotationSymbol> held_symbol(const PdfViewerApp& app) {
  if (!app.board || !app.board->tools || !app.board->tools->instruments) return std::nullopt;
  const std::uint8_t held = app.board->tools->instruments->notation_armed;
  // A stored byte of `kSymbolCount` or more counts as nothing held, which keeps the cast below
  // within the range of symbols.
  if (held >= shared::notation_stamp::kSymbolCount) return std::nullopt;
  return static_cast<NotationSymbol>(held);
}

}  // namespace

std::string PdfViewerApp::notation_hint() const {
  if (!chrome) return {};
  return notation_toolbar::notation_hint(chrome->notation, held_symbol(*this));
}

std::vector<NotationSymbol> PdfViewerApp::notation_recents() const {
  return notation_toolbar::notation_recents(history ? history->config.notation_recent : std::string());
}

bool PdfViewerApp::add_notation_item(NotationSymbol symbol) {
  if (!history || !chrome) return false;
  // Seeded before the change, because the helper encodes the bar's whole item list over the stored
  // one.
  ui::chrome::seed_notation_toolbar(*chrome, history->config);
  return notation_toolbar::add_notation_item(*history, chrome->notation, symbol);
}

bool PdfViewerApp::remove_notation_item(NotationSymbol symbol) {
  if (!history || !chrome) return false;
  ui::chrome::ChromeState& s = *chrome;
  ui::chrome::seed_notation_toolbar(s, history->config);
  // A local copy, which the removal may overwrite with the remembered tool; it reaches the chrome
  // only through `set_current_tool` below.
  ui::chrome::CurrentTool tool = ui::chrome::current_tool_name(s);
  // Read before the removal, since disarming changes the state that this test looks at.
  const bool kept = s.notation.armed_now() && s.notation.armed == symbol;
  if (!notation_toolbar::remove_notation_item(*history, s.notation, tool, symbol)) return false;
  if (kept) {
    // The remembered tool is in hand again, and is the tool last used too: taking it up is no
    // change of tool.
    ui::chrome::set_current_tool(s, tool);
    if (bars && bars->options) ui::toolbar::restore_tool(bars->options->bar.tool_change, s.current_tool);
  }
  return true;
}

void PdfViewerApp::pick_notation_tool_symbol(NotationSymbol symbol) {
  if (!board || !board->tools || !board->tools->instruments) return;
  ::client::board::BoardTools& tools = *board->tools;
  std::optional<NotationSymbol> held = held_symbol(*this);
  // Read-only applies only in room mode with a room present; in other modes this lock is off.
  const bool read_only = std::holds_alternative<mode::Room>(mode) && room && sync::read_only(*room);
  // Nothing is held while the rehearsal timeline shows a past moment (releasing stays allowed).
  const bool locked = chrome && chrome->timeline_past;
  // `held` is a decoded copy that the call edits. Selection and palette are dropped only when a
  // new symbol was taken up, not on a release or a refusal.
  if (notation_toolbar::pick_notation_tool_symbol(held, symbol, read_only, locked))
    ::client::board::drop_selection_and_palette(tools);
  // Written back in every case: a refused pick stores the same symbol again, and a release stores
  // `kNoSymbol`.
  tools.instruments->notation_armed = held ? static_cast<std::uint8_t>(*held) : ui::toolbar::kNoSymbol;
}

}  // namespace client::app
