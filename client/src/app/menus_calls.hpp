#pragma once
// What the menus (client/src/menus/menus.hpp) are handed of the application.
#include "client/src/frame/frame_step.hpp"
#include "client/src/menus/menus.hpp"

namespace client::app::menus_calls {

::client::menus::Deps deps(PdfViewerApp& app);

}  // namespace client::app::menus_calls
