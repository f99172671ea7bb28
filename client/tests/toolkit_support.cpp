#include "client/tests/toolkit_support.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace client::toolkit_testing {

namespace sh = platform::shell;

bool click_in(platform::shell::Harness& h, const char* window, const char* label) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(h.imgui());
  ImGuiWindow* w = ImGui::FindWindowByName(window);
  const ImGuiID id = w ? w->GetID(label) : 0;
  ImGui::SetCurrentContext(previous);
  for (const sh::DrawnItem& item : h.last_items())
    if (id != 0 && item.id == id) {
      h.click({(item.rect.min_x + item.rect.max_x) / 2, (item.rect.min_y + item.rect.max_y) / 2});
      return true;
    }
  return false;
}

std::optional<theme::Rect> window_rect(platform::shell::Harness& h, const char* window) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(h.imgui());
  const ImGuiWindow* w = ImGui::FindWindowByName(window);
  std::optional<theme::Rect> r;
  if (w) r = theme::Rect{{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}};
  ImGui::SetCurrentContext(previous);
  return r;
}

std::optional<theme::Vec2> window_padding(platform::shell::Harness& h, const char* window) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(h.imgui());
  const ImGuiWindow* w = ImGui::FindWindowByName(window);
  std::optional<theme::Vec2> r;
  if (w) r = theme::Vec2{w->WindowPadding.x, w->WindowPadding.y};
  ImGui::SetCurrentContext(previous);
  return r;
}

}  // namespace client::toolkit_testing
