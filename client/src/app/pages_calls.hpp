#pragma once
// The adding of pages as the rest of the application calls it: what its dialogs read of the
// application, gathered into their read views, and the room's page shifts followed.
#include "client/src/adding_pages/pages.hpp"
#include "client/src/frame/frame_step.hpp"

namespace client::app::pages_calls {

// The read views of the application the dialogs are bound to.
adding_pages::Deps deps(PdfViewerApp& app);

// After a document from the room was taken in (adding_pages::follow_page_shift).
void follow_page_shift(PdfViewerApp& app, bool first);

}  // namespace client::app::pages_calls
