#pragma once
// What the strip needs of page turning by camera and by listening: the camera's paused flag and
// its status line, shared with its worker thread behind its own mutex, and the listener's hub.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/src/acoustic_turn/hub.hpp"

namespace client::toolbox {

// The status line a page-turning action posts: its text, whether it is good news, and when.
struct PageTurnNotice {
  std::string text;
  bool positive = false;
  double at = 0;
};

class HandsFree {
 public:
  HandsFree() : shared_(std::make_shared<Shared>()) {}
  // Enabled: flips the paused flag under its lock and posts "⏸ Auto-Scroll Paused" or
  // "▶ Auto-Scroll Active"; disabled: posts only that hands-free page turning is off. Returns
  // the flag it was given.
  bool toggle_pause(bool enabled, double now);
  bool paused() const;
  const std::optional<PageTurnNotice>& notice() const { return notice_; }

 private:
  struct Shared {
    mutable std::mutex m;
    bool paused = false;
  };
  std::shared_ptr<Shared> shared_;
  std::optional<PageTurnNotice> notice_;
};

// The listener: the hub the microphone thread and the audio callback share with the interface.
using acoustic_turn::FollowEstimate;
using acoustic_turn::ListenerHub;

}  // namespace client::toolbox
