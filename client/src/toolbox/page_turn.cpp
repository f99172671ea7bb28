/*
 * Flips and reads a paused flag that lives behind a mutex in shared state, and keeps a notice of
 * each press for the status line.
 */
#include "client/src/toolbox/page_turn.hpp"

namespace client::toolbox {

bool HandsFree::toggle_pause(bool enabled, double now) {
  if (!enabled) {
    notice_ = PageTurnNotice{"Hands-free page turning is off — turn it on in Preferences", false, now};
    return enabled;
  }
  bool paused_now = false;
  {
    // The new value is copied out under the lock, so the notice below is built without holding it.
    std::lock_guard lock(shared_->m);
    shared_->paused = !shared_->paused;
    paused_now = shared_->paused;
  }
  notice_ = paused_now ? PageTurnNotice{"⏸ Auto-Scroll Paused", false, now}
                       : PageTurnNotice{"▶ Auto-Scroll Active", true, now};
  return enabled;
}

bool HandsFree::paused() const {
  std::lock_guard lock(shared_->m);
  return shared_->paused;
}

}  // namespace client::toolbox
