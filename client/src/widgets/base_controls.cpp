#include "client/src/widgets/base_controls.hpp"

#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include <utility>

#include "imgui_internal.h"

namespace client::widgets {

namespace {

// The state the widget of `id` is in, as far as it is known before the widget runs: pressed
// while it holds the pointer, hovered when the pointer was over it in the last frame.
theme::WidgetState state_before(ImGuiID id) {
  const ImGuiContext& g = *GImGui;
  if (g.ActiveId == id) return theme::WidgetState::Pressed;
  if (g.HoveredIdPreviousFrame == id) return theme::WidgetState::Hovered;
  return theme::WidgetState::Idle;
}

// The state after the widget ran, from its own item flags.
theme::WidgetState state_after() {
  if (ImGui::IsItemActive()) return theme::WidgetState::Pressed;
  if (ImGui::IsItemHovered()) return theme::WidgetState::Hovered;
  return theme::WidgetState::Idle;
}

void outline(ImVec2 min, ImVec2 max, const theme::StateLook& look) {
  if (look.outline_width <= 0 || look.outline.a == 0) return;
  ImGui::GetWindowDrawList()->AddRect(min, max, theme::to_toolkit(look.outline), ImGui::GetStyle().FrameRounding, 0,
                                      look.outline_width);
}

// Runs a framed widget with the text of its state, its own frame border off, then outlines the
// frame in the state the widget ended in. The text is the state known before the call (a
// change of state shows its text colour from the next frame, which is asked for at once).
template <class Widget, class Frame>
bool framed(const char* label, Widget&& widget, Frame&& frame_of) {
  const theme::AppTheme theme = theme::active_theme();
  const theme::WidgetState before = state_before(ImGui::GetID(label));
  ImGui::PushStyleColor(ImGuiCol_Text, theme::to_toolkit(theme::widget_look(theme, before).text));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  const bool result = widget();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  const theme::WidgetState after = state_after();
  const auto [min, max] = frame_of();
  outline(min, max, theme::widget_look(theme, after));
  if (after != before) theme::request_repaint();
  return result;
}

std::pair<ImVec2, ImVec2> item_rect() { return {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}; }

}  // namespace

bool button(const char* label, ImVec2 size) {
  return framed(
      label, [&] { return ImGui::Button(label, size); }, item_rect);
}

bool checkbox(const char* label, bool* value) {
  // The outline goes round the box, which is square and one frame high at the item's start.
  return framed(
      label, [&] { return ImGui::Checkbox(label, value); },
      [] {
        const ImVec2 min = ImGui::GetItemRectMin();
        const float side = ImGui::GetFrameHeight();
        return std::pair{min, ImVec2(min.x + side, min.y + side)};
      });
}

bool selectable(const char* label, bool selected, ImGuiSelectableFlags flags, ImVec2 size) {
  const theme::AppTheme theme = theme::active_theme();
  const theme::StateLook look = selected ? theme::selection_look(theme) : theme::widget_look(theme, state_before(ImGui::GetID(label)));
  ImGui::PushStyleColor(ImGuiCol_Text, theme::to_toolkit(look.text));
  const bool result = ImGui::Selectable(label, selected, flags, size);
  ImGui::PopStyleColor();
  if (selected) outline(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), theme::selection_look(theme));
  return result;
}

}  // namespace client::widgets
