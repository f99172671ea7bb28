#pragma once
// Rails and toolbars as the window shows them; the five secondary rails are numbered 0 guitar,
// 1 music, 2 violin, 3 piano, 4 favourites.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "shared/src/page_view/page_view_mode.hpp"

namespace client::history {
struct HistoryConfig;
}

namespace client::ui {

struct RailState {
  std::array<bool, 5> shown{};
  bool violin_grouped = false;
  bool piano_grouped = false;
  bool tip_bar_shown = true;
  bool tool_settings_shown = true;
  bool bottom_bar_shown = true;
  bool cover_page = false;
  shared::page_view::PageViewMode page_view_mode = shared::page_view::PageViewMode::Single;
};

// The rails and bars as the settings hold them: the toolbars, and the bars of the view the window
// restores at start (tool settings, bottom bar, cover page, page view mode).
void read_toolbars(RailState& rails, const history::HistoryConfig& config);
void read_view_bars(RailState& rails, const history::HistoryConfig& config);
// Shows or hides one secondary rail; showing one hides the others. false when there is no such
// rail.
bool show_secondary_rail(RailState& rails, std::size_t index, bool shown);
// Which secondary rails show, into the settings.
void write_secondary_rails(const RailState& rails, history::HistoryConfig& config);

}  // namespace client::ui
