#include "client/src/start_page/dialogs.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/src/ui/widgets/base_controls.hpp"
#include "imgui.h"

namespace client::start_page {
namespace {

theme::Rect last_rect() {
  ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

void centred_modal(const char* id, float width) {
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos({io.DisplaySize.x / 2, io.DisplaySize.y / 2}, ImGuiCond_Always, {0.5f, 0.5f});
  ImGui::SetNextWindowSize({width, 0});
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::SetWindowFocus();
}

}  // namespace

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
  centred_modal("delete_room_confirm", 380);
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
  centred_modal("create_room_prompt", 460);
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
