#include "client/src/modal_router/modal_header.hpp"

#include <algorithm>
#include <string>

#include "imgui.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"

namespace client::modal_router {

theme::Color32 palette_entry(const theme::Tokens& tk, std::size_t index) {
  const theme::Color32 all[] = {tk.background,    tk.surface,     tk.surface_alt, tk.field,       tk.accent,
                                tk.accent_bright, tk.accent_wash, tk.on_accent,   tk.text_strong, tk.text,
                                tk.text_muted,    tk.text_faint,  tk.border,      tk.track,       tk.success,
                                tk.danger,        tk.inset};
  return index < std::size(all) ? all[index] : tk.text;
}

bool modal_header(std::string_view title) {
  static constexpr float kButton = 34;
  const theme::Tokens tk = theme::tokens();
  const ImVec2 row = ImGui::GetCursorPos();
  // One row as tall as its tallest item, the title and the button each centred on its height.
  const theme::StyledText text{std::string(title), 24, tk.text_strong, theme::serif_font(24).family};
  const float title_height = title.empty() ? 0 : theme::measure_text(text.text, text.size, text.family).y;
  const float height = std::max(kButton, title_height);
  if (!title.empty()) {
    // The title sits on the window's own surface: the theme's strongest text colour on it (the
    // colour on the accent would be white on cream).
    ImGui::SetCursorPos({row.x, row.y + (height - title_height) / 2});
    theme::label(text);
  }
  const float right = ImGui::GetContentRegionMax().x;
  ImGui::SetCursorPos({std::max(row.x, right - kButton), row.y + (height - kButton) / 2});
  // The close icon is quieter than the title: the theme's muted text colour.
  return theme::icon_button_sized(theme::icon_close, palette_entry(tk, kNoteText), kButton).clicked;
}

std::optional<float> begin_fitted_modal(const char* id, float width, const char* shield_name) {
  const bool open = theme::begin_modal(id, {width, 0}, shield_name);
  if (!open) {
    theme::end_modal();
    return std::nullopt;
  }
  const theme::WindowFrame f = theme::modal_frame_for(theme::active_theme());
  return width - f.margin_left - f.margin_right;
}

}  // namespace client::modal_router
