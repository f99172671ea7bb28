// Which rails and bars show, read from the settings and written back into them.
#include "client/src/ui/rails.hpp"

#include "client/src/history/history_config.hpp"

namespace client::ui {

// The five shown flags are copied as stored, so several rails can be on after this; only
// show_secondary_rail keeps them down to one.
void read_toolbars(RailState& rails, const history::HistoryConfig& c) {
  rails.shown[0] = c.show_guitar_toolbar;
  rails.shown[1] = c.show_music_toolbar;
  rails.shown[2] = c.show_violin_toolbar;
  rails.violin_grouped = c.violin_toolbar_grouped;
  rails.shown[3] = c.show_piano_toolbar;
  rails.piano_grouped = c.piano_toolbar_grouped;
  rails.shown[4] = c.show_favorites_toolbar;
}

void read_view_bars(RailState& rails, const history::HistoryConfig& c) {
  rails.tool_settings_shown = c.show_tool_settings;
  rails.bottom_bar_shown = c.show_bottom_bar;
  rails.cover_page = c.two_page_cover_page;
  rails.page_view_mode = c.page_view_mode;
}

// Hiding clears just the one flag, while showing rail 3 also clears 0, 1, 2 and 4. An index of 5
// or more returns before anything is written.
bool show_secondary_rail(RailState& rails, std::size_t index, bool shown) {
  if (index >= rails.shown.size()) return false;
  rails.shown[index] = shown;
  if (shown) {
    for (std::size_t i = 0; i < rails.shown.size(); ++i)
      if (i != index) rails.shown[i] = false;
  }
  return true;
}

// Only the five shown flags go back; the violin and piano grouping that read_toolbars also reads
// is left untouched in the settings.
void write_secondary_rails(const RailState& rails, history::HistoryConfig& c) {
  c.show_guitar_toolbar = rails.shown[0];
  c.show_music_toolbar = rails.shown[1];
  c.show_violin_toolbar = rails.shown[2];
  c.show_piano_toolbar = rails.shown[3];
  c.show_favorites_toolbar = rails.shown[4];
}

}  // namespace client::ui
