#pragma once
// What the strip needs of page turning by camera and by listening, until those modules hold it:
// the camera's paused flag and its status line, and the listener's paused flag and latest
// estimate, each shared with its worker thread behind its own mutex.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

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

// The listener's latest follow estimate: its status ("none" while it has nothing), the presence
// value and the confidence.
struct FollowEstimate {
  std::string status = "none";
  float presence = 0;
  float confidence = 0;
};

class ListenerHub {
 public:
  bool paused() const;
  void set_paused(bool paused);
  std::optional<FollowEstimate> latest() const;
  void set_latest(std::optional<FollowEstimate> estimate);
  // Both under one lock, as the strip reads them once a frame.
  struct Snapshot {
    bool paused = false;
    std::optional<FollowEstimate> latest;
  };
  Snapshot snapshot() const;

 private:
  mutable std::mutex m_;
  bool paused_ = false;
  std::optional<FollowEstimate> latest_;
};

}  // namespace client::toolbox
