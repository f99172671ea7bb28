#pragma once
// The two calls the preferences window sets in the timed features' state when it is seeded: the
// pause key's, which the timed features carry out, and its own reset before it opens. Every other
// call the timed features make of the others is their host's (ticks.hpp).
#include <functional>

namespace client::ticks {

struct TickHooks {
  // The pause key: flips the camera's pause (or, with hands-free off in its settings, says how to
  // turn it on).
  std::function<void(double now_s)> toggle_hands_free_pause;
  // The preferences window's state back to its first page, before it opens.
  std::function<void()> reset_preferences;
};

}  // namespace client::ticks
