/*
 * Answers the tip bar's questions for whichever rail is in view by copying the settings into a
 * `TipSettings`, running the document actions' tip rules on the copy and writing back what may
 * change. The rail is worked out afresh from the rails' live state at each call, so the same
 * settings can give different answers as rails open and close. Changes reach the settings only
 * when the result is copied back. Migration is a separate path that runs once and saves.
 */
#include "client/src/app/tip_ledger.hpp"

#include <string_view>
#include <utility>

#include "client/src/document_actions/tips.hpp"
#include "client/src/ui/chrome/rail.hpp"

namespace client::app::tip_ledger {

namespace da = document_actions;

namespace {

// The rail in view, by the name the tip ledger keeps it under: the favourites rail when it is
// shown, else the first instrument hub open (guitar, music, violin, piano), else the main rail.
std::string_view rail_in_view(const ui::RailState* rails) {
  // Slots 0 to 3 are the hubs and 4 the favourites, which is tested first and so wins over an open
  // hub. With 1 and 3 both shown, the loop sets 1 and stops before looking at 2. No rails, or none
  // shown, leaves `rail` unset, which names the main rail.
  constexpr uint8_t kFavorites = 4;
  ui::chrome::SecondaryRail rail;
  if (rails && rails->shown[kFavorites]) {
    rail = kFavorites;
  } else if (rails) {
    for (uint8_t i = 0; i < kFavorites && !rail; ++i)
      if (rails->shown[i]) rail = i;
  }
  return ui::chrome::rail_name(rail);
}

// A working copy: changing it leaves the settings alone until a caller moves fields back.
da::TipSettings tip_settings(const history::HistoryConfig& config) {
  da::TipSettings s;
  s.ledger = config.tip_ledger;
  s.show_tip_bar = config.show_tip_bar;
  s.migrated = config.tip_ledger_migrated;
  return s;
}

// Copies the text, so the results do not depend on the storage the views point into.
std::vector<std::string> owned(const std::vector<std::string_view>& tips) { return {tips.begin(), tips.end()}; }

}  // namespace

bool tip_bar_open_here(const history::HistoryConfig& config, const ui::RailState* rails) {
  da::TipSettings s = tip_settings(config);
  if (rails) s.show_tip_bar = rails->tip_bar_shown;
  return da::tip_bar_open_here(s, rail_in_view(rails), config.favorite_tools);
}

// The ledger is written back each time, but the switch only when it ends up on. A switch that is
// off in the copy is not stored, so the global setting is not turned off from here.
void toggle_tip_bar_here(history::HistoryConfig& config, ui::RailState* rails) {
  da::TipSettings s = tip_settings(config);
  if (rails) s.show_tip_bar = rails->tip_bar_shown;
  da::toggle_tip_bar_here(s, rail_in_view(rails), config.favorite_tools);
  config.tip_ledger = std::move(s.ledger);
  // Switched on, it is on in the settings and in the live switch alike.
  if (s.show_tip_bar) {
    config.show_tip_bar = true;
    if (rails) rails->tip_bar_shown = true;
  }
}

// Takes back only the ledger; the setting and the rails' live switch both stay as they were.
void close_tip_bar_here(history::HistoryConfig& config, const ui::RailState* rails) {
  da::TipSettings s = tip_settings(config);
  da::close_tip_bar_here(s, rail_in_view(rails), config.favorite_tools);
  config.tip_ledger = std::move(s.ledger);
}

std::vector<std::string> tip_deck_here(const history::HistoryConfig& config, const ui::RailState* rails,
                                       tools::ToolType in_hand) {
  return owned(da::tip_deck(tip_settings(config), rail_in_view(rails), in_hand, config.favorite_tools));
}

std::vector<std::string> active_bar_tips(const history::HistoryConfig& config, const ui::RailState* rails) {
  return owned(da::set_tips(rail_in_view(rails), config.favorite_tools));
}

std::vector<std::string> new_tips_here(const history::HistoryConfig& config, const ui::RailState* rails,
                                       const std::vector<std::string>& tips) {
  // These views point into `tips`, which the caller keeps alive for the length of the call; the
  // result is copied before it returns.
  const std::vector<std::string_view> views(tips.begin(), tips.end());
  return owned(config.tip_ledger.new_tips(rail_in_view(rails), views));
}

bool current_tip_is_new(const history::HistoryConfig& config, const ui::RailState* rails, tools::ToolType in_hand,
                        std::uint32_t index) {
  return da::current_tip_is_new(tip_settings(config), rail_in_view(rails), in_hand, config.favorite_tools, index);
}

// The migrated flag makes later calls return at once. Only the ledger is moved out of the copy, so
// the two flags can still be read after it. Saving comes last, so the file gets the ledger, the
// switch and the flag together; saved earlier, it would lack the flag and the migration would run
// again on the next load.
void migrate_tip_ledger(history::HistoryManager& history, ui::RailState* rails) {
  history::HistoryConfig& config = history.config;
  if (config.tip_ledger_migrated) return;
  da::TipSettings s = tip_settings(config);
  da::migrate_tip_ledger(s, config.favorite_tools);
  config.tip_ledger = std::move(s.ledger);
  config.show_tip_bar = s.show_tip_bar;
  config.tip_ledger_migrated = s.migrated;
  if (rails) rails->tip_bar_shown = config.show_tip_bar;
  history.save();
}

}  // namespace client::app::tip_ledger
