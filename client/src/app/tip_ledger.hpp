#pragma once
// The tip bar over the rail in view, kept in the settings' tip ledger: whether it is open there,
// opening or closing it, the deck the tip pill cycles for the tool in hand (new tips first), the
// rail's tips and which of them are new, and the one-time seeding of a settings file from before
// the ledger. The callers save the settings, except `migrate`, which saves them itself.
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/history/history.hpp"
#include "client/src/tools/tool_type.hpp"
#include "client/src/ui/rails.hpp"

namespace client::app::tip_ledger {

// The tip-bar switch is the rails' live copy of the setting when there are rails.
bool tip_bar_open_here(const history::HistoryConfig& config, const ui::RailState* rails);
void toggle_tip_bar_here(history::HistoryConfig& config, ui::RailState* rails);
void close_tip_bar_here(history::HistoryConfig& config, const ui::RailState* rails);
std::vector<std::string> tip_deck_here(const history::HistoryConfig& config, const ui::RailState* rails,
                                       tools::ToolType in_hand);
// The tips of the rail in view: the banks of its tools (the favourite tools for the favourites rail).
std::vector<std::string> active_bar_tips(const history::HistoryConfig& config, const ui::RailState* rails);
// The tips of those (`active_bar_tips`) the rail in view has not seen.
std::vector<std::string> new_tips_here(const history::HistoryConfig& config, const ui::RailState* rails,
                                       const std::vector<std::string>& tips);
bool current_tip_is_new(const history::HistoryConfig& config, const ui::RailState* rails, tools::ToolType in_hand,
                        std::uint32_t index);
// A settings file from before the tip ledger: every rail's tips seen and the tip bar switched on
// again, saved at once.
void migrate_tip_ledger(history::HistoryManager& history, ui::RailState* rails);

}  // namespace client::app::tip_ledger
