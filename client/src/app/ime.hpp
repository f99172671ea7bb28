#pragma once
// Input-method composition: the keys pressed while composing must not act as shortcuts, the key
// that confirms a composition must not act again, and the committed text must arrive once.
#include <vector>

#include "platform/src/shell/input.hpp"

namespace client::app::ime {

struct FilterState {
  bool composing = false;  // a composition is in progress
  bool committed = false;  // the previous batch ended a composition with a commit
  bool operator==(const FilterState&) const = default;
};

// Cleans one batch of raw events in place. `wants_keyboard`: a text field has the focus.
FilterState filter_events(std::vector<platform::shell::Event>& events, bool prev_composing, bool prev_committed,
                          bool wants_keyboard);

}  // namespace client::app::ime
