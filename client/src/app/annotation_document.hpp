#pragma once
// The collaborative document of the annotations and its undo manager (which holds the document
// by reference, so both live behind pointers that never move).
#include <memory>

#include "client/src/frame/frame_step.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/undo.hpp"

namespace client::sync {

struct AnnotationDocument {
  std::unique_ptr<platform::crdt::Doc> doc;
  std::unique_ptr<platform::crdt::UndoManager> undo;
};

// At start: an empty document with its tracked maps and an undo manager over them.
void seed_annotations(app::PdfViewerApp& app, app::AppServices& services);

}  // namespace client::sync
