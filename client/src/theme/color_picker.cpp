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

namespace {

ImU32 picker_colour(Color32 c) { return theme::to_toolkit(c); }
ImU32 picker_unmultiplied(float r, float g, float b, float a = 1) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(r * a, g * a, b * a, a));
}

const PickerLook& picker_look_of(const PickerStyle& s, const Response& r) {
  return r.held ? s.pressed : r.hovered ? s.hovered : s.idle;
}

// An outline of the widget's rectangle in its look.
void picker_outline(const Rect& r, const PickerLook& look) {
  theme::paint(theme::dl(), theme::RectShape{r, look.rounding, theme::kTransparent, look.outline});
}

// Squares of two greys under what shows an alpha.
void picker_checkers(const Rect& r) {
  ImDrawList* d = theme::dl();
  constexpr float kCell = 6;
  d->AddRectFilled(theme::iv(r.min), theme::iv(r.max), IM_COL32(204, 204, 204, 255));
  for (float y = r.min.y; y < r.max.y; y += kCell)
    for (float x = r.min.x; x < r.max.x; x += kCell)
      if ((int((x - r.min.x) / kCell) + int((y - r.min.y) / kCell)) % 2)
        d->AddRectFilled(ImVec2(x, y), ImVec2(std::min(x + kCell, r.max.x), std::min(y + kCell, r.max.y)),
                         IM_COL32(128, 128, 128, 255));
}

// A vertical mark across a slider at `x`, in the look's text colour, with a small triangle above.
void picker_slider_mark(const Rect& r, float x, const PickerLook& look) {
  ImDrawList* d = theme::dl();
  d->AddLine(ImVec2(x, r.min.y), ImVec2(x, r.max.y), picker_colour(look.text), std::max(look.outline.width, 1.0f));
  d->AddTriangleFilled(ImVec2(x - 4, r.min.y), ImVec2(x + 4, r.min.y), ImVec2(x, r.min.y + 5), picker_colour(look.text));
}

// Where the pointer is along a slider or the square, 0 to 1. The pointer stands on whole points,
// so its last point inside reaches the end.
float picker_fraction(float from, float extent, float at) {
  return std::clamp((at - from) / std::max(extent - 1, 1.0f), 0.0f, 1.0f);
}
float picker_across(const Rect& r, float x) { return picker_fraction(r.min.x, r.width(), x); }
float picker_down(const Rect& r, float y) { return picker_fraction(r.min.y, r.height(), y); }

// The hue, saturation and value the picker last showed for `id`, kept with the colour they gave:
// a grey or black keeps the hue the user left it at.
struct PickerHsv {
  float h = 0, s = 0, v = 0;
};
PickerHsv picker_remembered_hsv(ImGuiID id, const float rgba[4]) {
  ImGuiStorage* st = ImGui::GetStateStorage();
  const auto byte = [](float f) { return static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
  const int packed = (byte(rgba[0]) << 16) | (byte(rgba[1]) << 8) | byte(rgba[2]);
  PickerHsv hsv{st->GetFloat(id + 1, 0), st->GetFloat(id + 2, 0), st->GetFloat(id + 3, 0)};
  if (!st->GetBool(id + 5, false) || st->GetInt(id + 4, -1) != packed) {
    float h = 0, s = 0, v = 0;
    ImGui::ColorConvertRGBtoHSV(rgba[0], rgba[1], rgba[2], h, s, v);
    if (s > 0 && v > 0) hsv.h = h;
    if (v > 0) hsv.s = s;
    hsv.v = v;
  }
  return hsv;
}
void picker_remember_hsv(ImGuiID id, const PickerHsv& hsv, const float rgba[4]) {
  ImGuiStorage* st = ImGui::GetStateStorage();
  const auto byte = [](float f) { return static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
  st->SetFloat(id + 1, hsv.h);
  st->SetFloat(id + 2, hsv.s);
  st->SetFloat(id + 3, hsv.v);
  st->SetInt(id + 4, (byte(rgba[0]) << 16) | (byte(rgba[1]) << 8) | byte(rgba[2]));
  st->SetBool(id + 5, true);
}

// Allocates a widget of `size` at the cursor, on a row of its own.
Response picker_widget(ImGuiID id, Vec2 size) { return allocate_item(id, size, true); }

// A field of one channel's value (0 to 255), dragged sideways: a point a step.
bool picker_channel_field(ImGuiID id, const PickerStyle& s, float& value, Rect& laid) {
  Response r = picker_widget(id, s.interact_size);
  laid = r.rect;
  ImGuiStorage* st = ImGui::GetStateStorage();
  bool changed = false;
  if (ImGui::IsItemActivated()) st->SetFloat(id, value * 255);
  if (r.held) {
    const float start = st->GetFloat(id, value * 255);
    const float dragged = ImGui::GetIO().MousePos.x - ImGui::GetIO().MouseClickedPos[0].x;
    const float next = std::clamp(std::round(start + dragged), 0.0f, 255.0f) / 255;
    if (std::lround(next * 255) != std::lround(value * 255)) {
      value = next;
      changed = true;
    }
  }
  const PickerLook& look = picker_look_of(s, r);
  theme::paint(theme::dl(), theme::RectShape{r.rect, look.rounding, look.fill, look.outline});
  theme::draw_text_anchored(theme::dl(), r.rect.center(), {0.5f, 0.5f}, std::to_string(std::lround(value * 255)),
                            s.monospace_size, look.text, theme::Family::Monospace);
  return changed;
}

}  // namespace

bool color_picker(std::string_view id_text, float rgba[4], AlphaMode alpha, PickerLayout* layout) {
  PickerLayout laid;
  const PickerStyle s = current_picker_style();
  ImGui::PushID(id_text.data(), id_text.data() + id_text.size());
  const ImGuiID id = ImGui::GetID("##colour_picker");
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, theme::iv(s.item_spacing));
  PickerHsv hsv = picker_remembered_hsv(id, rgba);
  bool hsv_changed = false, rgb_changed = false;
  const Vec2 mouse = theme::vv(ImGui::GetIO().MousePos);
  ImDrawList* d = theme::dl();

  // Saturation across, value downwards, at the current hue: a square as wide as a slider.
  {
    Response r = picker_widget(ImGui::GetID("##sv"), {s.slider_width, s.slider_width});
    laid.square = r.rect;
    if (r.held) {
      hsv.s = picker_across(r.rect, mouse.x);
      hsv.v = 1 - picker_down(r.rect, mouse.y);
      hsv_changed = true;
    }
    float hr = 0, hg = 0, hb = 0;
    ImGui::ColorConvertHSVtoRGB(hsv.h, 1, 1, hr, hg, hb);
    d->AddRectFilledMultiColor(theme::iv(r.rect.min), theme::iv(r.rect.max), IM_COL32_WHITE, picker_unmultiplied(hr, hg, hb),
                               picker_unmultiplied(hr, hg, hb), IM_COL32_WHITE);
    d->AddRectFilledMultiColor(theme::iv(r.rect.min), theme::iv(r.rect.max), IM_COL32(0, 0, 0, 0), IM_COL32(0, 0, 0, 0),
                               IM_COL32_BLACK, IM_COL32_BLACK);
    const PickerLook& look = picker_look_of(s, r);
    picker_outline(r.rect, {look.fill, look.outline, look.text, 0});
    const Vec2 at{r.rect.min.x + hsv.s * r.rect.width(), r.rect.min.y + (1 - hsv.v) * r.rect.height()};
    float pr = 0, pg = 0, pb = 0;
    ImGui::ColorConvertHSVtoRGB(hsv.h, hsv.s, hsv.v, pr, pg, pb);
    const bool light = 0.2126f * pr + 0.7152f * pg + 0.0722f * pb > 0.5f;
    d->AddCircleFilled(theme::iv(at), 6, picker_unmultiplied(pr, pg, pb));
    d->AddCircle(theme::iv(at), 6, light ? IM_COL32_BLACK : IM_COL32_WHITE, 0, std::max(look.outline.width, 1.0f));
  }

  // The hue, around the colour wheel from red back to red.
  {
    Response r = picker_widget(ImGui::GetID("##hue"), {s.slider_width, s.interact_size.y});
    laid.hue = r.rect;
    if (r.held) {
      hsv.h = std::min(picker_across(r.rect, mouse.x), 0.9999f);
      hsv_changed = true;
    }
    constexpr int kSegments = 6;
    for (int i = 0; i < kSegments; ++i) {
      float r0 = 0, g0 = 0, b0 = 0, r1 = 0, g1 = 0, b1 = 0;
      ImGui::ColorConvertHSVtoRGB(float(i) / kSegments, 1, 1, r0, g0, b0);
      ImGui::ColorConvertHSVtoRGB(float(i + 1) / kSegments, 1, 1, r1, g1, b1);
      const float x0 = r.rect.min.x + r.rect.width() * i / kSegments, x1 = r.rect.min.x + r.rect.width() * (i + 1) / kSegments;
      d->AddRectFilledMultiColor(ImVec2(x0, r.rect.min.y), ImVec2(x1, r.rect.max.y), picker_unmultiplied(r0, g0, b0),
                                 picker_unmultiplied(r1, g1, b1), picker_unmultiplied(r1, g1, b1), picker_unmultiplied(r0, g0, b0));
    }
    const PickerLook& look = picker_look_of(s, r);
    picker_outline(r.rect, {look.fill, look.outline, look.text, 0});
    picker_slider_mark(r.rect, r.rect.min.x + hsv.h * r.rect.width(), look);
  }

  if (hsv_changed) {
    ImGui::ColorConvertHSVtoRGB(hsv.h, hsv.s, hsv.v, rgba[0], rgba[1], rgba[2]);
    rgb_changed = true;
  }

  // The alpha, from clear to the colour itself, over squares that show it.
  if (alpha == AlphaMode::Editable) {
    Response r = picker_widget(ImGui::GetID("##alpha"), {s.slider_width, s.interact_size.y});
    laid.alpha = r.rect;
    if (r.held) {
      const float a = std::round(picker_across(r.rect, mouse.x) * 255) / 255;
      if (a != rgba[3]) {
        rgba[3] = a;
        rgb_changed = true;
      }
    }
    picker_checkers(r.rect);
    d->AddRectFilledMultiColor(theme::iv(r.rect.min), theme::iv(r.rect.max), IM_COL32(0, 0, 0, 0),
                               picker_unmultiplied(rgba[0], rgba[1], rgba[2]), picker_unmultiplied(rgba[0], rgba[1], rgba[2]),
                               IM_COL32(0, 0, 0, 0));
    const PickerLook& look = picker_look_of(s, r);
    picker_outline(r.rect, {look.fill, look.outline, look.text, 0});
    picker_slider_mark(r.rect, r.rect.min.x + rgba[3] * r.rect.width(), look);
  }

  // The channels' values, each beside its letter.
  {
    static constexpr const char* kLetters[] = {"R", "G", "B", "A"};
    const int channels = alpha == AlphaMode::Editable ? 4 : 3;
    for (int i = 0; i < channels; ++i) {
      if (i > 0) ImGui::SameLine();
      const Vec2 letter = theme::measure_text(kLetters[i], s.small_size);
      Response r = allocate_item(ImGui::GetID(kLetters[i]), {letter.x, s.interact_size.y}, false);
      theme::draw_text_anchored(d, {r.rect.min.x, r.rect.center().y}, {0, 0.5f}, kLetters[i], s.small_size, s.still.text);
      ImGui::SameLine(0, s.item_spacing.x / 2);
      if (picker_channel_field(ImGui::GetID((std::string(kLetters[i]) + "##value").c_str()), s, rgba[i], laid.fields[i]))
        rgb_changed = true;
    }
  }
  if (rgb_changed) {
    // A value typed into a channel moves the square and the hue with it (but a grey keeps its hue).
    float h = 0, sat = 0, v = 0;
    ImGui::ColorConvertRGBtoHSV(rgba[0], rgba[1], rgba[2], h, sat, v);
    if (!hsv_changed) hsv = {sat > 0 && v > 0 ? h : hsv.h, v > 0 ? sat : hsv.s, v};
  }
  picker_remember_hsv(id, hsv, rgba);
  if (layout) *layout = laid;
  ImGui::PopStyleVar();
  ImGui::PopID();
  return rgb_changed;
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
    // The frame is the base style's popup frame; what is inside takes the picker's own style.
    draw_popup_frame({theme::vv(w->Pos), theme::vv(w->Pos) + theme::vv(w->Size)}, 10);
    style_color_picker_popup();
    // At least 210 wide: the content's extent grows without an item, whose spacing would push the
    // header down from the popup's margin.
    w->DC.CursorMaxPos.x = std::max(w->DC.CursorMaxPos.x, w->DC.CursorPos.x + 210);
    render_color_picker_popup_header(color);
    // The picker edits the unmultiplied colour; ours is stored premultiplied.
    float a = color.a / 255.0f;
    auto un = [&](uint8_t v) { return a > 0 ? std::min(1.0f, v / 255.0f / a) : 0.0f; };
    float f[4] = {un(color.r), un(color.g), un(color.b), a};
    if (color_picker("##picker", f, alpha)) {
      auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
      uint8_t na = alpha == AlphaMode::Opaque ? 255 : b(f[3]);
      color = theme::premultiply_bytes(b(f[0]), b(f[1]), b(f[2]), na);
      changed = true;
    }
    pop_color_picker_popup_style();
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    // A click anywhere but on the swatch closes it, one in the popup too (after the picker took its
    // change); a drag in the picker is no click and leaves it open.
    const bool escape = take_popup_escape();
    const bool elsewhere = clicked_now() && !r.rect.contains(theme::vv(ImGui::GetIO().MousePos));
    if (escape || elsewhere) set_open_popup(std::nullopt);
  }
  pop_color_picker_popup_style();
  ImGui::PopID();
  return changed;
}

}  // namespace client::theme
