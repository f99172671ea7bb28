#pragma once
// The drag handle of movable toolbars: its report, dots and colours.
#include <array>
#include <optional>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::ui::chrome {

struct GripReport {
  std::optional<theme::Vec2> drag;  // the pointer's movement this frame while dragged
  bool drag_stopped = false;
  bool double_clicked = false;
};

struct GripDots {
  std::array<theme::Vec2, 6> centers;
  float radius = 0;
  theme::Color32 color;
};
GripDots grip_dots(theme::Rect rect, float hover, theme::AppTheme theme);

inline constexpr const char* kRailGripTitle = "Move the toolbar";
inline constexpr const char* kRailGripText = "Drag to put it anywhere. Double-click to put it back.";

}  // namespace client::ui::chrome
