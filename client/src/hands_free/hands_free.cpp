/*
 * Starts and stops the camera thread as it is wanted, and holds the pause switch of the gesture
 * engine. The hub is shared with the thread, so the engine's state is reached through with_state.
 */
#include "client/src/hands_free/hands_free.hpp"

#include <chrono>

#include "client/src/hands_free/camera.hpp"

#include <utility>

namespace client::hands_free {

HandsFree::HandsFree(const shared::gesture::GestureConfig& config, CameraFactory factory)
    : hub_(config), camera_factory_(std::move(factory)) {}

HandsFree::~HandsFree() {
  stop_camera();
  (void)camera::wait_for_camera_threads(std::chrono::seconds(3));
}

void HandsFree::sync_camera(bool wanted, const platform::shell::RepaintHandle& repaint) {
  if (wanted && !camera_ && camera_factory_) {
    // The hub is made ready before the factory gets it, as the new thread may use it at once.
    hub_.reset();
    hub_.set_repaint(repaint);
    camera_ = camera_factory_(hub_);
  } else if (!wanted && camera_) {
    stop_camera();
  }
}

void HandsFree::stop_camera() {
  // Only asks: the thread ends later by itself, which is why the destructor then waits, for up to
  // 3 seconds.
  if (camera_) camera_->request_stop();
  camera_.reset();
  scroll_.stop();
}

bool HandsFree::toggle_pause(bool enabled, double now) {
  if (!enabled) {
    notice_ = Notice{"Hands-free page turning is off \u2014 turn it on in Preferences", false, now};
    return enabled;
  }
  const bool paused_now = hub_.with_state([](hub::HubState& s) {
    s.engine.set_paused(!s.engine.paused());
    return s.engine.paused();
  });
  notice_ = paused_now ? Notice{"\u23F8 Auto-Scroll Paused", false, now} : Notice{"\u25B6 Auto-Scroll Active", true, now};
  return enabled;
}

bool HandsFree::paused() const {
  return hub_.with_state([](const hub::HubState& s) { return s.engine.paused(); });
}

}  // namespace client::hands_free
