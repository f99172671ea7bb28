#include "client/src/tools/page_response_gui.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace client::tools {

PageResponse page_response(uint16_t page, const std::string& id, const ScreenRect& rect, PageGestureMemory& m,
                           bool covered) {
  PageResponse r;
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(rect.x, rect.y));
  const bool blocked = covered && ImGui::GetActiveID() != ImGui::GetID(id.c_str());
  if (blocked) ImGui::BeginDisabled();
  ImGui::InvisibleButton(id.c_str(), ImVec2(std::max(rect.w, 1.0f), std::max(rect.h, 1.0f)),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  if (blocked) ImGui::EndDisabled();
  ImGui::SetCursorScreenPos(cursor);

  const Vec2 mouse{io.MousePos.x, io.MousePos.y};
  // Which page the pointer is on, this frame or the one before (a page drawn later this frame
  // has not looked yet): a drag let go over another page than its own lays nothing.
  const int frame = ImGui::GetFrameCount();
  if (rect.contains(mouse)) {
    m.under_pointer = page;
    m.under_pointer_frame = frame;
  } else {
    r.on_other_page = m.under_pointer && *m.under_pointer != page && m.under_pointer_frame >= frame - 1;
  }
  r.hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  if (ImGui::IsItemActivated() && io.MouseDown[0]) {
    m.pressed = page;
    m.dragging = false;
    // The toolkit flags a double click on the frame of its second press only; a tool that acts on
    // the click that press ends in, which may come frames later, is told so then.
    m.double_press = io.MouseDoubleClicked[0];
  }
  const bool ours = m.pressed == page;
  if (ours && active && io.MouseDown[0]) {
    r.primary_down = true;
    r.press_origin = Vec2{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
    if (!m.dragging && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
      m.dragging = true;
      r.drag_started = true;
    }
    if (m.dragging) {
      r.dragged = true;
      r.drag_delta = Vec2{io.MouseDelta.x, io.MouseDelta.y};
    }
  }
  if (ours && ImGui::IsItemDeactivated()) {
    // Released this frame: a drag ends, and a press that never moved past the threshold, let go
    // over the page, is a click.
    if (m.dragging) {
      r.drag_stopped = true;
    } else if (r.hovered || rect.contains(mouse)) {
      r.clicked = true;
      r.double_click_released = m.double_press;
      r.press_origin = Vec2{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
    }
    m.pressed.reset();
    m.dragging = false;
    m.double_press = false;
  }
  r.any_released = io.MouseReleased[0] || io.MouseReleased[1] || io.MouseReleased[2];
  r.double_clicked = r.hovered && io.MouseDoubleClicked[0];
  r.secondary_clicked = r.hovered && io.MouseReleased[1] && !ImGui::IsMouseDragPastThreshold(ImGuiMouseButton_Right);
  r.middle_clicked = r.hovered && io.MouseReleased[2] && !ImGui::IsMouseDragPastThreshold(ImGuiMouseButton_Middle);
  if (r.hovered) r.hover_pos = mouse;
  if (r.hovered || r.primary_down || r.drag_stopped || r.clicked) r.interact_pos = mouse;
  return r;
}

PageGui page_gui() {
  const ImGuiIO& io = ImGui::GetIO();
  return {io.KeyShift, ImGui::GetTime()};
}

}  // namespace client::tools
