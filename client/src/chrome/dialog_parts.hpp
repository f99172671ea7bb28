#pragma once
// What the chrome's dialogs share as they draw: the title row and a vertical gap.
#include <string>
#include <string_view>

#include "imgui.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/widgets/controls.hpp"

namespace client::chrome::dialog_parts {

// The title row: the title and the close button at the right.
inline bool title_row(std::string_view title) {
  const theme::Tokens tk = theme::tokens();
  widgets::label({std::string(title), 17, tk.text, theme::Family::Proportional, false, true});
  ImGui::SameLine(ImGui::GetContentRegionMax().x - 34);
  return widgets::icon_button_sized(theme::icon_close, tk.text_muted, 34).clicked;
}

inline void gap(float h) { ImGui::Dummy(ImVec2(1, h)); }

// A row of buttons laid out from the right edge leftwards: the cursor moves so that a row `width`
// points wide ends at the content's right edge (a row wider than the dialog starts at its left).
inline void row_from_right(float width) {
  const float x = ImGui::GetContentRegionMax().x - width;
  if (x > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(x);
}

}  // namespace client::chrome::dialog_parts
