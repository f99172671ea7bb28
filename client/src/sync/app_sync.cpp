// The annotation document's members of the application object.
#include "client/src/app/app.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "platform/src/crdt/annotation_undo.hpp"

namespace client::sync {

void seed_annotations(app::PdfViewerApp& app, app::AppServices&) {
  app.annotations->doc = std::make_unique<platform::crdt::Doc>();
  app.annotations->undo =
      std::make_unique<platform::crdt::UndoManager>(platform::crdt::create_undo_mgr(*app.annotations->doc));
}

}  // namespace client::sync

namespace client::app {

void PdfViewerApp::clear_annotation_undo() { annotations->undo->clear(); }

}  // namespace client::app
