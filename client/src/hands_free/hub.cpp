/*
 * Turns each analysed camera frame into queued scroll commands and head nods, which the interface
 * takes away in batches. feed_with_pitch puts the frame on a millisecond clock, runs the engine
 * and the head tracker, and asks for one repaint when either produced something. The tracker works
 * only after set_head_tempo has switched it on, and its first finite pitch becomes the resting
 * position. Copies of a hub share one locked state.
 */
#include "client/src/hands_free/hub.hpp"

#include <cmath>
#include <utility>

namespace client::hands_free::hub {

std::optional<HeadGesture> HeadTracker::feed(float pitch, std::uint64_t t) {
  // A NaN would fail both range checks below and come out as HeadDown, and once in the baseline it
  // would spoil the frames after it.
  if (!std::isfinite(pitch) || state == HeadState::Off) return std::nullopt;
  if (state == HeadState::Calibrating) {
    baseline = pitch;
    last_ms = t;
    last_delta = 0;
    state = HeadState::Tracking;
    return std::nullopt;
  }
  const float d = pitch - baseline;
  const std::uint64_t previous = last_ms;
  last_ms = t;
  last_delta = d;
  if (std::fabs(d) < live.dead_zone_deg) {
    latched = false;
    candidate.reset();
    // At rest the baseline follows the head with a time constant of 4 s.
    const double dt = static_cast<double>(t > previous ? t - previous : 0);
    baseline += d * static_cast<float>(1.0 - std::exp(-dt / 4000.0));
    return std::nullopt;
  }
  // Between rest and threshold the hold starts over, but the latch stays: only the dead zone lifts
  // it.
  if (d > -live.threshold_deg && d < live.threshold_deg) {
    candidate.reset();
    return std::nullopt;
  }
  if (latched) return std::nullopt;
  const HeadGesture direction = d >= live.threshold_deg ? HeadGesture::HeadUp : HeadGesture::HeadDown;
  std::uint64_t elapsed = 0;
  if (candidate != direction) {
    candidate = direction;
    candidate_since_ms = t;
  } else {
    elapsed = t > candidate_since_ms ? t - candidate_since_ms : 0;
  }
  // With a 250 ms hold, a tilt first seen at 1000 counts at 1250; a 1000 ms cooldown then blocks
  // the next until 2250. A new tilt held through the cooldown keeps its start time, so it counts
  // on the first frame after it.
  if (elapsed < live.hold_ms || t < cooldown_until_ms) return std::nullopt;
  latched = true;
  candidate.reset();
  cooldown_until_ms = t + live.cooldown_ms;
  return direction;
}

HeadNodParams nod_params(const shared::metronome::HeadParams& p) {
  return {p.hold_ms, p.repeat_ms, p.tilt_deg, p.rest_deg};
}

GestureHub::GestureHub(const GestureConfig& config) : state_(std::make_shared<Locked>(config)) {}

void GestureHub::set_repaint(platform::shell::RepaintHandle repaint) {
  std::lock_guard lock(state_->m);
  state_->hub.repaint = std::move(repaint);
}

void GestureHub::reset() {
  std::lock_guard lock(state_->m);
  state_->hub.engine.reset();
  state_->hub.commands.clear();
}

void GestureHub::feed_with_pitch(const FaceFeatures& f, Instant at, float pitch) {
  std::lock_guard lock(state_->m);
  HubState& s = state_->hub;
  // A frame stamped before the epoch counts as time 0; a negative value would wrap to a huge
  // unsigned one.
  const auto t = static_cast<std::uint64_t>(
      std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(at - s.epoch).count(), 0));
  bool news = false;
  if (s.engine_enabled) {
    if (auto command = s.engine.update(f, t)) {
      s.commands.push_back(*command);
      news = true;
    }
  }
  if (auto nod = s.head.feed(pitch, t)) {
    s.head_steps.push_back(*nod);
    news = true;
  }
  if (news && s.repaint) s.repaint.request_repaint();
}

std::vector<ExecutedScroll> GestureHub::take_commands() {
  std::lock_guard lock(state_->m);
  return std::exchange(state_->hub.commands, {});
}

std::vector<HeadGesture> GestureHub::take_head_steps() {
  std::lock_guard lock(state_->m);
  return std::exchange(state_->hub.head_steps, {});
}

void GestureHub::set_head_tempo(bool on) {
  std::lock_guard lock(state_->m);
  HubState& s = state_->hub;
  if (on) {
    // Switching on a running tracker changes nothing, so its baseline and latch survive repeated
    // calls.
    if (s.head.state != HeadState::Off) return;
    HeadTracker fresh;
    fresh.configured = s.head.configured;
    fresh.live = s.head.configured;
    fresh.state = HeadState::Calibrating;
    s.head = fresh;
  } else if (s.head.state != HeadState::Off) {
    s.head.state = HeadState::Off;
    s.head_steps.clear();
  }
}

void GestureHub::set_head_params(const HeadNodParams& p) {
  std::lock_guard lock(state_->m);
  HeadTracker& h = state_->hub.head;
  h.configured = p;
  if (h.state != HeadState::Off) h.live = p;
}

void GestureHub::fail(std::string text) {
  std::lock_guard lock(state_->m);
  state_->hub.failure = std::move(text);
  if (state_->hub.repaint) state_->hub.repaint.request_repaint();
}

std::optional<std::string> GestureHub::take_failure() {
  std::lock_guard lock(state_->m);
  return std::exchange(state_->hub.failure, std::nullopt);
}

}  // namespace client::hands_free::hub
