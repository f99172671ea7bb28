/*
 * Opens and closes a small auto-sized, undecorated window at a caller-chosen position, with
 * widgets submitted between the two calls. Each begin_card needs one end_card, which also undoes
 * the padding pushed at the start.
 */
#include "client/src/options_bar/card_window.hpp"
#include "client/src/theme/toolkit_bridge.hpp"

#include "imgui.h"
#include "imgui_internal.h"

namespace client::options_bar {

namespace {
using theme::iv;
using theme::vv;
}  // namespace

void begin_card(const char* name, theme::Vec2 at) {
  ImGui::SetNextWindowPos(iv(at));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 6));
  ImGui::Begin(name, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav);
  // Raised on every call, so windows focused later do not cover the card.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

theme::Rect end_card() {
  // Position and size must be read before End, which makes another window current.
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const theme::Rect r{vv(w->Pos), vv(w->Pos) + vv(w->Size)};
  ImGui::End();
  ImGui::PopStyleVar();
  return r;
}

}  // namespace client::options_bar
