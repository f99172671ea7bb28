#pragma once
// The preferences window's own state (none of it is saved): the tab shown, the live meters'
// peaks, the pedal learning seen, and where the last frame drew the window and its controls.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "client/src/preferences/preferences_controls.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::preferences {

struct PreferencesWindowState {
  // The tab shown (a page's one-byte value; Auto Page Turn at start), kept while the program runs.
  std::uint8_t page = 2;
  // The highest levels the live meters saw since the window opened: eyes closed, lips left and
  // lips right; and the highest head tilts up and down.
  std::array<float, 3> gesture_peaks{};
  std::array<float, 2> head_peaks{};
  // Whether a pedal key was being learned in the last frame (its Escape is the learning's).
  bool learning_seen = false;
  // Where the window, its tabs, switches and chips were drawn last, by label (for pointer scripts).
  std::vector<DrawnControl> drawn;
  theme::Rect window, hands_free_switch, acoustic_switch, status_switch;
  // A theme picked on the Display page in this frame, stored and saved at once and installed as
  // soon as the window has given back the style changes it made while drawing.
  std::optional<theme::AppTheme> picked_theme;
};

}  // namespace client::preferences
