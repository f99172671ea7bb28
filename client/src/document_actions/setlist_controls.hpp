#pragma once
// The setlist pill's content as values and what its buttons do; the drawing belongs to the chrome.
#include <optional>
#include <string>

#include "client/src/document_actions/library_glue.hpp"

namespace client::document_actions {

struct SetlistControls {
  std::string position;                     // "Recital · 1 of 3"
  std::optional<std::string> previous;      // the stop before, when there is one
  std::optional<std::string> next;          // the stop after, when there is one
  std::string back_tooltip;                 // "Back to: {}"
};

// None unless a local document is shown and a setlist plays.
std::optional<SetlistControls> setlist_controls(const LibraryRuntime& r, const DocumentSession& s);

struct SetlistPresses {
  bool previous = false, next = false, end = false;
};
// Carries out this frame's presses: a stop moved to is opened at its start page.
void apply_setlist_presses(LibraryRuntime& r, LibraryHooks& hooks, const SetlistPresses& p);

}  // namespace client::document_actions
