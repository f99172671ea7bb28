// The rails' members of the application object: which rails and bars show, from the settings and
// back into them.
#include <random>

#include <fmt/format.h>

#include "client/src/app/app.hpp"
#include "client/src/history/history.hpp"
#include "client/src/app/rails.hpp"

namespace client::ui {

void read_toolbars(RailState& rails, const history::HistoryConfig& c) {
  rails.shown[0] = c.show_guitar_toolbar;
  rails.shown[1] = c.show_music_toolbar;
  rails.shown[2] = c.show_violin_toolbar;
  rails.violin_grouped = c.violin_toolbar_grouped;
  rails.shown[3] = c.show_piano_toolbar;
  rails.piano_grouped = c.piano_toolbar_grouped;
  rails.shown[4] = c.show_favorites_toolbar;
  rails.notation_toolbar_pos = c.notation_toolbar_pos;
  rails.notation_toolbar_shown = c.show_notation_toolbar;
}

void read_bars(RailState& rails, const history::HistoryConfig& c) {
  read_toolbars(rails, c);
  rails.tip_bar_shown = c.show_tip_bar;
  rails.tool_settings_shown = c.show_tool_settings;
  rails.bottom_bar_shown = c.show_bottom_bar;
  rails.cover_page = c.two_page_cover_page;
  rails.page_view_mode = c.page_view_mode;
}

bool show_secondary_rail(RailState& rails, std::size_t index, bool shown) {
  if (index >= rails.shown.size()) return false;
  rails.shown[index] = shown;
  if (shown) {
    for (std::size_t i = 0; i < rails.shown.size(); ++i)
      if (i != index) rails.shown[i] = false;
  }
  return true;
}

void write_secondary_rails(const RailState& rails, history::HistoryConfig& c) {
  c.show_guitar_toolbar = rails.shown[0];
  c.show_music_toolbar = rails.shown[1];
  c.show_violin_toolbar = rails.shown[2];
  c.show_piano_toolbar = rails.shown[3];
  c.show_favorites_toolbar = rails.shown[4];
}

void seed_rails(app::PdfViewerApp& app, app::AppServices&) {
  thread_local std::mt19937 rng{std::random_device{}()};
  app.rails->tip_index = std::uniform_int_distribution<std::uint32_t>(0, 7)(rng);
}

}  // namespace client::ui

namespace client::app {

void PdfViewerApp::restore_toolbars_from_config() { ui::read_toolbars(*rails, history->config); }

void PdfViewerApp::restore_rails_for_window() { ui::read_bars(*rails, history->config); }

base::Result<void> PdfViewerApp::set_secondary_toolbar(std::size_t index, bool shown) {
  if (!ui::show_secondary_rail(*rails, index, shown))
    return base::err(fmt::format("There is no tool rail number {}.", index));
  ui::write_secondary_rails(*rails, history->config);
  return history->try_save();
}

}  // namespace client::app
