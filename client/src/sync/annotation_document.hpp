#pragma once
// The collaborative document of the annotations and its undo manager (which holds the document
// by reference, so both live behind pointers that never move).
#include <memory>

#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/undo.hpp"

namespace client::sync {

struct AnnotationDocument {
  std::unique_ptr<platform::crdt::Doc> doc;
  std::unique_ptr<platform::crdt::UndoManager> undo;
};

// An empty document with its tracked maps and an undo manager over them, in place of the one held
// (at start, and when a room is joined), the undo manager made by `create_undo_mgr`. Whatever
// watches the document held must let it go first.
using UndoMaker = platform::crdt::UndoManager (*)(platform::crdt::Doc& doc);
void seed_annotations(AnnotationDocument& annotations, UndoMaker create_undo_mgr);

}  // namespace client::sync
