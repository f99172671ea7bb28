/*
 * Draws one fitted window per frame and turns its header control or one of its two buttons into
 * that frame's answer. Nothing is kept between calls, so the caller must act on any answer other
 * than None in the frame it gets it.
 */
#include "client/src/modal_router/recovered_marks.hpp"

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/modal_router/modal_header.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"

namespace client::modal_router {

RecoveredMarksAnswer render_recovered_marks(RecoveredMarksLayout* layout) {
  constexpr float kWidth = 440;
  RecoveredMarksAnswer answer = RecoveredMarksAnswer::None;
  RecoveredMarksLayout drawn;
  const std::optional<float> inner = begin_fitted_modal(kRecoveredMarksWindowId, kWidth);
  // Without an inner width there is nothing to draw into: the answer stays None and the caller's
  // layout keeps its old values.
  if (!inner) return answer;
  const theme::Tokens tk = theme::tokens();
  if (modal_header("Marks kept from the last session")) answer = RecoveredMarksAnswer::Later;
  ImGui::Dummy({0, 8});
  theme::label({"Tessaline was told to quit while the marks on this score could not be saved, so they were kept "
                "aside. Put them back on the score, or let them go.",
                13, palette_entry(tk, kBodyText)},
               *inner);
  ImGui::Dummy({0, 10});
  answer_button(theme::primary_small("Restore Marks"), drawn.restore, answer, RecoveredMarksAnswer::Restore);
  ImGui::SameLine();
  answer_button(theme::secondary_compact("Discard Them"), drawn.discard, answer, RecoveredMarksAnswer::Discard);
  // Measured before end_modal, while this window is still the current one.
  drawn.window = theme::current_window_rect();
  theme::end_modal();
  if (layout) *layout = drawn;
  return answer;
}

}  // namespace client::modal_router
