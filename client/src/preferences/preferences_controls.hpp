#pragma once
// The small controls every page of the preferences window shares (preferences_controls.cpp), and
// the account settings window's tabs with them.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/dropdown.hpp"

namespace client::preferences {

// A tab, switch or chip of the preferences window as a frame drew it, and whether it was on.
struct DrawnControl {
  std::string label;
  theme::Rect rect;
  bool on = false;
};

// The colours of the window, by role, for the active theme.
struct Palette {
  theme::Color32 background, track, text, muted, success, danger, hover_fill, accent, accent_light, border, raised,
      strong;
};
Palette palette();

// Where this frame drew the window's tabs, switches and chips, by label (for pointer scripts):
// the window's step points it at its state while the window is drawn.
using DrawnControls = std::vector<DrawnControl>;
void record_controls(DrawnControls* into);

// Records a control drawn by other means (a colour swatch) under its label.
void note_control(std::string_view label, const theme::Response& r, bool on);

// A choice chip, drawn selected or not; reports a click.
theme::Response chip(std::string_view label, bool on);

// A vertical gap of n points between two items, on top of the usual spacing.
void space(float n);
// One tab row of the full width, 34 points tall; the caller changes the tab on a click.
theme::Response tab_button(std::string_view label, bool selected);
// An on/off switch with its label; a click flips `on` and reports a change.
theme::Response toggle_switch(bool& on, std::string_view label, float text_size = 14);
// A 12-point line of explanation in the muted colour, wrapped to the width left.
void hint(std::string_view text);
// The label cell at the head of a row of chips.
theme::Response chip_row_label(std::string_view text);
// A labelled level bar with the peak's tick and the mark at which the gesture fires.
void meter(std::string_view label, float level, float peak, float mark);
// A line of text at a size in a colour, wrapped to the width left.
void line(std::string_view text, float size, theme::Color32 color);

// The button with a list of choices of the gesture and pedal rows: "Action:" and the current
// value's label, the list under it; a click on a row writes its value.
template <class S, class T, class LabelFn>
void draw_choice_dropdown(const S& source, T& value, const std::vector<std::pair<T, std::string_view>>& choices,
                          LabelFn label) {
  std::vector<theme::DropdownItem<T>> items;
  items.reserve(choices.size());
  for (const auto& [v, l] : choices) items.push_back(theme::DropdownItem<T>::Choice(std::string(l), v));
  const std::string shown(label(value));
  if (auto picked = theme::dropdown_menu(source, std::string_view("Action:"), shown, value, items, 200)) value = *picked;
}

}  // namespace client::preferences
