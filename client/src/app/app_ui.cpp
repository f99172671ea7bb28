// The rails' members of the application object: which rails and bars show, from the settings and
// back into them.
#include <fmt/format.h>

#include "client/src/app/app.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/rails.hpp"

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
