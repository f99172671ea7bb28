#pragma once
// The gesture engine: one camera frame's face readings in, at most one navigation action out.
// A long blink with both eyes, or the mouth held to one side, fires after its hold time; each
// gesture then waits for its cooldown and for the face to relax before it can fire again.
// Deterministic and single-threaded: its owner serialises access.
#include <cstdint>
#include <optional>

#include "shared/src/gesture/gesture_config.hpp"

namespace shared::gesture {

// One frame's face, as the face pipeline reads it: eye-closed and mouth-sideways scores in 0..1
// and the head's turn in degrees (90 when no face was found).
struct FaceFeatures {
  float eye_left = 0;
  float eye_right = 0;
  float lip_right = 0;
  float lip_left = 0;
  float yaw_deg = 0;
  bool operator==(const FaceFeatures&) const = default;
};

// A fired gesture: its action (never Disabled) and the clamped scroll share.
struct ExecutedScroll {
  NavAction action = NavAction::PageDown;
  float amount = 0.3f;
  bool operator==(const ExecutedScroll&) const = default;
};

// What the preferences' live meters show, rewritten by every update.
struct GestureReadings {
  float blink = 0;
  float lip_left = 0;
  float lip_right = 0;
  float blink_progress = 0;
  float blink_threshold = 0;
  float lip_left_threshold = 0;
  float lip_right_threshold = 0;
  bool away = false;
  bool operator==(const GestureReadings&) const = default;
};

// The thresholds, hold times and cooldown one sensitivity selects.
struct SensitivityRow {
  float closed;         // eyes count as closed at or above
  float open;           // eyes count as open again at or below
  std::uint64_t blink_hold_ms;
  float lip_trigger;    // a lip score divided by this must reach 1
  float lip_rearm;      // lips re-arm at or below
  std::uint64_t lip_hold_ms;
  std::uint64_t cooldown_ms;
};
const SensitivityRow& sensitivity_row(GestureSensitivity s);

// The scroll share as handed out: 0.05..1.0, 0.3 when not a number.
float clamped_amount(float scroll_percent);

enum class LipSide : std::uint8_t { Right, Left };

class GestureEngine {
 public:
  explicit GestureEngine(const GestureConfig& config = {});

  std::optional<ExecutedScroll> update(const FaceFeatures& f, std::uint64_t now_ms);
  // Everything but the pause and the configuration back to the start.
  void reset();
  // Pausing also drops the blink attempt and the lip candidate.
  void set_paused(bool paused);
  bool paused() const { return paused_; }
  // The configuration replaced in place, the timing state kept.
  void set_config(const GestureConfig& config);
  GestureConfig config() const { return {sensitivity_, mapping_}; }
  const GestureReadings& readings() const { return readings_; }

 private:
  void write_readings(float blink, const FaceFeatures& f, float progress);

  GestureActionMapping mapping_;
  GestureSensitivities sensitivity_;
  std::optional<std::uint64_t> blink_started_ms_;
  bool eyes_closed_ = false;
  bool blink_armed_ = true;
  bool lips_armed_ = true;
  std::optional<LipSide> lip_candidate_;
  std::uint64_t lip_candidate_since_ms_ = 0;
  std::uint64_t cooldown_until_ms_ = 0;
  bool paused_ = false;
  bool away_ = false;
  GestureReadings readings_;
};

}  // namespace shared::gesture
