#include "client/src/modal_router/owner_erase.hpp"

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/modal_router/modal_header.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/widgets/controls.hpp"

namespace client::modal_router {

OwnerEraseChips owner_erase_chips(theme::AppTheme th) {
  using theme::hex;
  switch (th) {
    case theme::AppTheme::DarkRosewood:
      return {{hex(0x141110), hex(0xF2DDB8), hex(0x5A4A38), 13}, {hex(0x141110), hex(0xD66A54), hex(0x2E2721), 14}};
    case theme::AppTheme::IvoryWhite:
      return {{hex(0xFFFFFF), hex(0x121214), hex(0xD2D2D7), 13}, {hex(0xFFFFFF), hex(0xC03222), hex(0xD2D2D7), 14}};
    case theme::AppTheme::Spruce:
      return {{hex(0xEADBC0), hex(0x1C150D), hex(0xC8B69A), 13}, {hex(0xFAF5ED), hex(0xB82E1E), hex(0xD8C8B0), 14}};
    case theme::AppTheme::Nocturn:
      return {{hex(0xF8FBFF), hex(0x0E1A2A), hex(0xCCDAEA), 13}, {hex(0xF8FBFF), hex(0xCC3434), hex(0xCCDAEA), 14}};
    default:
      return {{hex(0xFAF5ED), hex(0x1C150D), hex(0xD8C8B0), 13}, {hex(0xFAF5ED), hex(0xB82E1E), hex(0xD8C8B0), 14}};
  }
}

OwnerEraseAnswer render_owner_erase(std::string_view title, bool& remember, OwnerEraseLayout* layout) {
  constexpr float kWidth = 380;
  OwnerEraseAnswer answer = OwnerEraseAnswer::None;
  OwnerEraseLayout drawn;
  // The window shows its title; the toolkit knows it by the part after "###", so its shield is
  // "owner_erase_shield".
  const std::optional<float> inner = begin_fitted_modal(kOwnerEraseWindowId, kWidth);
  if (!inner) return answer;
  const theme::Tokens tk = theme::tokens();
  if (modal_header(title)) answer = OwnerEraseAnswer::Cancel;
  ImGui::Dummy({0, 4});
  widgets::label({"They belong to other people in this room. Undo brings them back.", 13, palette_entry(tk, kBodyText)},
                 *inner);
  ImGui::Dummy({0, 12});
  drawn.remember = widgets::fancy_checkbox(remember, {kOwnerEraseRemember, 13, palette_entry(tk, kBodyText)}).rect;
  ImGui::Dummy({0, 14});
  widgets::rule();
  ImGui::Dummy({0, 10});
  // Two chips at least 96 by 34 points; "Erase" in red lettering.
  const OwnerEraseChips chips = owner_erase_chips(theme::active_theme());
  auto chip = [](std::string_view label, const widgets::ChipStyle& style) {
    widgets::ButtonSpec b = widgets::chip(label, style);
    b.min_size = {96, 34};
    return widgets::add(b);
  };
  answer_button(chip("Cancel", chips.cancel), drawn.cancel, answer, OwnerEraseAnswer::Cancel);
  ImGui::SameLine();
  answer_button(chip("Erase", chips.erase), drawn.erase, answer, OwnerEraseAnswer::Erase);
  drawn.window = widgets::current_window_rect();
  widgets::end_modal();
  if (layout) *layout = drawn;
  return answer;
}

}  // namespace client::modal_router
