// The library window's answer moved between its parts: the variant of every library action is
// moved here, once, rather than in each file that draws a part of the window.
#include <optional>
#include <utility>

#include "client/src/app/library_hub_parts.hpp"

namespace client::app::library_window {

void take_answer(std::optional<document_actions::LibraryAction>& slot,
                 std::optional<document_actions::LibraryAction>&& from) {
  if (from) slot = std::move(from);
}

std::optional<document_actions::LibraryAction> moved_answer(std::optional<document_actions::LibraryAction>& slot) {
  return std::move(slot);
}

}  // namespace client::app::library_window
