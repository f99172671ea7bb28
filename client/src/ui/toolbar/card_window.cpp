#include "client/src/ui/toolbar/card_window.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"

#include "imgui.h"
#include "imgui_internal.h"

namespace client::ui::toolbar {

namespace {
using theme::iv;
using theme::vv;
}  // namespace

void begin_card(const char* name, theme::Vec2 at) {
  ImGui::SetNextWindowPos(iv(at));
  // The menu frame: the popup's corner radius, edge, fill and inner margin (the popup shadow is
  // laid under it after the frame).
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, style.PopupRounding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, style.PopupBorderSize);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, style.Colors[ImGuiCol_PopupBg]);
  ImGui::Begin(name, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav);
  // Lifted over what lies under it when it appears; after that it keeps its place among the
  // floating windows, so that one opened later (the row's own time list) lies above it.
  if (ImGui::IsWindowAppearing()) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  theme::frame_as_menu();
}

theme::Rect end_card() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const theme::Rect r{vv(w->Pos), vv(w->Pos) + vv(w->Size)};
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  return r;
}

}  // namespace client::ui::toolbar
