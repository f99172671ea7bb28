/*
 * Draws the full-width strip at the top of the display and the zoom field that can sit in it, both
 * coloured from the active theme's palette. render_toolbox sets up the window and runs the
 * caller's body inside it, while strip_zoom submits its field to whatever window is current, so it
 * belongs in such a body. Every style, colour and font push is matched by a pop before return.
 */
#include "client/src/options_bar/toolbox_strip.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/wood.hpp"
#include "client/src/theme/toolkit_bridge.hpp"

namespace client::options_bar {

namespace {

using theme::hex;
using theme::iv;
using theme::vv;

}  // namespace

StripColors strip_colors(AppTheme theme) {
  // Rows are picked by theme_index, so their order must follow that index.
  static const std::array<StripColors, theme::kThemeCount> kColors = {{
      {hex(0x201B17), hex(0x5A4A38), hex(0x141110), hex(0xD2A05C), hex(0xEDE4D6), hex(0x968E84)},
      {hex(0xEAEAED), hex(0xD2D2D7), hex(0xE2E2E6), hex(0x56565A), hex(0x1C1C1F), hex(0x58585D)},
      {hex(0xEFE6D8), hex(0xD8C8B0), hex(0xE5DAC8), hex(0x945517), hex(0x271F17), hex(0x635546)},
      {hex(0xEFE6D8), hex(0xD8C8B0), hex(0xE5DAC8), hex(0x945517), hex(0x271F17), hex(0x635546)},
      {hex(0xE8F0F8), hex(0xCCDAEA), hex(0xDEE8F2), hex(0x1C69C4), hex(0x142234), hex(0x4A5E76)},
  }};
  return kColors[theme::theme_index(theme)];
}

// Takes a long long so that clamping happens before narrowing: 5000000000 becomes kZoomMaxPercent
// instead of wrapping in an int.
int clamp_zoom_percent(long long percent) {
  return int(std::clamp<long long>(percent, kZoomMinPercent, kZoomMaxPercent));
}

// In full screen it returns nullopt without running body; otherwise it returns the strip's
// rectangle in display coordinates.
std::optional<Rect> render_toolbox(bool full_screen, const std::function<void()>& body) {
  if (full_screen) return std::nullopt;
  const StripColors c = strip_colors(theme::active_theme());
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(display.x, kStripHeight));
  // Begin reads these window styles, so they must be pushed before it.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 3));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, theme::to_toolkit(c.fill));
  ImGui::PushStyleColor(ImGuiCol_Border, theme::to_toolkit(c.border));
  ImGui::Begin("##toolbox_strip", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBringToFrontOnFocus);
  const Rect strip{{0, 0}, {display.x, kStripHeight}};
  // Fine horizontal grain along the strip, stronger than the board's.
  theme::wood_panel_here(strip, theme::GrainOptions{2.0f, true, false, false});
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(5, 3));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 0));
  // An empty body still leaves a painted strip. Body must pop whatever it pushes, because the
  // counted pops below assume an unchanged stack.
  if (body) body();
  ImGui::PopStyleVar(2);
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(3);
  return strip;
}

bool strip_zoom(int& percent) {
  const StripColors c = strip_colors(theme::active_theme());
  int value = clamp_zoom_percent(percent);
  ImGui::PushFont(theme::font_for(theme::Family::Proportional, 12.5f));
  const float fs = ImGui::GetFontSize();
  // Padding brings the field to 20 pixels high: a 12.5 font gets (20 - 12.5) / 2 = 3.75 above and
  // below. Fonts over 18 keep 1 pixel and grow taller.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(5, std::max(1.0f, (20 - fs) / 2)));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 10);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  for (ImGuiCol k : {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive})
    ImGui::PushStyleColor(k, theme::to_toolkit(c.field));
  ImGui::PushStyleColor(ImGuiCol_Text, theme::to_toolkit(c.secondary));
  // Sized for "500%" plus 14 pixels, 10 of which go to the side padding.
  ImGui::SetNextItemWidth(theme::measure_text("500%", 12.5f).x + 14);
  const bool edited = ImGui::DragInt("##zoom", &value, 5.0f, kZoomMinPercent, kZoomMaxPercent, "%d%%",
                                     ImGuiSliderFlags_AlwaysClamp);
  const bool lit = ImGui::IsItemHovered() || ImGui::IsItemActive();
  const Rect r{vv(ImGui::GetItemRectMin()), vv(ImGui::GetItemRectMax())};
  // The outline is drawn by hand after the field because hover and active state are known only
  // once the item exists.
  ImGui::GetWindowDrawList()->AddRect(iv(r.min), iv(r.max), theme::to_toolkit(lit ? c.accent : c.border), 10, 0, 1);
  // Three frame colours plus the text colour.
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar(3);
  ImGui::PopFont();
  value = clamp_zoom_percent(value);
  // The caller's value changes only on an edit that yields a different number. An out-of-range
  // percent is shown clamped but not written back until then.
  if (!edited || value == percent) return false;
  percent = value;
  return true;
}

}  // namespace client::options_bar
