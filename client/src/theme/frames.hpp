#pragma once
// What dialogs and full-window screens are framed with: the dimming shield behind a modal, the
// modal frame of each theme, skinned buttons, the separator rule, the field visuals, the centred
// content column and the sign-in provider buttons with their pictures.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/widget_types.hpp"

struct ImGuiWindow;

namespace client::theme {

// Frames and modal chrome. A window's frame: its inner margins, the margin it leaves clear around
// its painted frame, its corner radius, outline, shadow and fill.
struct WindowFrame {
  float margin_left, margin_right, margin_top, margin_bottom;
  float outer_margin;
  float rounding;
  theme::Stroke outline;
  theme::Vec2 shadow_offset;
  float shadow_blur, shadow_spread;
  theme::Color32 shadow_color, fill;
};
WindowFrame modal_frame_for(theme::AppTheme theme);
// Paints the frame's shadow and then its fill and outline over `r`, the window's whole rectangle,
// under the current window's content (past its clip, so the shadow reaches outside it).
void paint_window_frame(const theme::Rect& r, const WindowFrame& frame);
// A side window in the theme's modal frame: the frame's rounding and outline width on the next
// window begun, `padding` inside it, and the window's own fill and border left clear;
// pop_side_frame after its Begin or End. The frame itself is painted inside the window, once, by
// paint_window_frame or by side_frame_shadow, which lays the frame's shadow under it softened to
// a 16-point blur, black at alpha 120 in DarkRosewood and 40 in the other themes.
void push_side_frame(const WindowFrame& frame, theme::Vec2 padding);
void pop_side_frame();
void side_frame_shadow(const WindowFrame& frame);
void shield(std::string_view name);
// A dialog's own full-screen blocking area: dimmed and taking the pointer as a shield does, but a
// floating window among the others, laid on top of them when it appears.
void blocking_area(std::string_view name);
ButtonSpec skinned(std::string_view label, const ChipStyle& style);
void rule();
// The separator inside a modal window: 1 point across the available width, opaque, in the rule
// colour of the theme (SonataGold's when none is set).
std::uint32_t modal_rule_color(std::optional<theme::AppTheme> theme);
// Drawn into `layout`, the window being laid out (the toolkit's current window); nothing into any
// other.
void modal_rule(ImGuiWindow* layout);
// The rule as the dialogs below the application reach it: the application's, bound once by it.
using ModalRule = std::function<void(ImGuiWindow* layout)>;
// The bound rule drawn into the current window (nothing when none is bound).
void draw_modal_rule(const ModalRule& rule);
// An extra gap of `points` between two items of the current window, on top of the usual spacing.
void extra_gap(float points);
struct ContentColumn {
  int size_class;
  float column_width, left_gap;
};
ContentColumn content_column_layout(float available_width);
void content_column(const std::function<void(int size_class)>& body);
// A sign-in provider's button, 320 x 44, its label centred with the icon (17 x 17, tinted with
// the label's colour, in a slot of 27) when a texture is given.
Response provider_button(std::optional<std::uint64_t> texture, std::string_view label, const ChipStyle& style);
// Uploads a picture (RGBA rows, not premultiplied) under a name to the program's texture store,
// with linear filtering or not; the texture, or none when there is no store.
using PictureUpload = std::function<std::optional<std::uint64_t>(const std::string& name, std::uint32_t width,
                                                                 std::uint32_t height, std::vector<std::uint8_t> rgba,
                                                                 bool linear)>;
// The apple picture compiled into the program, uploaded as "zorv_apple_logo" with linear
// filtering on the first call and kept in the context's temporary memory (not saved) for the
// calls after; none when the picture does not decode or nothing takes it.
std::optional<std::uint64_t> apple_logo(const PictureUpload& upload);
// Tessaline's own icon compiled into the program, the start page's logo, uploaded as
// "dashboard_logo" in the same way; none when it does not decode (tried again on the next call).
std::optional<std::uint64_t> dashboard_logo(const PictureUpload& upload);
ChipStyle google_provider_style();
ChipStyle apple_provider_style();
// Begins a modal window in the theme's frame (after its shield); pair with end_modal.
// The shield is named after the window unless `shield_name` is given.
bool begin_modal(const char* name, theme::Vec2 size, const char* shield_name = nullptr);
// The same window without a shield, for a dialog that lays its own blocking area first; the window
// is raised to the top of the floating windows.
bool begin_modal_window(const char* name, theme::Vec2 size);
void end_modal();
// Where the window being drawn stands on the screen.
theme::Rect current_window_rect();

// Text fields' visuals.
// A field's visuals: its background, its outline idle, hovered and pressed, the outline of a
// field being edited (the toolkit's selection outline, as the field has the keyboard), the fill
// behind selected text and the corner radius.
struct FieldStyle {
  theme::Color32 background, idle, hovered, pressed, selection_outline, selection;
  float rounding;
};
// A region of the interface as its text fields see it: the visuals they are drawn with, the
// theme's base visuals until a style function changes them.
struct FieldRegion {
  FieldStyle visuals;
};
// A region in the base visuals of the active theme.
FieldRegion base_field_region();
// The style functions: each sets the visuals of the fields of the region it is given.
void style_fields(FieldRegion& ui);
void style_library_fields(FieldRegion& ui);
using StyleFn = void (*)(FieldRegion& ui);
// The visuals of fields in a nested region of the base visuals that `style` was called in.
FieldStyle fields_styled_by(StyleFn style);

}  // namespace client::theme
