/*
 * Keeps a session's document and its undo manager in step, sets the one toast, and sends a file
 * write to the world's own writer or to the atomic one.
 */
#include "client/src/document_actions/session.hpp"

#include "base/src/atomic_file.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "platform/src/crdt/annotation_undo.hpp"
#include "platform/src/crdt/undo.hpp"

namespace client::document_actions {

// make_undo is still null here, so the first undo manager comes from crdt::create_undo_mgr; a
// maker set later counts from the next fresh_undo.
DocumentSession::DocumentSession() : sidecar(std::make_unique<sidecar::SidecarState>()) { fresh_document(); }
DocumentSession::DocumentSession(DocumentSession&&) noexcept = default;
DocumentSession& DocumentSession::operator=(DocumentSession&&) noexcept = default;
DocumentSession::~DocumentSession() = default;

void DocumentSession::fresh_document() {
  // The undo manager was built over the old document, so it goes before that document is replaced.
  undo.reset();
  doc = std::make_unique<crdt::Doc>();
  fresh_undo();
}

void DocumentSession::fresh_undo() {
  if (!doc) return;
  undo = std::make_unique<crdt::UndoManager>(make_undo ? make_undo(*doc) : crdt::create_undo_mgr(*doc));
}

void toast(DocumentSession& s, std::string text) { s.toast = Toast{std::move(text), std::chrono::steady_clock::now()}; }

base::Result<void> write_out(const DocumentWorld& world, const fs::path& target, std::span<const std::uint8_t> bytes,
                             std::string* system_error) {
  // system_error is left untouched on this path.
  if (world.write) return world.write(target, bytes);
  base::AtomicWriteOptions options;
  options.system_error = system_error;
  return base::write_file_atomic(target, bytes, options);
}

}  // namespace client::document_actions
