#include "client/src/document_actions/setlist_pill.hpp"

#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"

namespace client::document_actions {

namespace {

constexpr float kGap = 6;
constexpr float kNextWidth = 200;
constexpr float kTextSize = 12;
constexpr float kButtonHeight = 27;  // the compact buttons' height, which the texts are centred on

// Moves the next text down so that its line sits in the middle of the buttons beside it.
void centre_text(float size) {
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.0f, (kButtonHeight - size) / 2 - 2));
}

}  // namespace

SetlistPresses setlist_controls_row(const SetlistControls& c, ImDrawList& area) {
  SetlistPresses presses;
  const theme::Tokens tk = theme::tokens();
  theme::Color32 wash = tk.accent;
  wash.a = 30;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kGap, 2));
  const ImVec2 start = ImGui::GetCursorScreenPos();
  ImDrawList* dl = &area;
  // The frame is painted under the row once its size is known.
  ImDrawListSplitter layers;
  layers.Split(dl, 2);
  layers.SetCurrentChannel(dl, 1);
  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(8 - kGap, 2));
  ImGui::SameLine();
  centre_text(15);
  theme::label({"\u266b", 15, tk.accent});
  ImGui::SameLine();
  centre_text(kTextSize);
  theme::label({c.position, kTextSize, tk.text_strong}).fancy_tooltip("Playing a setlist");
  ImGui::SameLine();
  ImGui::BeginDisabled(!c.previous);
  if (theme::secondary_compact("Previous score").fancy_tooltip(c.back_tooltip).clicked && c.previous)
    presses.previous = true;
  ImGui::EndDisabled();
  if (c.next) {
    const std::string whole = fmt::format("Next: {}", *c.next);
    const std::string shown = theme::elide_to_width(
        whole, kNextWidth, [](std::string_view t) { return theme::measure_text(t, kTextSize).x; });
    ImGui::SameLine();
    centre_text(kTextSize);
    theme::label({shown, kTextSize, tk.text_muted}).fancy_tooltip(whole);
    ImGui::SameLine();
    if (theme::primary_small("Next score").clicked) presses.next = true;
  }
  ImGui::SameLine();
  if (theme::secondary_compact("End setlist").clicked) presses.end = true;
  ImGui::SameLine();
  ImGui::Dummy(ImVec2(8 - kGap, 2));
  ImGui::EndGroup();
  const ImVec2 end = ImGui::GetItemRectMax();
  layers.SetCurrentChannel(dl, 0);
  // The wash keeps the accent's stored bytes at alpha 30, so it adds a tint of the accent's light:
  // the theme's painter draws it so.
  theme::paint(dl, theme::RectShape{{{start.x, start.y - 2}, {end.x, end.y + 2}}, 14, wash, {1, tk.accent}});
  layers.Merge(dl);
  ImGui::PopStyleVar();
  return presses;
}

}  // namespace client::document_actions
