#pragma once
// The bars as the application composes them: what the toolbox strip, the options bar and the
// bottom bar read of the application and ask of it, bound to it.
#include "client/src/ui/toolbar/bars.hpp"

namespace client::app {
class PdfViewerApp;
}

namespace client::app::bars_calls {

::client::ui::toolbar::Deps deps(PdfViewerApp& app);
// The top strip's share of them.
ui::toolbar::StripDeps toolbox_deps(PdfViewerApp& app);

}  // namespace client::app::bars_calls
