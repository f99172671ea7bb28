#pragma once
// The adding of pages as the application composes it: what its dialogs read of the application,
// gathered into their read views.
#include "client/src/adding_pages/pages.hpp"
#include "client/src/frame/frame_step.hpp"

namespace client::app::pages_calls {

// The read views of the application the dialogs are bound to.
adding_pages::Deps deps(PdfViewerApp& app);

}  // namespace client::app::pages_calls
