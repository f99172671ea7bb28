/*
 * Paints the strip across the top of the window and the zoom percentage field that can sit in it.
 * render_toolbox opens the panel, lays a grain over it and hands the caller's callback the row to
 * draw in; strip_zoom draws its field into the ImGui window that is current, so it has to run
 * between that window's Begin and End. Both take their colours from strip_colors for the active
 * theme. A percentage is clamped on its way into the field and again on its way out, so a value
 * written back lies within the range.
 */
#include "client/src/ui/toolbar/toolbox_strip.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/wood.hpp"
#include "client/src/theme/toolkit_bridge.hpp"

namespace client::ui::toolbar {

namespace {

using theme::hex;
using theme::iv;
using theme::vv;

}  // namespace

StripColors strip_colors(AppTheme theme) {
  // One row per theme, picked by theme_index, so the rows must stay in the order of that index.
  // Within a row the colours fill StripColors by position: fill, border, field, accent, secondary,
  // muted.
  static const std::array<StripColors, theme::kThemeCount> kColors = {{
      {hex(0x201B17), hex(0x5A4A38), hex(0x141110), hex(0xD2A05C), hex(0xEDE4D6), hex(0x968E84)},
      {hex(0xEAEAED), hex(0xD2D2D7), hex(0xE2E2E6), hex(0x56565A), hex(0x1C1C1F), hex(0x58585D)},
      {hex(0xEFE6D8), hex(0xD8C8B0), hex(0xE5DAC8), hex(0x945517), hex(0x271F17), hex(0x635546)},
      {hex(0xEFE6D8), hex(0xD8C8B0), hex(0xE5DAC8), hex(0x945517), hex(0x271F17), hex(0x635546)},
      {hex(0xE8F0F8), hex(0xCCDAEA), hex(0xDEE8F2), hex(0x1C69C4), hex(0x142234), hex(0x4A5E76)},
  }};
  return kColors[theme::theme_index(theme)];
}

int clamp_zoom_percent(long long percent) {
  // Clamps while the value is still a long long, so a number too large for an int, such as
  // 5000000000, becomes 500 before the narrowing.
  return int(std::clamp<long long>(percent, kZoomMinPercent, kZoomMaxPercent));
}

std::optional<Rect> render_toolbox(bool full_screen, const std::function<void(const Rect& row)>& body) {
  if (full_screen) return std::nullopt;
  const StripColors c = strip_colors(theme::active_theme());
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(display.x, kStripHeight));
  // Begin reads these three variables and two colours, so they are pushed before it and popped
  // after End. The frame padding and item spacing further down are for the body and come off while
  // the window is still open.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, kStripMarginY));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, theme::to_toolkit(c.fill));
  ImGui::PushStyleColor(ImGuiCol_Border, theme::to_toolkit(c.border));
  // NoBringToFrontOnFocus keeps a click on the strip from raising it over windows that float above
  // it.
  ImGui::Begin("##toolbox_strip", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBringToFrontOnFocus);
  const Rect strip{{0, 0}, {display.x, kStripHeight}};
  // Fine horizontal grain along the strip, stronger than the board's.
  theme::wood_panel_here(strip, theme::GrainOptions{2.0f, true, false, false});
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(5, 3));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 0));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const Rect row{vv(at), {at.x + ImGui::GetContentRegionAvail().x, at.y + kStripRowHeight}};
  // Calling an empty std::function throws, so without a body the bare panel is drawn.
  if (body) body(row);
  ImGui::PopStyleVar(2);
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(3);
  return strip;
}

namespace {

// The zoom field's look: 20 points high, with 5 points across and 1 down between its text and its
// edge (the height wins while the text is shorter than 18 points, and the text sits centred).
constexpr float kFieldHeight = 20, kFieldMarginX = 5, kFieldMarginY = 1, kFieldRadius = 10, kFieldText = 12.5f;

// A drag-and-type field over a whole percentage, drawn here: the toolkit's own drag field is
// always exactly its text's height plus the margins, so it cannot be 20 points high with a margin
// of 1. A press and drag moves the value 5 per point; a double click, a Ctrl+click or Tab types it
// (Enter keeps the number typed, clamped to the range).
bool zoom_field(int& value, const StripColors& c) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiID id = window->GetID("##zoom");
  const float width = theme::measure_text("500%", kFieldText).x + 14;
  // For 12.5-point text this is max(20, 14.5) = 20, and the baseline offset given to ItemSize is
  // (20 - 12.5) / 2 = 3.75, which lines the text up with its neighbours.
  const float height = std::max(kFieldHeight, ImGui::GetFontSize() + 2 * kFieldMarginY);
  const ImVec2 at = window->DC.CursorPos;
  const ImRect box(at, ImVec2(at.x + width, at.y + height));
  ImGui::ItemSize(box.GetSize(), (height - ImGui::GetFontSize()) / 2);
  if (!ImGui::ItemAdd(box, id, &box, ImGuiItemFlags_Inputable)) return false;
  const bool hovered = ImGui::ItemHoverable(box, id);
  bool typing = ImGui::TempInputIsActive(id);
  if (!typing) {
    const bool tabbed = (g.LastItemData.StatusFlags & ImGuiItemStatusFlags_FocusedByTabbing) != 0;
    const bool pressed = hovered && g.IO.MouseClicked[0];
    const bool twice = hovered && g.IO.MouseClickedCount[0] == 2;
    if (tabbed || pressed || twice || g.NavActivateId == id || g.NavActivateInputId == id) {
      // DragBehavior moves the value only while this id is the active one, so the press claims it
      // here. The release needs no code: DragBehavior drops the active id when the button comes
      // up.
      ImGui::SetActiveID(id, window);
      ImGui::SetFocusID(id, window);
      ImGui::FocusWindow(window);
      typing = tabbed || twice || (pressed && g.IO.KeyCtrl) || g.NavActivateInputId == id;
    }
  }
  const bool lit = hovered || g.ActiveId == id;
  ImDrawList* draw = window->DrawList;
  draw->AddRectFilled(box.Min, box.Max, theme::to_toolkit(c.field), kFieldRadius);
  bool changed = false;
  if (typing) {
    const int min = kZoomMinPercent, max = kZoomMaxPercent;
    // The text input places its text by the frame padding, so the vertical part is worked out to
    // centre the text in the box.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(kFieldMarginX, (height - ImGui::GetFontSize()) / 2));
    changed = ImGui::TempInputScalar(box, id, "##zoom", ImGuiDataType_S32, &value, "%d", &min, &max);
    ImGui::PopStyleVar();
  } else {
    const int min = kZoomMinPercent, max = kZoomMaxPercent;
    changed = ImGui::DragBehavior(id, ImGuiDataType_S32, &value, 5.0f, &min, &max, "%d", ImGuiSliderFlags_AlwaysClamp);
    if (changed) ImGui::MarkItemEdited(id);
    const std::string shown = std::to_string(value) + "%";
    const ImVec2 inner_min(box.Min.x + kFieldMarginX, box.Min.y + kFieldMarginY);
    const ImVec2 inner_max(box.Max.x - kFieldMarginX, box.Max.y - kFieldMarginY);
    ImGui::RenderTextClipped(inner_min, inner_max, shown.data(), shown.data() + shown.size(), nullptr,
                             ImVec2(0.5f, 0.5f));
  }
  draw->AddRect(box.Min, box.Max, theme::to_toolkit(lit ? c.accent : c.border), kFieldRadius, 0, 1);
  return changed;
}

}  // namespace

bool strip_zoom(int& percent) {
  const StripColors c = strip_colors(theme::active_theme());
  int value = clamp_zoom_percent(percent);
  ImGui::PushFont(theme::font_for(theme::Family::Proportional, kFieldText));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, kFieldRadius);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  // These fills are for the typing state, where the toolkit's text input paints its own frame; one
  // colour for rest, hover and active keeps it looking like the field drawn by hand.
  for (ImGuiCol k : {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive})
    ImGui::PushStyleColor(k, theme::to_toolkit(c.field));
  ImGui::PushStyleColor(ImGuiCol_Text, theme::to_toolkit(c.secondary));
  const bool edited = zoom_field(value, c);
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar(2);
  ImGui::PopFont();
  value = clamp_zoom_percent(value);
  // A percentage that comes in out of range, say 10, is shown as 20 but stays 10 in the caller's
  // variable until the user edits the field.
  if (!edited || value == percent) return false;
  percent = value;
  return true;
}

}  // namespace client::ui::toolbar
