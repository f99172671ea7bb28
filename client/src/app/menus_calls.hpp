#pragma once
// What the menus (client/src/ui/menu/menus.hpp) are handed of the application.
#include "client/src/frame/frame_step.hpp"
#include "client/src/ui/menu/menus.hpp"

namespace client::app::menus_calls {

::client::ui::menu::Deps deps(PdfViewerApp& app);

}  // namespace client::app::menus_calls
