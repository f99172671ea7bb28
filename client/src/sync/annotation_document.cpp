#include "client/src/sync/annotation_document.hpp"

#include "platform/src/crdt/annotation_undo.hpp"

namespace client::sync {

void seed_annotations(AnnotationDocument& annotations) {
  // The undo manager holds the document it was made over: it goes before the document does.
  annotations.undo.reset();
  annotations.doc = std::make_unique<platform::crdt::Doc>();
  annotations.undo = std::make_unique<platform::crdt::UndoManager>(platform::crdt::create_undo_mgr(*annotations.doc));
}

}  // namespace client::sync
