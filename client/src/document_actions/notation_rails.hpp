#pragma once
// Settings meeting the chrome: the notation toolbar's hint line, recents, items and held symbol;
// the instrument profile and the rail it leads with; and the pill that tells a room participant
// whether the room's markups are still arriving.
#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "client/src/chrome/notation_toolbar.hpp"
#include "client/src/history/history.hpp"
#include "client/src/tools/tool_type.hpp"
#include "shared/src/instrument_profile/profile.hpp"

namespace client::document_actions {

using shared::notation_stamp::NotationSymbol;

// The notation options row's hint: the toolbar's one-shot mark when one is armed, else the
// notation tool's held mark, else how the palette opens.
std::string notation_hint(const chrome::NotationToolbarState& bar, std::optional<NotationSymbol> held);
// The stored recents, unknown names skipped; Staccato, Natural, Sharp, Flat when none remain.
std::vector<NotationSymbol> notation_recents(std::string_view stored);
// The picker's cells put a mark on the bar or take it off; a change is written to
// `notation_toolbar_items` and saved. Taking off the armed one-shot mark gives the kept tool back.
// True when the bar changed.
bool add_notation_item(history::HistoryManager& history, NotationSymbol s);
bool remove_notation_item(history::HistoryManager& history, chrome::NotationToolbarState& bar,
                          chrome::CurrentTool& tool, NotationSymbol s);
// Holds a symbol, or releases the one held; nothing while editing is locked. True when the
// Mover's selection and the pending tool inputs are to be cleared.
bool pick_notation_tool_symbol(std::optional<NotationSymbol>& held, NotationSymbol s, bool read_only,
                               bool timeline_past);

struct RailSwitches {
  bool guitar = false, music = false, violin = false, piano = false, favorites = false;
  bool operator==(const RailSwitches&) const = default;
};
// The profile's leading rail opened (the others and the favourites closed); a current tool of a
// family that rail does not show is put down. True when the profile leads with a rail (piano,
// guitar or violin): the switches are then the settings' too.
bool set_instrument_profile(RailSwitches& rails, tools::ToolType& current,
                            const shared::instrument_profile::InstrumentProfile& profile);
bool rail_leads_with_instrument(const RailSwitches& rails, const shared::instrument_profile::InstrumentProfile& profile,
                                bool full_screen, bool rail_has_hubs);

struct LoadingPill {
  std::string text;
  std::uint32_t rgb = 0;
  float opacity = 1;
  bool spinner = false;
};
// In a room only: downloading, then "up to date" for 1.5 s fading out by 1.8 s (the finish time
// is forgotten after that).
std::optional<LoadingPill> markup_loading_pill(bool in_room, bool downloading, std::optional<double>& finished_at,
                                               double now_s);

}  // namespace client::document_actions
