#pragma once
// The few drawing helpers that the account's screens and its sign-in screen share: a button that
// reports where it was drawn, and a one-line field over a string.
#include <string>

#include <imgui.h>

#include "client/src/theme/shapes.hpp"

namespace client::app::account::widgets {

inline theme::Rect last_item() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

inline bool button(const char* label, theme::Rect& where) {
  const bool pressed = ImGui::Button(label);
  where = last_item();
  return pressed;
}

// A one-line field over a string (the toolkit edits a fixed buffer).
inline void input(const char* label, std::string& value, ImGuiInputTextFlags flags = 0) {
  char buf[256] = {};
  value.copy(buf, sizeof buf - 1);
  if (ImGui::InputText(label, buf, sizeof buf, flags)) value = buf;
}

}  // namespace client::app::account::widgets
