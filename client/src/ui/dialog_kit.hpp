#pragma once
// What the dialogs share as they draw: the title row, a vertical gap, the grey of their notes and
// the width of their texts.
#include <algorithm>
#include <string>
#include <string_view>

#include "imgui.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"

namespace client::ui::dialog_kit {

// The grey of the dialogs' explanations.
inline constexpr theme::Color32 kGrey = theme::rgb(0x96, 0x8E, 0x84);
// A width of the dialog's texts and fields, kept inside what the body leaves beside its scroll bar.
inline float fit(float width) { return std::min(width, ImGui::GetContentRegionAvail().x); }


// The title row: the title and the close button at the right.
inline bool title_row(std::string_view title) {
  const theme::Tokens tk = theme::tokens();
  theme::label({std::string(title), 17, tk.text_strong, theme::Family::Proportional, false, true});
  ImGui::SameLine(ImGui::GetContentRegionMax().x - 34);
  return theme::icon_button_sized(theme::icon_close, tk.text_muted, 34).clicked;
}

inline void gap(float h) { theme::extra_gap(h); }

// The page dialogs' chip: the theme's chip in a neutral skin, its caption in the text colour
// (Spruce has a wood-tinted fill and a darker outline of its own).
inline theme::Response neutral_chip(std::string_view label, float min_width = 0) {
  const theme::Tokens tk = theme::tokens();
  const theme::AppTheme th = theme::active_theme();
  const bool spruce = th == theme::AppTheme::Spruce;
  const theme::Color32 fill = th == theme::AppTheme::DarkRosewood ? theme::rgb(0x14, 0x11, 0x10)
                              : spruce                            ? theme::rgb(0xEA, 0xDB, 0xC0)
                                                                  : tk.surface;
  theme::ButtonSpec b = theme::chip(label, {fill, tk.text_strong, spruce ? tk.track : tk.border, 13});
  b.min_size = {min_width, 34};
  return theme::add(b);
}

// A row of buttons laid out from the right edge leftwards: the cursor moves so that a row `width`
// points wide ends at the content's right edge (a row wider than the dialog starts at its left).
inline void row_from_right(float width) {
  const float x = ImGui::GetContentRegionMax().x - width;
  if (x > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(x);
}

}  // namespace client::ui::dialog_kit
