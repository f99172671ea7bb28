#pragma once
// The tip pill's ledger: which tips belong to the rail shown, which the user has not seen yet,
// whether the tip bar is open there, and the deck the pill cycles through.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/history/tip_ledger.hpp"
#include "client/src/tools/tool_type.hpp"

namespace client::document_actions {

using history::TipLedger;

// The rails in their fixed order: "main", "music", "violin", "guitar", "piano", "favorites".
std::span<const std::string_view> tip_rails();

// The 66 tips, numbered from 1. A tip is seen by its text without the bulb and the space before
// its words (`tip_text` of the tip).
std::string_view tip_text(int number);
// The tip as shown: every leading character that is not ASCII, or is white space, removed; the
// words the ledger keeps it seen by (history::tip_key).
inline std::string tip_text(std::string_view tip) { return history::tip_key(tip); }
// A tool's bank of tips.
std::vector<std::string_view> tool_bank(tools::ToolType tool);
// The tools of a rail (the favourites rail from the favourite ids, unknown ids skipped).
std::vector<tools::ToolType> set_tools(std::string_view rail, std::span<const std::string> favorites);
// The banks of the tools joined, each tip at its first appearance.
std::vector<std::string_view> union_of_banks(std::span<const tools::ToolType> tools);
std::vector<std::string_view> set_tips(std::string_view rail, std::span<const std::string> favorites);

// The settings the tip bar keeps, as the commands see them.
struct TipSettings {
  TipLedger ledger;
  bool show_tip_bar = true;
  bool migrated = true;
  std::uint64_t saves = 0;
};

// The deck: the new tips of the rail first, then the current tool's bank without them.
std::vector<std::string_view> tip_deck(const TipSettings& s, std::string_view rail, tools::ToolType current,
                                       std::span<const std::string> favorites);
bool current_tip_is_new(const TipSettings& s, std::string_view rail, tools::ToolType current,
                        std::span<const std::string> favorites, std::uint64_t pill_index);
bool tip_bar_open_here(const TipSettings& s, std::string_view rail, std::span<const std::string> favorites);
void close_tip_bar_here(TipSettings& s, std::string_view rail, std::span<const std::string> favorites);
void toggle_tip_bar_here(TipSettings& s, std::string_view rail, std::span<const std::string> favorites);
// Once per settings file: a tip bar switched off before the ledger existed marks every tip seen
// and is switched on.
void migrate_tip_ledger(TipSettings& s, std::span<const std::string> favorites);

}  // namespace client::document_actions
