#pragma once
// The one gate every option row passes before it rewrites a mark in the document: the mark must
// pass the move filter of the moment (shown, not a blocked author's, and one the user may move
// in this room). A row whose mark fails it still changes its armed values and settings; only the
// mark stays as it is.
#include <functional>
#include <string_view>

#include "client/src/tools/hit_hooks.hpp"

namespace client::ui::toolbar {

struct MarkGuard {
  tools::MarkFilter may_move;  // from `tools::move_filter`; empty lets nothing through
  bool allows(std::string_view id, std::string_view author) const { return may_move && may_move(id, author); }
};

// Writes `updated` in place of `stored` when the two differ and the guard lets the stored mark
// through; true when it wrote.
template <class Record>
bool rewrite_mark(const MarkGuard& guard, const Record& stored, const Record& updated,
                  const std::function<void(const Record&)>& write) {
  if (updated == stored) return false;
  if (!guard.allows(stored.id, stored.author)) return false;
  if (write) write(updated);
  return true;
}

}  // namespace client::ui::toolbar
