#pragma once
// Undo and redo of document edits, scoped to a set of root maps. Edits that follow each other
// within the capture timeout merge into one step. Transactions are tracked when their origin
// is in the tracked set (by default only transactions without an origin); others, such as the
// live drawing written under "live_draw", never become steps. Undoing writes new structs, so
// peers see an undo as an ordinary edit.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/src/result.hpp"
#include "platform/src/crdt/doc.hpp"

namespace platform::crdt {

struct UndoOptions {
  uint64_t capture_timeout_ms = 500;
  // Origins whose transactions are recorded; std::nullopt stands for "no origin".
  std::set<std::optional<std::string>> tracked_origins = {std::nullopt};
  // Milliseconds of a wall clock; tests set their own.
  std::function<uint64_t()> clock;
};

class UndoManager {
 public:
  UndoManager(Doc& doc, const Map& scope, UndoOptions options = {});
  UndoManager(UndoManager&&) noexcept;
  UndoManager& operator=(UndoManager&&) noexcept;
  ~UndoManager();

  // Adds a root map to the tracked scope (nothing happens when it is already there).
  void expand_scope(const Map& map);

  // One step back or forward. True when a step changed the document; false when there was
  // nothing to do. Fails (changing nothing) while a transaction of the document is open.
  base::Result<bool> undo();
  base::Result<bool> redo();
  // Forgets both stacks: what the document holds now is the floor below which undo cannot go.
  void clear();
  // Ends the merge window, so that the next edit starts a step of its own.
  void stop_capturing();

  size_t undo_stack_len() const;
  size_t redo_stack_len() const;
  bool can_undo() const { return undo_stack_len() > 0; }
  bool can_redo() const { return redo_stack_len() > 0; }
  void set_clock(std::function<uint64_t()> clock);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::crdt
