#pragma once
// The small crossings between the toolkit and the theme's own records that the drawing files share:
// its vectors and ours, the window's draw list and the last item's rectangle.
#include "imgui.h"

#include "client/src/theme/shapes.hpp"

namespace client::theme {

inline ImVec2 iv(Vec2 v) { return {v.x, v.y}; }
inline Vec2 vv(ImVec2 v) { return {v.x, v.y}; }

// The draw list of the window being drawn.
inline ImDrawList* dl() { return ImGui::GetWindowDrawList(); }

// The rectangle of the item the toolkit drew last.
inline Rect last_rect() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

}  // namespace client::theme
