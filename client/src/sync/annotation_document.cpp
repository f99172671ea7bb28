#include "client/src/sync/annotation_document.hpp"

namespace client::sync {

void seed_annotations(AnnotationDocument& annotations, UndoMaker create_undo_mgr) {
  // The undo manager holds the document it was made over: it goes before the document does.
  annotations.undo.reset();
  annotations.doc = std::make_unique<platform::crdt::Doc>();
  annotations.undo = std::make_unique<platform::crdt::UndoManager>(create_undo_mgr(*annotations.doc));
}

}  // namespace client::sync
