#include "client/src/theme/windows.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace client::theme {

namespace {
// Kept in the shield window's own storage: it marks the window a shield.
constexpr ImGuiID kShieldMark = 0x73686c64u;
// Kept in a blocking area's own storage: a click does not lift it, yet it lies among the floating
// windows, not beneath them as a shield does.
constexpr ImGuiID kWindowsOrderMark = 0x776f7264u;
}  // namespace

bool window_drawn_this_frame(const char* name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  return w && w->LastFrameActive == ImGui::GetFrameCount();
}

bool is_shield(const ImGuiWindow& w) { return w.StateStorage.GetBool(kShieldMark, false); }

bool in_floating_layer(const ImGuiWindow& w) {
  // (the toolkit's fallback window is begun in every frame and drawn in none)
  const bool counts = w.WasActive || (w.Active && !w.IsFallbackWindow);
  const bool lifted = !(w.Flags & ImGuiWindowFlags_NoBringToFrontOnFocus) || w.StateStorage.GetBool(kWindowsOrderMark, false);
  return counts && !(w.Flags & ImGuiWindowFlags_ChildWindow) && lifted && !is_shield(w);
}

bool above_the_chrome(const ImGuiWindow& w) {
  return in_floating_layer(w) || (is_shield(w) && (w.WasActive || w.Active));
}

void lay_current_window_as_shield() {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* self = ImGui::GetCurrentWindow();
  self->StateStorage.SetBool(kShieldMark, true);
  ImVector<ImGuiWindow*>& windows = g.Windows;
  ImGuiWindow** at = windows.find(self);
  if (at == windows.end()) return;
  windows.erase(at);
  int to = windows.Size;
  for (int i = 0; i < windows.Size; ++i)
    if (in_floating_layer(*windows[i])) {
      to = i;
      break;
    }
  windows.insert(windows.Data + to, self);
}

void lay_current_window_in_windows_order() {
  ImGuiWindow* self = ImGui::GetCurrentWindow();
  self->StateStorage.SetBool(kWindowsOrderMark, true);
  if (ImGui::IsWindowAppearing()) ImGui::BringWindowToDisplayFront(self);
}

}  // namespace client::theme
