#include "client/src/ui/chrome/grip.hpp"

#include <algorithm>
#include <string>

#include "client/src/ui/chrome/islands.hpp"
#include "client/src/ui/chrome/paint.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "platform/src/shell/cursors.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::ui::chrome {

GripDots grip_dots(theme::Rect r, float hover, theme::AppTheme t) {
  using theme::rgb;
  static constexpr std::array<theme::Color32, theme::kThemeCount> rest = {rgb(0x96, 0x8E, 0x84), rgb(0x58, 0x58, 0x5D),
                                                                          rgb(0x63, 0x55, 0x46), rgb(0x63, 0x55, 0x46),
                                                                          rgb(0x4A, 0x5E, 0x76)};
  static constexpr std::array<theme::Color32, theme::kThemeCount> active = {
      rgb(0xD2, 0xA0, 0x5C), rgb(0x56, 0x56, 0x5A), rgb(0x94, 0x55, 0x17), rgb(0x94, 0x55, 0x17),
      rgb(0x1C, 0x69, 0xC4)};
  const float h = std::clamp(hover, 0.0f, 1.0f);
  const std::size_t i = theme::theme_index(t);
  GripDots d;
  d.color = theme::lerp_opaque(rest[i], active[i], h);
  d.radius = 1.4f + 0.3f * h;
  const theme::Vec2 c = r.center();
  std::size_t k = 0;
  for (float dy : {-2.5f, 2.5f})
    for (float dx : {-5.0f, 0.0f, 5.0f}) d.centers[k++] = {c.x + dx, c.y + dy};
  return d;
}

GripReport grip(ImGuiContext* gui, std::string_view name, std::string_view title, std::string_view text,
                float width, float height, theme::AppTheme th) {
  GripReport out;
  const std::string id(name);
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  // True in the frame the press made on the grip is released over it: a click.
  const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(width, height));
  const theme::Rect r{theme::vv(pos), {pos.x + width, pos.y + height}};
  note_rect(gui, name, r);
  const bool active = ImGui::IsItemActive(), hovered = ImGui::IsItemHovered();
  const float t = theme::animate_bool(ImGui::GetItemID() ^ 0x686f7672u, hovered || active, theme::kHoverAnimationTime);
  theme::paint(ImGui::GetWindowDrawList(), grip_shapes(r, t, th));
  // The movement since the previous frame of the drag, measured from where the press was: the
  // pointer's jump onto the grip in the frame of the press is no movement.
  const uint32_t gid = ImGui::GetItemID();
  if (ImGui::IsItemActivated()) {
    theme::temp_set(gid ^ 0x6478u, 0);
    theme::temp_set(gid ^ 0x6479u, 0);
    theme::temp_set(gid ^ 0x647Au, 0);
    // Whether this press is the second of a double click; the click it starts completes it.
    theme::temp_set(gid ^ 0x647Bu, ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) ? 1 : 0);
  }
  theme::Vec2 moved{0, 0};
  if (active && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0)) {
    const ImVec2 total = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0);
    const float px = static_cast<float>(theme::temp_get(gid ^ 0x6478u).value_or(0));
    const float py = static_cast<float>(theme::temp_get(gid ^ 0x6479u).value_or(0));
    theme::temp_set(gid ^ 0x6478u, total.x);
    theme::temp_set(gid ^ 0x6479u, total.y);
    moved = theme::Vec2{total.x - px, total.y - py};
    if (moved.x != 0 || moved.y != 0) theme::temp_set(gid ^ 0x647Au, 1);
  }
  // Once the press has moved the grip it is dragged until released, and every frame of the drag
  // reports that frame's movement, nothing when the pointer stood still.
  if (active && theme::temp_get(gid ^ 0x647Au).value_or(0) != 0) out.drag = moved;
  // A press released where it was pressed was a click, not a drag: nothing to stop.
  out.drag_stopped = ImGui::IsItemDeactivated() && theme::temp_get(gid ^ 0x647Au).value_or(0) != 0;
  // The double click is reported in the frame its second click completes, never after a drag.
  out.double_clicked = clicked && theme::temp_get(gid ^ 0x647Bu).value_or(0) != 0 &&
                       theme::temp_get(gid ^ 0x647Au).value_or(0) == 0;
  // The closed hand once the press has moved the grip; a press held still is not yet a drag.
  const bool dragging = active && theme::temp_get(gid ^ 0x647Au).value_or(0) != 0;
  if (hovered || active) ImGui::SetMouseCursor(dragging ? platform::shell::kCursorGrabbing : platform::shell::kCursorGrab);
  theme::Response resp;
  resp.id = ImGui::GetItemID();
  resp.rect = r;
  resp.hovered = hovered;
  resp.fancy_hover_card(title, "", text);
  return out;
}

}  // namespace client::ui::chrome
