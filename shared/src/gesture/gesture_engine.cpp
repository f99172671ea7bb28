/*
 * Turns a stream of face readings into single navigation actions, using paired thresholds, hold
 * timers and one cooldown shared by all gestures. Each update first tracks head turn, eye state
 * and lip re-arming, then stops if paused, turned away or cooling down, and only then tests the
 * blink and after it the lips. A blink that completes its hold therefore wins over a lip gesture
 * in the same frame. Every path ends by rewriting the meter readings.
 */
#include "shared/src/gesture/gesture_engine.hpp"

#include <algorithm>
#include <cmath>

namespace shared::gesture {

namespace {

// A clock that steps back gives 0 here, where plain unsigned subtraction would wrap to a huge time
// and fire at once.
std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

// update disarms the gesture and starts the cooldown before calling this, so a Disabled gesture
// still uses up both.
std::optional<ExecutedScroll> fired(NavAction action, float scroll_percent) {
  if (action == NavAction::Disabled) return std::nullopt;
  return ExecutedScroll{action, clamped_amount(scroll_percent)};
}

}  // namespace

const SensitivityRow& sensitivity_row(GestureSensitivity s) {
  static constexpr SensitivityRow kRows[] = {
      {0.65f, 0.20f, 900, 0.55f, 0.20f, 350, 1000},  // Low
      {0.50f, 0.20f, 700, 0.40f, 0.20f, 250, 1000},  // Medium
      {0.35f, 0.15f, 550, 0.25f, 0.15f, 180, 800},   // High
      {0.22f, 0.12f, 450, 0.12f, 0.08f, 120, 700},   // UltraHigh
      {0.15f, 0.07f, 420, 0.05f, 0.025f, 100, 700},  // Maximum
  };
  // The cap sends a value beyond the enum to the Maximum row instead of past the table.
  return kRows[std::min<std::size_t>(static_cast<std::size_t>(s), 4)];
}

float clamped_amount(float v) {
  // Tested first because std::clamp would hand a NaN straight back.
  if (std::isnan(v)) return 0.3f;
  return std::clamp(v, 0.05f, 1.0f);
}

GestureEngine::GestureEngine(const GestureConfig& config) : mapping_(config.mapping), sensitivity_(config.sensitivity) {}

void GestureEngine::set_config(const GestureConfig& config) {
  mapping_ = config.mapping;
  sensitivity_ = config.sensitivity;
}

void GestureEngine::reset() {
  blink_started_ms_.reset();
  readings_ = {};
  lip_candidate_.reset();
  lip_candidate_since_ms_ = 0;
  cooldown_until_ms_ = 0;
  away_ = false;
  eyes_closed_ = false;
  blink_armed_ = true;
  lips_armed_ = true;
}

void GestureEngine::set_paused(bool paused) {
  paused_ = paused;
  if (paused) {
    blink_started_ms_.reset();
    lip_candidate_.reset();
  }
}

void GestureEngine::write_readings(float blink, const FaceFeatures& f, float progress) {
  readings_.blink = blink;
  readings_.lip_left = f.lip_left;
  readings_.lip_right = f.lip_right;
  readings_.blink_progress = progress;
  readings_.blink_threshold = sensitivity_row(sensitivity_.long_blink).closed;
  readings_.lip_left_threshold = sensitivity_row(sensitivity_.lip_left).lip_trigger;
  readings_.lip_right_threshold = sensitivity_row(sensitivity_.lip_right).lip_trigger;
  readings_.away = away_;
}

std::optional<ExecutedScroll> GestureEngine::update(const FaceFeatures& f, std::uint64_t now) {
  // A score that is not a number gives way to the other eye.
  float blink = std::isnan(f.eye_left) ? f.eye_right : std::isnan(f.eye_right) ? f.eye_left : std::min(f.eye_left, f.eye_right);
  const SensitivityRow& eyes = sensitivity_row(sensitivity_.long_blink);
  const SensitivityRow& left = sensitivity_row(sensitivity_.lip_left);
  const SensitivityRow& right = sensitivity_row(sensitivity_.lip_right);

  const float yaw = std::fabs(f.yaw_deg);
  // Two limits stop flicker: the face counts as away above 30 degrees and returns at 20 or less,
  // so 25 keeps whichever state held before.
  if (!away_ && yaw > 30.0f) {
    away_ = true;
    blink_started_ms_.reset();
    lip_candidate_.reset();
    lip_candidate_since_ms_ = 0;
  } else if (away_ && yaw <= 20.0f) {
    away_ = false;
  }

  // Scores between the two thresholds keep the last state. At Medium, 0.5 closes the eyes, 0.35
  // changes nothing and 0.2 opens them, which also re-arms the blink.
  if (blink >= eyes.closed) {
    eyes_closed_ = true;
  } else if (blink <= eyes.open) {
    eyes_closed_ = false;
    blink_armed_ = true;
    blink_started_ms_.reset();
  }

  // Both sides must relax, whichever one fired. This runs before the early return so that relaxing
  // during a cooldown or pause counts.
  if (!lips_armed_ && f.lip_right <= right.lip_rearm && f.lip_left <= left.lip_rearm) lips_armed_ = true;

  if (paused_ || away_ || now < cooldown_until_ms_) {
    // Time with the eyes shut during a pause or cooldown does not count; the hold starts afresh
    // afterwards.
    blink_started_ms_.reset();
    write_readings(blink, f, 0);
    return std::nullopt;
  }

  if (eyes_closed_ && blink_armed_) {
    // At Medium, eyes closed from 1000 ms fire on the first frame at or after 1700; if that is
    // 1700, the cooldown ends at 2700. Disarming keeps eyes that stay shut from firing again.
    if (blink_started_ms_ && since(now, *blink_started_ms_) >= eyes.blink_hold_ms) {
      blink_armed_ = false;
      blink_started_ms_.reset();
      lip_candidate_.reset();
      lip_candidate_since_ms_ = 0;
      cooldown_until_ms_ = now + eyes.cooldown_ms;
      write_readings(blink, f, 0);
      return fired(mapping_.long_blink, mapping_.scroll_percent);
    }
    if (!blink_started_ms_) blink_started_ms_ = now;
  }

  if (!lips_armed_) {
    lip_candidate_.reset();
  } else {
    // Dividing by each side's own trigger makes unequal sensitivities comparable: left 0.55 at Low
    // gives 1.0, right 0.30 at High gives 1.2, so right wins. A tie goes to right.
    const float r_left = f.lip_left / left.lip_trigger;
    const float r_right = f.lip_right / right.lip_trigger;
    const LipSide side = r_left > r_right ? LipSide::Left : LipSide::Right;
    const float r = std::max(r_left, r_right);
    if (!(r >= 1.0f)) {
      lip_candidate_.reset();
    } else if (lip_candidate_ != side) {
      lip_candidate_ = side;
      lip_candidate_since_ms_ = now;
    } else {
      const SensitivityRow& row = side == LipSide::Left ? left : right;
      if (since(now, lip_candidate_since_ms_) >= row.lip_hold_ms) {
        lips_armed_ = false;
        blink_started_ms_.reset();
        lip_candidate_.reset();
        cooldown_until_ms_ = now + row.cooldown_ms;
        // The inequality acts as a switch: with invert_lips set, the left side takes the lip_right
        // action, though hold and cooldown still come from the left row.
        const bool left_action = (side == LipSide::Left) != mapping_.invert_lips;
        write_readings(blink, f, 0);
        return fired(left_action ? mapping_.lip_left : mapping_.lip_right, mapping_.scroll_percent);
      }
    }
  }

  float progress = 0;
  if (blink_started_ms_ && blink_armed_)
    progress = std::min(static_cast<float>(since(now, *blink_started_ms_)) / static_cast<float>(eyes.blink_hold_ms), 1.0f);
  write_readings(blink, f, progress);
  return std::nullopt;
}

}  // namespace shared::gesture
