#pragma once
// The toolkit's plain widgets with the theme's base visuals: the text and outline of each state
// (idle, hovered, pressed) and the outline of a selected item, which the toolkit's style has no
// slot for. Same arguments and results as the toolkit's widgets of the same names.
#include "imgui.h"

namespace client::widgets {

bool button(const char* label, ImVec2 size = {0, 0});
bool checkbox(const char* label, bool* value);
bool selectable(const char* label, bool selected, ImGuiSelectableFlags flags = 0, ImVec2 size = {0, 0});

}  // namespace client::widgets
