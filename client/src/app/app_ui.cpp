// The rails' members of the application object: which rails and bars show, from the settings and
// back into them.
#include <fmt/format.h>

#include <algorithm>

#include "client/src/app/app.hpp"
#include "client/src/app/favorites.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/tools/tool_type.hpp"
#include "client/src/ui/rails.hpp"
#include "shared/src/favorites/favorites.hpp"

namespace client::app {

namespace {

using tools::ToolType;

// Whether a violin or piano tool stays offered with these rails shown: its own rail shows it, or
// it is a favourite on the favourites' rail. The other tools stay in hand whatever rail shows.
bool still_offered(ToolType tool, const std::array<bool, 5>& shown, const std::vector<std::string>& favourites) {
  const bool violin = tool >= ToolType::BowStamp && tool <= ToolType::ViolinHarmonic;
  const bool piano = tool >= ToolType::PianoFingeringStamp && tool <= ToolType::PianoHarmonicVoicing;
  if (!violin && !piano) return true;
  if (violin ? shown[2] : shown[3]) return true;
  if (!shown[4]) return false;
  const std::vector<ToolType> favourite = tools::favorite_ids::tool_for_id(favourites);
  return std::find(favourite.begin(), favourite.end(), tool) != favourite.end();
}

}  // namespace

void PdfViewerApp::restore_toolbars_from_config() {
  ui::read_toolbars(*rails, history->config);
  *favorites = favorites::FavoritesState::from_config(history->config);
  if (chrome) ui::chrome::restore_notation_toolbar(*chrome, history->config);
}

base::Result<void> PdfViewerApp::set_secondary_toolbar(std::size_t index, bool shown) {
  if (!ui::show_secondary_rail(*rails, index, shown))
    return base::err(fmt::format("There is no tool rail number {}.", index));
  // A violin or piano tool whose rail went and that is no favourite shown is put down.
  if (chrome && !still_offered(chrome->current_tool, rails->shown, favorites->ids.ids))
    chrome->current_tool = ToolType::None;
  ui::write_secondary_rails(*rails, history->config);
  return history->try_save();
}

}  // namespace client::app
