#pragma once
// The menu over a mark as the application composes it: what it reads of the board and asks of it.
#include "client/src/markup_menu/markup_menu.hpp"

namespace client::app {
class PdfViewerApp;
}

namespace client::app::markup_menu_calls {

::client::markup_menu::Deps deps(PdfViewerApp& app);

}  // namespace client::app::markup_menu_calls
