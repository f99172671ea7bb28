#pragma once
// The toolkit's plain widgets with the theme's base visuals: the label in the button text style,
// the text and outline of each state (idle, hovered, pressed), the widget fills of check and radio
// boxes, and the outline of a selected item, which the toolkit's style has no slot for. Same
// arguments and results as the toolkit's widgets of the same names.
#include <optional>
#include <string_view>

#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"

#include "imgui.h"

namespace client::theme {

// The current window's text in a family at a size while it lives: the nearest raster, scaled to
// the size; the window's font and scale come back when it goes.
class SizedFont {
 public:
  SizedFont(Family family, float size);
  ~SizedFont();
  SizedFont(const SizedFont&) = delete;
  SizedFont& operator=(const SizedFont&) = delete;

 private:
  float was_ = 1;
};

bool button(const char* label, ImVec2 size = {0, 0});
// The width of `text` as a base control draws its label (the button text style).
float label_width(std::string_view text);
// A check box; its label in `text_size` points when given (else the button text style), and in
// `text_colour` in every state when given (else the colour of the widget's state).
bool checkbox(const char* label, bool* value, float text_size = 0, std::optional<Color32> text_colour = std::nullopt);
// A radio button; its label in `text_size` points when given, else in the button text style.
bool radio_button(const char* label, bool active, float text_size = 0);
bool selectable(const char* label, bool selected, ImGuiSelectableFlags flags = 0, ImVec2 size = {0, 0});

// The fill of a slider's or drag box's frame in each state. Unless its owner gives its own, a
// slider or drag box takes the widget fills of its state, as a check box does (the toolkit's
// frame colour is the text fields' background).
struct StateFills {
  Color32 idle, hovered, pressed;
};
// A slider or drag box with the text and outline of its state; the value text in the window's font.
bool slider_float(const char* label, float* value, float min, float max, const char* format = "%.3f",
                  std::optional<StateFills> fills = std::nullopt);
bool slider_int(const char* label, int* value, int min, int max, const char* format = "%d");
bool drag_int(const char* label, int* value, float speed, int min, int max, const char* format = "%d",
              ImGuiSliderFlags flags = 0);
// A button of a fill of its own in every state, with the outline of its state and corners of
// `rounding`, its label in `text_size` points of the proportional family in `text`.
bool filled_button(const char* label, ImVec2 size, Color32 fill, float rounding, float text_size, Color32 text);

}  // namespace client::theme
