// The library window's answers handed between slots: the variant of every library action is
// moved here, once, rather than in each file that draws or hands on a part of the window.
#include "client/src/library_window/library_window_view.hpp"

#include <optional>
#include <utility>

namespace client::library_window {

void take_answer(std::optional<document_actions::LibraryAction>& slot,
                 std::optional<document_actions::LibraryAction>&& from) {
  if (from) slot = std::move(from);
}

void assign_answer(std::optional<document_actions::LibraryAction>& slot,
                   std::optional<document_actions::LibraryAction>&& from) {
  slot = std::move(from);
}

std::optional<document_actions::LibraryAction> moved_answer(std::optional<document_actions::LibraryAction>& slot) {
  return std::move(slot);
}

std::optional<document_actions::LibraryAction> taken_answer(std::optional<document_actions::LibraryAction>& slot) {
  return std::exchange(slot, std::nullopt);
}

}  // namespace client::library_window
