#include "client/src/theme/windows.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace client::theme {

bool window_drawn_this_frame(const char* name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  return w && w->LastFrameActive == ImGui::GetFrameCount();
}

}  // namespace client::theme
