#pragma once
// The drag handle of movable toolbars: its report, dots and colours.
#include <array>
#include <optional>
#include <string_view>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"

struct ImGuiContext;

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

// The grip at the window's cursor: width x height points that sense clicks and drags, recorded
// under `name`; title and text form its hover card. It reports what the pointer did this frame.
GripReport grip(ImGuiContext* gui, std::string_view name, std::string_view title, std::string_view text,
                float width, float height, theme::AppTheme theme);

inline constexpr const char* kRailGripTitle = "Move the toolbar";
inline constexpr const char* kRailGripText = "Drag to put it anywhere. Double-click to put it back.";

}  // namespace client::ui::chrome
