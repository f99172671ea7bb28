#include "client/src/modal_router/owner_erase.hpp"

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/modal_router/modal_header.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/widgets/controls.hpp"

namespace client::modal_router {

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
  ImGui::Dummy({0, 8});
  widgets::label({"These marks were made by other people in the room. Erasing them removes them for everyone.", 13,
                palette_entry(tk, kBodyText)},
               *inner);
  ImGui::Dummy({0, 8});
  drawn.remember = widgets::fancy_checkbox(remember, {kOwnerEraseRemember, 13, palette_entry(tk, kBodyText)}).rect;
  ImGui::Dummy({0, 10});
  answer_button(widgets::secondary_compact("Cancel"), drawn.cancel, answer, OwnerEraseAnswer::Cancel);
  ImGui::SameLine();
  answer_button(widgets::primary_small("Erase"), drawn.erase, answer, OwnerEraseAnswer::Erase);
  drawn.window = widgets::current_window_rect();
  widgets::end_modal();
  if (layout) *layout = drawn;
  return answer;
}

}  // namespace client::modal_router
