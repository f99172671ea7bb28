#pragma once
// The meeting point of the camera thread and the interface: the camera thread feeds one frame's
// face features and head pitch at a time; the hub runs the gesture engine on them, watches the
// pitch for nods, and queues what happened for the interface to drain once per frame. One mutex
// guards everything; the only call made while holding it is the repaint request.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/src/shell/app.hpp"
#include "shared/src/gesture/gesture_engine.hpp"
#include "shared/src/metronome/metronome.hpp"

namespace client::hands_free::hub {

using shared::gesture::ExecutedScroll;
using shared::gesture::FaceFeatures;
using shared::gesture::GestureConfig;
using shared::gesture::GestureEngine;
using shared::gesture::GestureReadings;
using shared::metronome::HeadGesture;
using Instant = std::chrono::steady_clock::time_point;

enum class HeadState : std::uint8_t { Calibrating = 0, Tracking = 1, Off = 2 };

struct HeadNodParams {
  std::uint64_t hold_ms = 250;
  std::uint64_t cooldown_ms = 1000;
  float threshold_deg = 12.0f;
  float dead_zone_deg = 6.0f;
  bool operator==(const HeadNodParams&) const = default;
};

// Watches the head's pitch against a slowly following resting position: a nod is the head held
// past the threshold for the hold time; the next one counts only after it came back to rest.
struct HeadTracker {
  HeadState state = HeadState::Off;
  float baseline = 0;
  std::uint64_t last_ms = 0;
  float last_delta = 0;
  std::optional<HeadGesture> candidate;
  std::uint64_t candidate_since_ms = 0;
  bool latched = false;
  std::uint64_t cooldown_until_ms = 0;
  HeadNodParams live;
  HeadNodParams configured;

  // One frame's pitch at time t; a nod is returned on the frame it counts.
  std::optional<HeadGesture> feed(float pitch_deg, std::uint64_t t);
};

struct HubState {
  explicit HubState(const GestureConfig& config) : engine(config) {}
  GestureEngine engine;
  std::vector<ExecutedScroll> commands;
  std::vector<HeadGesture> head_steps;
  std::optional<std::string> failure;
  Instant epoch = std::chrono::steady_clock::now();
  bool engine_enabled = true;
  platform::shell::RepaintHandle repaint;
  HeadTracker head;
};

// The head sensitivity of the metronome as the hub's nod parameters.
HeadNodParams nod_params(const shared::metronome::HeadParams& p);

class GestureHub {
 public:
  explicit GestureHub(const GestureConfig& config = {});

  void set_repaint(platform::shell::RepaintHandle repaint);
  // The engine back to its start (its pause and configuration kept) and the commands dropped.
  void reset();
  // The camera thread's entry: one analysed frame.
  void feed_with_pitch(const FaceFeatures& f, Instant at, float pitch_deg);
  std::vector<ExecutedScroll> take_commands();
  std::vector<HeadGesture> take_head_steps();
  void set_head_tempo(bool on);
  // The metronome's head sensitivity, every frame: the configured parameters, and the live ones
  // while the tracker runs.
  void set_head_params(const HeadNodParams& p);
  void fail(std::string text);
  std::optional<std::string> take_failure();

  // Direct access under the lock.
  template <class F>
  auto with_state(F&& f) {
    std::lock_guard lock(state_->m);
    return f(state_->hub);
  }
  template <class F>
  auto with_state(F&& f) const {
    std::lock_guard lock(state_->m);
    return f(static_cast<const HubState&>(state_->hub));
  }

 private:
  struct Locked {
    explicit Locked(const GestureConfig& c) : hub(c) {}
    mutable std::mutex m;
    HubState hub;
  };
  std::shared_ptr<Locked> state_;
};

}  // namespace client::hands_free::hub
