#include "client/src/theme/color_picker.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/item.hpp"
#include "base/src/whole_numbers.hpp"

namespace client::theme {

namespace {

// The styles pushed by style_color_picker_popup, innermost last, with the window font scale each
// replaced.
struct PushedPickerStyle {
  PickerStyle style;
  float font_scale = 1;
};
std::vector<PushedPickerStyle>& pushed_picker_styles() {
  static std::vector<PushedPickerStyle> s;
  return s;
}

}  // namespace

PickerStyle picker_style_for_theme() {
  const theme::Tokens t = theme::tokens();
  // The library fields' visuals first: the text field's background and the outline of a field
  // being edited stay theirs; the widgets' looks below are the picker's own.
  const FieldStyle fields = fields_styled_by(style_library_fields);
  PickerStyle s;
  s.field_background = fields.background;
  s.selection_outline = {1, fields.selection_outline};
  s.window_fill = t.surface;
  s.window_outline = {1, t.border};
  s.window_rounding = 24;
  s.still = {t.surface, {1, t.border}, t.text_muted, fields.rounding};
  s.idle = {t.field, {1, t.border}, t.text, 4};
  s.hovered = {t.surface_alt, {1, t.accent}, t.text_strong, 4};
  s.pressed = {t.surface_alt, {1.5f, t.accent}, t.text_strong, 4};
  return s;
}

PickerStyle current_picker_style() {
  const std::vector<PushedPickerStyle>& s = pushed_picker_styles();
  return s.empty() ? picker_style_for_theme() : s.back().style;
}

void style_color_picker_popup() {
  const PickerStyle s = picker_style_for_theme();
  ImFont* font = theme::font_for(theme::Family::Proportional, s.body_size);
  ImGui::PushFont(font);
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  pushed_picker_styles().push_back({s, w->FontWindowScale});
  ImGui::SetWindowFontScale(s.body_size / std::max(font->FontSize * ImGui::GetIO().FontGlobalScale, 1.0f));
  // What the toolkit's own widgets inside take of the style.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, theme::iv(s.item_spacing));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, theme::iv(s.button_padding));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, s.idle.rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, s.idle.outline.width);
  // The windows a widget of the picker opens.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(s.window_margin, s.window_margin));
  ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, s.window_rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, s.window_outline.width);
  const auto col = [](ImGuiCol slot, theme::Color32 c) { ImGui::PushStyleColor(slot, theme::to_toolkit(c)); };
  col(ImGuiCol_PopupBg, s.window_fill);
  col(ImGuiCol_Border, s.window_outline.color);
  col(ImGuiCol_FrameBg, s.idle.fill);
  col(ImGuiCol_FrameBgHovered, s.hovered.fill);
  col(ImGuiCol_FrameBgActive, s.pressed.fill);
  col(ImGuiCol_Text, s.idle.text);
  col(ImGuiCol_TextDisabled, s.still.text);
}

void pop_color_picker_popup_style() {
  ImGui::PopStyleColor(7);
  ImGui::PopStyleVar(7);
  std::vector<PushedPickerStyle>& s = pushed_picker_styles();
  if (!s.empty()) {
    ImGui::SetWindowFontScale(s.back().font_scale);
    s.pop_back();
  }
  ImGui::PopFont();
}

void render_color_picker_popup_header(theme::Color32 c) {
  // One row of the interactive height, its two labels centred in it.
  const float row_height = current_picker_style().interact_size.y;
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float w = ImGui::GetContentRegionAvail().x;
  const float m = p.y + row_height / 2;
  ImGui::SetCursorScreenPos(ImVec2(p.x, m - theme::measure_text("C", 11).y / 2));
  eyebrow("CUSTOM COLOUR");
  theme::draw_text_anchored(theme::dl(), {p.x + w, m}, {1, 0.5f}, theme::to_hex(c), 11, theme::tokens().text_muted,
                            theme::Family::Monospace);
  ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + row_height + ImGui::GetStyle().ItemSpacing.y));
  rule();
}

// ---------------------------------------------------------------------------------------------
// The picker

bool color_picker(std::string_view id_text, float rgba[4], AlphaMode alpha) {
  const PickerStyle s = current_picker_style();
  ImGui::PushID(id_text.data(), id_text.data() + id_text.size());
  ImGuiColorEditFlags flags = ImGuiColorEditFlags_DisplayRGB | ImGuiColorEditFlags_InputRGB | ImGuiColorEditFlags_Uint8;
  flags |= alpha == AlphaMode::Opaque ? ImGuiColorEditFlags_NoAlpha : ImGuiColorEditFlags_AlphaBar;
  ImGui::SetNextItemWidth(s.slider_width);
  const bool changed = ImGui::ColorPicker4("##colour_picker", rgba, flags);
  ImGui::PopID();
  return changed;
}

bool color_picker_button(std::string_view id, theme::Color32& color, AlphaMode alpha) {
  theme::Tokens t = theme::tokens();
  ImGui::PushID(id.data(), id.data() + id.size());
  uint32_t popup = ImGui::GetID("##popup");
  bool open = open_popup() == popup;
  Response r = allocate_item(ImGui::GetID("##swatch"), kColorButtonSize, true);
  theme::paint(theme::dl(), theme::RectShape{r.rect.shrink(2), 3, theme::opaque(color), {}});
  theme::paint(theme::dl(), theme::RectShape{r.rect.shrink(1), 4, theme::kTransparent,
                                             (open || r.hovered) ? theme::Stroke{2, t.accent} : theme::Stroke{1, t.border}});
  r.fancy_tooltip("Any colour");
  if (r.clicked) set_open_popup(open ? std::nullopt : std::optional<uint32_t>(popup));
  bool changed = false;
  // The popup's scope takes the picker's style, and the popup's inside takes it again: the
  // popup's own frame below is drawn from the base style.
  style_color_picker_popup();
  if (open_popup() == popup) {
    popup_shown();
    ImGui::SetNextWindowPos(ImVec2(r.rect.min.x, r.rect.max.y));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
    ImGui::Begin("##colour_popup", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoMove);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    // The frame is the base style's popup frame, its window fill among it (the scope's picker
    // style has its own); what is inside takes the picker's own style.
    draw_popup_frame({theme::vv(w->Pos), theme::vv(w->Pos) + theme::vv(w->Size)}, 10,
                     theme::window_fill(theme::active_theme()));
    style_color_picker_popup();
    // At least 210 wide: the content's extent grows without an item, whose spacing would push the
    // header down from the popup's margin.
    w->DC.CursorMaxPos.x = std::max(w->DC.CursorMaxPos.x, w->DC.CursorPos.x + 210);
    render_color_picker_popup_header(color);
    // The picker edits the unmultiplied colour; ours is stored premultiplied, in linear light
    // both ways, as every other conversion of the drawing layer: a colour taken out and put back
    // keeps its hue and lightness whatever its alpha.
    const theme::Color32 shown = theme::unmultiplied_opaque(color);
    float f[4] = {shown.r / 255.0f, shown.g / 255.0f, shown.b / 255.0f, color.a / 255.0f};
    if (color_picker("##picker", f, alpha)) {
      auto b = base::unit_byte;
      uint8_t na = alpha == AlphaMode::Opaque ? 255 : b(f[3]);
      color = theme::from_unmultiplied(b(f[0]), b(f[1]), b(f[2]), na);
      changed = true;
    }
    pop_color_picker_popup_style();
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    // A click of any button anywhere but on the swatch closes it, one in the popup too (after the
    // picker took its change); a drag in the picker is no click and leaves it open.
    const bool escape = take_popup_escape();
    const bool elsewhere = any_click_now() && !r.rect.contains(theme::vv(ImGui::GetIO().MousePos));
    if (escape || elsewhere) set_open_popup(std::nullopt);
  }
  pop_color_picker_popup_style();
  ImGui::PopID();
  return changed;
}

}  // namespace client::theme
