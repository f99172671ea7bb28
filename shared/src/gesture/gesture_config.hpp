/*
 * Holds the settings the gesture engine copies when it is built or reconfigured: a sensitivity for
 * each gesture and the action that gesture fires.
 */
#pragma once
// Face gestures: how sensitive each one is and what it does.
#include "base/src/fields.hpp"

namespace shared::gesture {

// The order matters: sensitivity_row uses the value as an index into its table, from Low at 0 to
// Maximum at 4.
enum class GestureSensitivity { Low, Medium, High, UltraHigh, Maximum };
TESSALINE_ENUM(GestureSensitivity, Low, Medium, High, UltraHigh, Maximum)

enum class NavAction { ScrollDown, ScrollUp, PageDown, PageUp, Disabled };
TESSALINE_ENUM(NavAction, ScrollDown, ScrollUp, PageDown, PageUp, Disabled)

struct GestureSensitivities {
  GestureSensitivity long_blink = GestureSensitivity::Medium;
  GestureSensitivity lip_left = GestureSensitivity::Medium;
  GestureSensitivity lip_right = GestureSensitivity::Medium;
  TESSALINE_RECORD(GestureSensitivities, long_blink, lip_left, lip_right)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const GestureSensitivities&) const = default;
};

struct GestureActionMapping {
  NavAction long_blink = NavAction::PageDown;
  NavAction lip_right = NavAction::ScrollDown;
  NavAction lip_left = NavAction::ScrollUp;
  // Swaps the two lip actions only; each side of the mouth keeps its own sensitivity.
  bool invert_lips = false;
  // A share, not a number out of 100. It may lie outside 0.05..1.0 here, since the engine clamps
  // it when a gesture fires.
  float scroll_percent = 0.3f;
  TESSALINE_RECORD(GestureActionMapping, long_blink, lip_right, lip_left, invert_lips, scroll_percent)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const GestureActionMapping&) const = default;
};

struct GestureConfig {
  GestureSensitivities sensitivity;
  GestureActionMapping mapping;
  TESSALINE_RECORD(GestureConfig, sensitivity, mapping)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const GestureConfig&) const = default;
};

}  // namespace shared::gesture
