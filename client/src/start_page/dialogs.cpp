#include "client/src/start_page/dialogs.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/widgets/base_controls.hpp"
#include "client/src/widgets/controls.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::start_page {
namespace {

using theme::last_rect;


// A window centred on the screen over the shield `shield_id`, in the given frame: its margins, its
// shadow, fill and outline painted under the content. The height follows the content.
void framed_modal(const char* id, const char* shield_id, float width, const theme::WindowFrame& f) {
  theme::shield(shield_id);
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos({io.DisplaySize.x / 2, io.DisplaySize.y / 2}, ImGuiCond_Always, {0.5f, 0.5f});
  ImGui::SetNextWindowSize({width, 0});
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {f.margin_left, f.margin_top});
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::SetWindowFocus();
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  const theme::Rect r{{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRectFullScreen();
  theme::paint(dl, theme::ShadowShape{r, f.rounding, f.shadow_offset, f.shadow_blur, f.shadow_spread, f.shadow_color});
  theme::paint(dl, theme::RectShape{r, f.rounding, f.fill, f.outline});
  dl->PopClipRect();
}

}  // namespace

theme::WindowFrame delete_confirm_frame(theme::AppTheme t) {
  using theme::from_unmultiplied;
  theme::WindowFrame f{};
  f.margin_left = f.margin_right = 24;
  f.margin_top = f.margin_bottom = 20;
  f.rounding = 12;
  f.shadow_offset = {0, 8};
  f.shadow_spread = 0;
  const bool dark = t == theme::AppTheme::DarkRosewood;
  f.shadow_blur = dark ? 24 : 20;
  f.shadow_color = from_unmultiplied(0, 0, 0, dark ? 150 : 50);
  switch (t) {
    case theme::AppTheme::DarkRosewood:
      f.fill = from_unmultiplied(25, 23, 21, 245), f.outline = {1, from_unmultiplied(110, 89, 24, 60)};
      break;
    case theme::AppTheme::IvoryWhite:
      f.fill = from_unmultiplied(253, 253, 253, 250), f.outline = {1, from_unmultiplied(41, 41, 43, 60)};
      break;
    case theme::AppTheme::SonataGold:
      f.fill = from_unmultiplied(248, 243, 235, 250), f.outline = {1, from_unmultiplied(75, 40, 7, 60)};
      break;
    case theme::AppTheme::Spruce:
      f.fill = from_unmultiplied(248, 243, 234, 250), f.outline = {1, from_unmultiplied(75, 40, 7, 60)};
      break;
    case theme::AppTheme::Nocturn:
      f.fill = from_unmultiplied(246, 249, 253, 250), f.outline = {1, from_unmultiplied(9, 51, 101, 60)};
      break;
  }
  return f;
}

std::string delete_room_body(bool for_everyone) {
  return for_everyone ? "This permanently deletes the room, its score and everyone's annotations, for every member. "
                        "It cannot be undone."
                      : "This removes the room from this device. The room itself and its members are not affected.";
}

DeleteRoomAnswer render_delete_room_confirm(std::string_view room_label, bool for_everyone, DeleteLayout* layout) {
  DeleteLayout scratch;
  DeleteLayout& out = layout ? *layout : scratch;
  out = DeleteLayout{};
  DeleteRoomAnswer answer = DeleteRoomAnswer::None;
  framed_modal("delete_room_confirm", "delete_room_shield", 380, delete_confirm_frame(theme::active_theme()));
  out.title = for_everyone ? fmt::format("Delete \"{}\"?", room_label) : fmt::format("Forget \"{}\"?", room_label);
  out.body = delete_room_body(for_everyone);
  ImGui::TextUnformatted(out.title.c_str());
  ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted(out.body.c_str());
  ImGui::PopTextWrapPos();
  if (::client::theme::button(for_everyone ? "Delete room" : "Forget room")) answer = DeleteRoomAnswer::Delete;
  out.remove = last_rect();
  ImGui::SameLine();
  if (::client::theme::button("Never mind")) answer = DeleteRoomAnswer::NeverMind;
  out.never_mind = last_rect();
  ImGui::End();
  return answer;
}

std::uint8_t render_create_room_prompt(bool library_has_scores, PromptLayout* layout) {
  PromptLayout scratch;
  PromptLayout& out = layout ? *layout : scratch;
  out = PromptLayout{};
  std::uint8_t result = kPromptOpen;
  framed_modal("create_room_prompt", "create_room_shield", 460, theme::modal_frame_for(theme::active_theme()));
  ImGui::TextUnformatted("Host");
  ImGui::TextUnformatted("Create a room");
  ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted(
      "A room is made from a PDF score. Open one and Tessaline creates the room, so everyone you invite sees the "
      "same pages and marks them up together, live.");
  ImGui::PopTextWrapPos();
  out.library_enabled = library_has_scores;
  out.library_subtitle =
      library_has_scores ? "Choose a score you have already added." : "Your library is empty — open a PDF to start.";
  ImGui::BeginDisabled(!library_has_scores);
  if (::client::theme::button(fmt::format("Pick from Local Library\n{}", out.library_subtitle).c_str(), {-1, 64}))
    result = kPromptLibrary;
  ImGui::EndDisabled();
  out.library = last_rect();
  if (::client::theme::button("Open a PDF File\nBrowse this computer for a score.", {-1, 64})) result = kPromptBrowse;
  out.browse = last_rect();
  if (::client::theme::button("Not now")) result = kPromptNotNow;
  out.not_now = last_rect();
  ImGui::End();
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) result = kPromptNotNow;
  return result;
}

std::size_t people_hidden(std::size_t count, bool expanded) {
  return (expanded || count <= kStripCollapsed) ? 0 : count - kStripCollapsed;
}

std::optional<std::string> strip_toggle_label(std::size_t count, bool expanded) {
  if (!expanded && people_hidden(count, expanded) > 0) return fmt::format("+{}", count - kStripCollapsed);
  if (expanded && count > kStripCollapsed) return std::string("\u2212");
  return std::nullopt;
}

std::pair<float, float> Band::pads() const {
  float tallest = std::max(left, right);
  return {std::max(tallest - left, 0.0f), std::max(tallest - right, 0.0f)};
}

bool Band::measured(float left_with_pad, float right_with_pad) {
  auto [pl, pr] = pads();
  float nl = left_with_pad - pl, nr = right_with_pad - pr;
  if (std::fabs(nl - left) > 0.5f || std::fabs(nr - right) > 0.5f) {
    left = nl;
    right = nr;
    return true;
  }
  return false;
}

}  // namespace client::start_page
