#pragma once
// The notation toolbar's settings meeting the chrome: the options row's hint line, the recent
// marks, the toolbar's items and the notation tool's held mark. The application's members of
// these names (app/app.hpp) call them over its states.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/ui/chrome/notation_toolbar.hpp"
#include "client/src/history/history.hpp"

namespace client::app::notation_toolbar {

using shared::notation_stamp::NotationSymbol;

// The notation options row's hint: the toolbar's one-shot mark when one is armed, else the
// notation tool's held mark, else how the palette opens.
std::string notation_hint(const ui::chrome::NotationToolbarState& bar, std::optional<NotationSymbol> held);
// The stored recents, unknown names skipped; Staccato, Natural, Sharp, Flat when none remain.
std::vector<NotationSymbol> notation_recents(std::string_view stored);
// The picker's cells put a mark on the bar or take it off; a change is written to
// `notation_toolbar_items` and saved. Taking off the armed one-shot mark gives the kept tool back.
// True when the bar changed.
bool add_notation_item(history::HistoryManager& history, ui::chrome::NotationToolbarState& bar, NotationSymbol s);
bool remove_notation_item(history::HistoryManager& history, ui::chrome::NotationToolbarState& bar,
                          ui::chrome::CurrentTool& tool, NotationSymbol s);
// Holds a symbol, or releases the one held; nothing while editing is locked. True when the
// Mover's selection and the pending tool inputs are to be cleared.
bool pick_notation_tool_symbol(std::optional<NotationSymbol>& held, NotationSymbol s, bool read_only,
                               bool timeline_past);

}  // namespace client::app::notation_toolbar
