#include "client/src/theme/frames.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/theme/windows.hpp"
#include "client/src/theme/wood.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/item.hpp"
#include "embedded/app_icon_png.hpp"
#include "embedded/apple_logo_png.hpp"
#include "platform/src/shell/icon.hpp"

namespace client::theme {

ButtonSpec skinned(std::string_view l, const ChipStyle& s) {
  return {{std::string(l), s.size, s.text_color}, s.fill, s.outline, 1, 18, {0, 44}, {10, 8}};
}

void paint_window_frame(const theme::Rect& r, const WindowFrame& frame) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRectFullScreen();
  theme::paint(dl, theme::ShadowShape{r, frame.rounding, frame.shadow_offset, frame.shadow_blur, frame.shadow_spread,
                                      frame.shadow_color});
  theme::paint(dl, theme::RectShape{r, frame.rounding, frame.fill, frame.outline});
  dl->PopClipRect();
}

WindowFrame modal_frame_for(theme::AppTheme theme) {
  WindowFrame f{
      24, 24, 20, 20, 0, 12, {1, theme::rgba(75, 40, 7, 60)}, {0, 8}, 20, 0, theme::rgba(0, 0, 0, 50), theme::rgba(248, 243, 235, 250)};
  switch (theme) {
    case theme::AppTheme::DarkRosewood:
      f.outline.color = theme::rgba(110, 89, 24, 60);
      f.shadow_blur = 24;
      f.shadow_color = theme::rgba(0, 0, 0, 150);
      f.fill = theme::rgba(25, 23, 21, 245);
      break;
    case theme::AppTheme::IvoryWhite:
      f.outline.color = theme::rgba(41, 41, 43, 60);
      f.fill = theme::rgba(253, 253, 253, 250);
      break;
    case theme::AppTheme::SonataGold: break;
    case theme::AppTheme::Spruce: f.fill = theme::rgba(248, 243, 234, 250); break;
    case theme::AppTheme::Nocturn:
      f.outline.color = theme::rgba(9, 51, 101, 60);
      f.fill = theme::rgba(246, 249, 253, 250);
      break;
  }
  return f;
}

void push_side_frame(const WindowFrame& frame, theme::Vec2 padding) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding.x, padding.y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, frame.rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, frame.outline.width);
  // The window's own fill and border stay clear: the frame is painted once, in its stored form,
  // by paint_window_frame or side_frame_shadow. The toolkit's window colours take unmultiplied
  // colours only, so a translucent outline that adds light (the gold and brown themes') would
  // come out clamped and dim, and a fill painted under the frame's own would be laid twice.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0u);
  ImGui::PushStyleColor(ImGuiCol_Border, 0u);
}

void pop_side_frame() {
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(3);
}

void side_frame_shadow(const WindowFrame& frame) {
  const ImVec2 wp = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();
  WindowFrame softened = frame;
  softened.shadow_blur = 16;
  softened.shadow_color = theme::rgba(0, 0, 0, theme::active_theme() == theme::AppTheme::DarkRosewood ? 120 : 40);
  // On the window's own list, the frame painted again over the shadow: a shadow on the list
  // beneath every window would lie under the board's pages, which it is meant to stand out from.
  paint_window_frame({{wp.x, wp.y}, {wp.x + ws.x, wp.y + ws.y}}, softened);
}

namespace {

// A full-screen area of `name` painted black at alpha 160 that swallows clicks, drags and scrolls
// on what it dims; `lay` places its window once it is begun.
void dim_screen(const std::string& n, void (*lay)()) {
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  // A click on the area does not lift it: it stays where it is laid.
  ImGui::Begin(n.c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  lay();
  ImGui::InvisibleButton("##shield", io.DisplaySize);
  theme::paint(theme::dl(), theme::RectShape{{{0, 0}, {io.DisplaySize.x, io.DisplaySize.y}}, 0, theme::rgba(0, 0, 0, 160), {}});
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
}

}  // namespace

void shield(std::string_view name) {
  // On top of the shields and beneath every floating window (the dialog it stands behind, a card
  // or the search window shown before it), above the board and its chrome.
  dim_screen(std::string(name), theme::lay_current_window_as_shield);
}

void blocking_area(std::string_view name) { dim_screen(std::string(name), theme::lay_current_window_in_windows_order); }

bool begin_modal(const char* name, theme::Vec2 size, const char* shield_name) {
  shield(shield_name ? std::string(shield_name) : std::string(name) + "_shield");
  return begin_modal_window(name, size);
}

bool begin_modal_window(const char* name, theme::Vec2 size) {
  WindowFrame f = modal_frame_for(theme::active_theme());
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(theme::iv(size));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(f.margin_left, f.margin_top));
  bool open = ImGui::Begin(name, nullptr,
                           ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  // The frame is painted inside the window's outer margin.
  const theme::Vec2 outer{f.outer_margin, f.outer_margin};
  theme::Rect r{theme::vv(w->Pos) + outer, theme::vv(w->Pos) + theme::vv(w->Size) - outer};
  theme::dl()->PushClipRectFullScreen();
  theme::paint(theme::dl(), theme::ShadowShape{r, f.rounding, f.shadow_offset, f.shadow_blur, f.shadow_spread, f.shadow_color});
  theme::paint(theme::dl(), theme::RectShape{r, f.rounding, f.fill, f.outline});
  if (theme::active_theme() == theme::AppTheme::Spruce)
    if (auto wood = theme::wood_sheet_shapes(theme::RectShape{r, f.rounding, f.fill, {}})) {
      wood->erase(wood->begin());
      theme::paint(theme::dl(), *wood);
    }
  theme::dl()->PopClipRect();
  return open;
}

void end_modal() { ImGui::End(); }

theme::Rect current_window_rect() {
  const ImGuiWindow* w = ImGui::GetCurrentWindow();
  return {theme::vv(w->Pos), theme::vv(w->Pos) + theme::vv(w->Size)};
}

void rule() {
  float w = ImGui::GetContentRegionAvail().x;
  Response r = allocate_item(0, {w, 1}, false);
  theme::paint(theme::dl(), theme::RectShape{r.rect, 0, theme::rgba(90, 73, 18, 40), {}});
}

std::uint32_t modal_rule_color(std::optional<theme::AppTheme> theme) {
  switch (theme.value_or(theme::AppTheme::SonataGold)) {
    case theme::AppTheme::DarkRosewood: return 0x5A4A38;
    case theme::AppTheme::IvoryWhite: return 0xD2D2D7;
    case theme::AppTheme::Nocturn: return 0xCCDAEA;
    case theme::AppTheme::SonataGold:
    case theme::AppTheme::Spruce: break;
  }
  return 0xD8C8B0;
}

void extra_gap(float points) {
  // The cursor already stands one item spacing below the last item: the gap is added to that.
  // (An empty item of the gap's height would be followed by a second spacing.)
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.0f, points));
}

void modal_rule(ImGuiWindow* layout) {
  // The toolkit lays items out in its current window alone.
  if (!layout || layout != ImGui::GetCurrentWindow()) return;
  const std::uint32_t c = modal_rule_color(theme::active_theme());
  Response r = allocate_item(0, {ImGui::GetContentRegionAvail().x, 1}, false);
  theme::paint(theme::dl(), theme::RectShape{r.rect, 0, theme::rgb(std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)), {}});
}

void draw_modal_rule(const ModalRule& rule) {
  if (rule) rule(ImGui::GetCurrentWindow());
}

ContentColumn content_column_layout(float W) {
  int cls = W >= 1040 ? 2 : W >= 700 ? 1 : 0;
  const float allowance[] = {40, 56, 72}, maximum[] = {560, 760, 1400};
  float col = std::max(std::min(maximum[cls], W - allowance[cls]), 240.0f);
  return {cls, col, std::max((W - col) / 2, 0.0f)};
}

void content_column(const std::function<void(int)>& body) {
  ContentColumn c = content_column_layout(ImGui::GetContentRegionAvail().x);
  ImVec2 start = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(start.x + c.left_gap, start.y + 24));
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + c.column_width);
  // The body's available width ends at the column's right edge.
  const float right = start.x + c.left_gap + c.column_width;
  with_right_edge(right, [&] { body(c.size_class); });
  // The column is as wide as its width whatever the body laid out; widened without an item, which
  // would add the layout's spacing to the 24 points above the body.
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  w->DC.CursorMaxPos.x = std::max(w->DC.CursorMaxPos.x, right);
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  ImGui::Dummy(ImVec2(0, 48));
}

ChipStyle google_provider_style() { return {theme::rgb(20, 17, 16), theme::rgb(237, 228, 214), theme::rgb(90, 74, 56), 15}; }
ChipStyle apple_provider_style() { return {theme::rgb(38, 26, 14), theme::rgb(237, 228, 214), theme::rgb(90, 74, 56), 15}; }

namespace {

// A picture compiled into the program, uploaded under `name` with linear filtering on the first
// call that can and kept in the context's temporary memory under that name for the calls after,
// whichever window draws it. A picture that does not decode is tried again on the next call.
// (A texture number below 2^53, as every handle of the store is, is exact as a double.)
std::optional<std::uint64_t> kept_picture(const char* name, std::span<const std::uint8_t> bytes,
                                          const PictureUpload& upload) {
  const std::uint32_t key = ImHashStr(name);
  if (const std::optional<double> held = theme::temp_get(key)) return static_cast<std::uint64_t>(*held);
  if (!upload) return std::nullopt;
  std::optional<platform::shell::IconData> picture = platform::shell::decode_icon(bytes);
  if (!picture) return std::nullopt;
  const std::optional<std::uint64_t> texture = upload(name, picture->width, picture->height, std::move(picture->rgba), true);
  if (!texture || *texture == 0) return std::nullopt;
  theme::temp_set(key, static_cast<double>(*texture));
  return texture;
}

}  // namespace

std::optional<std::uint64_t> apple_logo(const PictureUpload& upload) {
  return kept_picture("zorv_apple_logo", embedded::apple_logo_png(), upload);
}

std::optional<std::uint64_t> dashboard_logo(const PictureUpload& upload) {
  return kept_picture("dashboard_logo", embedded::app_icon_png(), upload);
}

Response provider_button(std::optional<std::uint64_t> icon, std::string_view l, const ChipStyle& s) {
  Response r = allocate_item(ImGui::GetID(std::string(l).c_str()), {320, 44});
  float t = theme::animate_bool(r.id, r.hovered);
  theme::Color32 to_fill = theme::rgb(32, 27, 23), to_out = theme::rgb(210, 160, 92);
  theme::paint(theme::dl(), theme::RectShape{r.rect, 18, theme::lerp(s.fill, to_fill, 0.35 * t), {}});
  theme::paint(theme::dl(), theme::RectShape{r.rect, 18, theme::kTransparent, {1, theme::lerp(s.outline, to_out, 0.5 * t)}});
  StyledText lt{std::string(l), s.size, s.text_color};
  theme::Vec2 ts = text_size(lt);
  float slot = icon ? 27 : 0;
  float left = r.rect.center().x - (slot + ts.x) / 2;
  if (icon) {
    const float top = r.rect.center().y - 9.5f;
    theme::dl()->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(*icon)), ImVec2(left, top),
                          ImVec2(left + 17, top + 17), ImVec2(0, 0), ImVec2(1, 1),
                          to_toolkit(s.text_color));
  }
  text_at({left + slot, r.rect.center().y - ts.y / 2}, lt);
  return r;
}

FieldRegion base_field_region() {
  const theme::AppTheme th = theme::active_theme();
  return {{theme::text_field_background(th), theme::widget_look(th, theme::WidgetState::Idle).outline,
           theme::widget_look(th, theme::WidgetState::Hovered).outline,
           theme::widget_look(th, theme::WidgetState::Pressed).outline, theme::selection_look(th).outline,
           theme::selection_fill(th), 6}};
}

void style_fields(FieldRegion& ui) {
  theme::Tokens t = theme::tokens();
  // The outlines and the corners change; the selection fill stays the region's.
  ui.visuals.background = t.field;
  ui.visuals.idle = t.border;
  ui.visuals.hovered = t.accent;
  ui.visuals.pressed = t.accent_bright;
  ui.visuals.selection_outline = t.accent;
  ui.visuals.rounding = 12;
}

void style_library_fields(FieldRegion& ui) {
  style_fields(ui);
  ui.visuals.rounding = 6;
}

FieldStyle fields_styled_by(StyleFn style) {
  FieldRegion ui = base_field_region();
  style(ui);
  return ui.visuals;
}

}  // namespace client::theme
