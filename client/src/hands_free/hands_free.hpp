#pragma once
// Camera page turning on the interface's side: whether the camera thread runs, the pause and
// its notice, and the scroll that carries out the newest gesture.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/hands_free/hub.hpp"
#include "client/src/hands_free/viewport.hpp"
#include "platform/src/shell/app.hpp"

namespace client::hands_free {

using hub::GestureHub;

// The stop flag shared with one camera thread; dropping the handle does not stop the thread.
struct CameraHandle {
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  void request_stop() const { stop->store(true); }
};

using CameraFactory = std::function<CameraHandle(GestureHub)>;

// The short notice a pause or a failure posts: its text, whether it is good news, and when.
struct Notice {
  std::string text;
  bool positive = false;
  double at = 0;
};

class HandsFree {
 public:
  explicit HandsFree(const shared::gesture::GestureConfig& config = {}, CameraFactory factory = {});
  // Stops the camera and waits a while for every camera thread to end.
  ~HandsFree();
  HandsFree(HandsFree&&) = default;
  HandsFree& operator=(HandsFree&&) = default;

  // Starts the camera thread when wanted and none runs, stops it when not wanted.
  void sync_camera(bool wanted, const platform::shell::RepaintHandle& repaint);
  void stop_camera();
  // Enabled: flips the engine's pause and posts "⏸ Auto-Scroll Paused" or "▶ Auto-Scroll Active";
  // disabled: posts only how to turn hands-free page turning on. Returns the flag it was given.
  bool toggle_pause(bool enabled, double now);
  bool paused() const;
  bool camera_running() const { return camera_.has_value(); }

  const std::optional<Notice>& notice() const { return notice_; }
  void set_notice(Notice n) { notice_ = std::move(n); }
  void clear_notice() { notice_.reset(); }

  GestureHub& hub() { return hub_; }
  const GestureHub& hub() const { return hub_; }
  viewport::ScrollDriver& scroll() { return scroll_; }
  viewport::ViewfinderAnimation& viewfinder() { return viewfinder_; }
  // The viewfinder's brightness with the board's speed starts afresh in another room.
  void forget_viewfinder() { viewfinder_ = {}; }
  void set_camera_factory(CameraFactory f) { camera_factory_ = std::move(f); }
  const CameraFactory& camera_factory() const { return camera_factory_; }

  // A camera wanted only by head tempo or the metronome page is not restarted after a failure
  // until that want has gone and come back.
  bool held_back = false;
  // The sentence of the last camera failure ("Hands-free page turning is off. …"), until a camera
  // starts again: the preferences pages show it where the camera's settings are.
  std::optional<std::string> failure;

 private:
  viewport::ScrollDriver scroll_;
  viewport::ViewfinderAnimation viewfinder_;
  std::optional<Notice> notice_;
  GestureHub hub_;
  CameraFactory camera_factory_;
  std::optional<CameraHandle> camera_;
};

}  // namespace client::hands_free
