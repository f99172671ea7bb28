/*
 * Records tracked transactions as steps and reverts them on request. A hook in the store's commit
 * calls `after_transaction`, which stores what was inserted and deleted as clock ranges and marks
 * deleted items in scope as kept. Undo and redo share `pop`, which deletes a step's insertions and
 * brings back its deletions in a new transaction. The commit of that transaction fires the same
 * hook, and the `undoing` flag sends the reverse step to the redo stack.
 */
#include "platform/src/crdt/undo.hpp"

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "platform/src/crdt/store.hpp"

namespace platform::crdt {

using detail::DeleteSet;
using detail::Id;
using detail::NONE;
using detail::Store;

struct StackItem {
  DeleteSet deletions;
  DeleteSet insertions;
};

// Held behind a pointer because the hook captures its address, which must stay the same when the
// manager is moved.
struct UndoManager::Impl {
  std::shared_ptr<Store> s;
  std::vector<uint32_t> scope;  // root type indices
  UndoOptions options;
  std::vector<StackItem> undo_stack, redo_stack;
  bool undoing = false, redoing = false;
  uint64_t last_change = 0;
  uint64_t hook = 0;

  uint64_t now() const {
    if (options.clock) return options.clock();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
  }

  bool in_scope(uint32_t item) const {
    for (uint32_t t : scope)
      if (s->is_parent_of(t, item)) return true;
    return false;
  }

  bool deleted_by_stacks(Id id) const {
    for (const auto& st : undo_stack)
      if (st.deletions.contains(id)) return true;
    for (const auto& st : redo_stack)
      if (st.deletions.contains(id)) return true;
    return false;
  }

  // Runs `f` inside the open write transaction, or inside one of its own.
  template <class F>
  void within_txn(F&& f) {
    // The hook gets here during a commit, when the transaction is still open; beginning another
    // would wipe its state.
    if (s->txn.open) {
      f();
      return;
    }
    s->begin(detail::TxnOrigin{std::nullopt, this});
    f();
    s->commit();
  }

  void clear_stacks(bool undo, bool redo) {
    if (!((undo && !undo_stack.empty()) || (redo && !redo_stack.empty()))) return;
    within_txn([&] {
      auto release = [&](StackItem& st) {
        s->iterate_deleted_structs(st.deletions, [&](uint32_t item) {
          // Gives up the mark set in `after_transaction`, as the cleared steps no longer need the
          // item.
          if (!s->items[item].is_gc() && in_scope(item)) s->keep_item(item, false);
        });
      };
      if (undo) {
        for (auto& st : undo_stack) release(st);
        undo_stack.clear();
      }
      if (redo) {
        for (auto& st : redo_stack) release(st);
        redo_stack.clear();
      }
    });
  }

  void after_transaction(detail::TxnView& view) {
    const detail::TxnState& txn = *view.txn;
    bool touches =
        std::any_of(scope.begin(), scope.end(), [&](uint32_t t) { return view.changed_parent_types.count(t) > 0; });
    if (!touches) return;
    // The manager's own transactions count, as do those of a tracked origin; one made by another
    // manager does not.
    bool tracked = txn.origin.manager == this ||
                   (txn.origin.manager == nullptr && options.tracked_origins.count(txn.origin.text) > 0);
    if (!tracked) return;
    std::vector<StackItem>& stack = undoing ? redo_stack : undo_stack;
    // An undo closes the merge window, and a fresh edit drops the redo steps; a redo leaves them,
    // as more may follow.
    if (undoing)
      last_change = 0;
    else if (!redoing)
      clear_stacks(false, true);
    DeleteSet insertions;
    for (const auto& g : view.grown) insertions.add(g.client, g.before, g.after - g.before);
    uint64_t t = now();
    // The window slides with each edit. At the default 500 ms, edits at 1000, 1400 and 1800 form
    // one step, and one at 2300 starts another, since 500 is not below 500. If the clock steps
    // back, the unsigned difference wraps to a large number and a new step starts too.
    if (last_change > 0 && t - last_change < options.capture_timeout_ms && !stack.empty() && !undoing && !redoing) {
      StackItem& last = stack.back();
      last.deletions = detail::merge_delete_sets(last.deletions, txn.ds);
      last.insertions = detail::merge_delete_sets(last.insertions, insertions);
    } else {
      stack.push_back(StackItem{txn.ds, std::move(insertions)});
    }
    if (!undoing && !redoing) last_change = t;
    // What a step may bring back must survive garbage collection.
    s->iterate_deleted_structs(txn.ds, [&](uint32_t item) {
      if (!s->items[item].is_gc() && in_scope(item)) s->keep_item(item, true);
    });
  }

  // Follows a clock through its replacements, keeping its place within the struct. If clock 12
  // lies in an item from 10 that was redone as 30, the search goes on at 32. Returns the last item
  // and the offset in it.
  std::pair<uint32_t, uint32_t> follow_redone(Id id) {
    Id next = id;
    uint32_t diff = 0;
    uint32_t item;
    while (true) {
      if (diff > 0) next = Id{next.client, next.clock + diff};
      item = s->find(next);
      diff = next.clock - s->items[item].id.clock;
      if (!s->items[item].has_redone() || s->items[item].is_gc()) break;
      next = s->items[item].redone;
    }
    return {item, diff};
  }

  base::Result<bool> pop(std::vector<StackItem>& stack) {
    if (s->txn.open || s->readers > 0) return base::err("The document is busy with another transaction.");
    s->begin(detail::TxnOrigin{std::nullopt, this});
    bool done = false;
    // A step that changes nothing is dropped and the next one is tried, so one call may use up
    // several.
    while (!stack.empty() && !done) {
      // Taken off the stack first, so that `deleted_by_stacks` does not count this step's own
      // deletions.
      StackItem item = std::move(stack.back());
      stack.pop_back();
      std::vector<uint32_t> to_redo;
      std::unordered_set<uint32_t> to_redo_set;
      std::vector<Id> to_delete;
      s->iterate_deleted_structs(item.insertions, [&](uint32_t st) {
        if (s->items[st].is_gc()) return;
        if (s->items[st].has_redone()) {
          auto [target, diff] = follow_redone(s->items[st].id);
          // The replacement may begin before the clock looked for; cutting at the offset spares
          // the part in front.
          if (diff > 0)
            target = s->get_item_clean_start(Id{s->items[target].id.client, s->items[target].id.clock + diff});
          st = target;
        }
        if (!s->items[st].is_gc() && !s->items[st].deleted() && in_scope(st)) to_delete.push_back(s->items[st].id);
      });
      s->iterate_deleted_structs(item.deletions, [&](uint32_t st) {
        // What the step both inserted and deleted was absent before it, so it is not brought back.
        if (!s->items[st].is_gc() && in_scope(st) && !item.insertions.contains(s->items[st].id) &&
            to_redo_set.insert(st).second)
          to_redo.push_back(st);
      });
      bool performed = false;
      auto by_stacks = [&](Id id) { return deleted_by_stacks(id); };
      for (uint32_t st : to_redo) {
        if (s->redo_item(st, to_redo_set, item.insertions, this, by_stacks) != NONE) performed = true;
      }
      for (size_t i = to_delete.size(); i-- > 0;) {
        // Looked up again: redoing may have split the struct that held it.
        uint32_t st = s->get_item_clean_start(to_delete[i]);
        s->delete_item(st);
        performed = true;
      }
      done = performed;
    }
    // Must run while `undoing` or `redoing` is still set, as the hook reads them to choose the
    // stack.
    s->commit();
    return done;
  }
};

UndoManager::UndoManager(Doc& doc, const Map& scope, UndoOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->s = doc.store();
  impl_->options = std::move(options);
  expand_scope(scope);
  Impl* impl = impl_.get();
  impl->hook = impl->s->next_hook++;
  impl->s->hooks.push_back(
      Store::Hook{impl->hook, [impl](detail::TxnView& v) { impl->after_transaction(v); }, nullptr});
}

UndoManager::UndoManager(UndoManager&&) noexcept = default;
namespace {
void unregister(UndoManager::Impl* impl);
}

UndoManager& UndoManager::operator=(UndoManager&& o) noexcept {
  if (this != &o) {
    // The old hook has to go before its `Impl` is freed, or the store would call through a
    // dangling pointer.
    if (impl_) unregister(impl_.get());
    impl_ = std::move(o.impl_);
  }
  return *this;
}

UndoManager::~UndoManager() {
  if (impl_) unregister(impl_.get());
}

namespace {
void unregister(UndoManager::Impl* impl) {
  auto& h = impl->s->hooks;
  uint64_t id = impl->hook;
  h.erase(std::remove_if(h.begin(), h.end(), [&](const auto& x) { return x.id == id; }), h.end());
}
}  // namespace

void UndoManager::expand_scope(const Map& map) {
  if (std::find(impl_->scope.begin(), impl_->scope.end(), map.type_) == impl_->scope.end())
    impl_->scope.push_back(map.type_);
}

base::Result<bool> UndoManager::undo() {
  impl_->undoing = true;
  auto r = impl_->pop(impl_->undo_stack);
  impl_->undoing = false;
  return r;
}

base::Result<bool> UndoManager::redo() {
  impl_->redoing = true;
  auto r = impl_->pop(impl_->redo_stack);
  impl_->redoing = false;
  return r;
}

void UndoManager::clear() { impl_->clear_stacks(true, true); }
// Zero fails the `last_change > 0` test, so the next edit cannot join the last step.
void UndoManager::stop_capturing() { impl_->last_change = 0; }
size_t UndoManager::undo_stack_len() const { return impl_->undo_stack.size(); }
size_t UndoManager::redo_stack_len() const { return impl_->redo_stack.size(); }
void UndoManager::set_clock(std::function<uint64_t()> clock) { impl_->options.clock = std::move(clock); }

}  // namespace platform::crdt
