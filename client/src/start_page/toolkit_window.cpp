// The start page's drawing that reaches into the toolkit's window internals: the split row, whose
// columns each end at their own right edge, a window brought to the front, and a popup opened and
// drawn by its identifier.
#include "client/src/start_page/toolkit_window.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "imgui.h"
#include "imgui_internal.h"
#include "client/src/start_page/dialogs.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/src/theme/style.hpp"

namespace client::start_page {

void bring_current_window_to_front() { ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow()); }

void open_popup(ImGuiID id) { ImGui::OpenPopupEx(id); }

bool begin_popup(ImGuiID id, ImGuiWindowFlags flags) { return ImGui::BeginPopupEx(id, flags); }

void split_row(std::string_view key, const std::function<void(float)>& left, const std::function<void(float)>& right) {
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID id = ImGui::GetID(fmt::format("dashboard_split_row/{}", key).c_str());
  Band band{memory->GetFloat(id, 0), memory->GetFloat(id + 1, 0)};
  const auto [pad_left, pad_right] = band.pads();
  const float width = ImGui::GetContentRegionAvail().x, column = std::max((width - 24) / 2, 1.0f);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGuiWindow* win = ImGui::GetCurrentWindow();
  const float saved_content = win->ContentRegionRect.Max.x, saved_work = win->WorkRect.Max.x;
  // Each column's content ends at its own right edge.
  auto draw = [&](float x, const std::function<void(float)>& body, float pad) {
    ImGui::SetCursorScreenPos({x, at.y});
    win->ContentRegionRect.Max.x = win->WorkRect.Max.x = x + column;
    ImGui::BeginGroup();
    ImGui::Dummy({column, 0});
    body(pad);
    ImGui::EndGroup();
    return ImGui::GetItemRectSize().y;
  };
  const float measured_left = draw(at.x, left, pad_left);
  const float measured_right = draw(at.x + column + 24, right, pad_right);
  win->ContentRegionRect.Max.x = saved_content;
  win->WorkRect.Max.x = saved_work;
  ImGui::SetCursorScreenPos({at.x, at.y + std::max(measured_left, measured_right)});
  ImGui::Dummy({width, 0});
  if (band.measured(measured_left, measured_right)) {
    memory->SetFloat(id, band.left);
    memory->SetFloat(id + 1, band.right);
    theme::request_repaint();
  }
}

}  // namespace client::start_page
