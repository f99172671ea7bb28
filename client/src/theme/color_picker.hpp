#pragma once
// The any-colour button: a small swatch that opens a popup with a colour picker in the theme's
// picker style, under a header that reads "CUSTOM COLOUR" with the colour's hex code.
#include <string_view>

#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::theme {

enum class AlphaMode { Opaque, Editable };
// The any-colour button: a swatch of this size that opens the picker.
inline constexpr theme::Vec2 kColorButtonSize{26, 18};
// True in the frame the colour (premultiplied, the caller's) was changed in the popup.
bool color_picker_button(std::string_view id, theme::Color32& color, AlphaMode alpha);

// One state of a picker widget: its fill, its outline, the colour of its text and marks, its
// corner radius.
struct PickerLook {
  theme::Color32 fill;
  theme::Stroke outline;
  theme::Color32 text;
  float rounding = 0;
  bool operator==(const PickerLook&) const = default;
};
// What the picker's widgets are drawn with: the text sizes (body and buttons, monospace, small),
// the spacing, the size of an interactive widget and of a slider, the window's margin and frame,
// the text field's look, and the looks of still widgets (labels) and of idle, hovered and
// pressed ones.
struct PickerStyle {
  float body_size = 12, monospace_size = 12, small_size = 10.5f;
  theme::Vec2 item_spacing{6, 6}, button_padding{6, 3}, interact_size{28, 22};
  float slider_width = 150, window_margin = 12;
  theme::Color32 window_fill;
  theme::Stroke window_outline;
  float window_rounding = 24;
  theme::Color32 field_background;
  theme::Stroke selection_outline;
  PickerLook still, idle, hovered, pressed;
  bool operator==(const PickerStyle&) const = default;
};
// The style of the active theme: the library fields' visuals with the picker's own over them.
PickerStyle picker_style_for_theme();
// Themes what follows, until pop_color_picker_popup_style: the picker drawn under it takes this
// style, and the toolkit's own widgets and the windows they open take its type, spacing and
// colours. Called inside the popup's window.
void style_color_picker_popup();
void pop_color_picker_popup_style();
// The style the picker is drawn with now (the innermost one pushed; the theme's when none is).
PickerStyle current_picker_style();
void render_color_picker_popup_header(theme::Color32 color);

// The picker itself: the toolkit's standard colour picker for an sRGB colour, with an alpha bar
// when the alpha is editable, in the style pushed around it (its width the style's slider width).
// Edits the unmultiplied sRGB colour `rgba` (each 0 to 1) in place; true when it changed.
bool color_picker(std::string_view id, float rgba[4], AlphaMode alpha);

}  // namespace client::theme
