/*
 * Draws one frame of a modal window and returns the answer given in that frame, None while nothing
 * has been pressed. The text and the discard button change with `quitting`, and the window keeps
 * no state of its own, so acting on the answer is the caller's part.
 */
#include "client/src/modal_router/unsaved_marks.hpp"

#include <fmt/format.h>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/modal_router/modal_header.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"

namespace client::modal_router {

UnsavedMarksAnswer render_unsaved_marks(std::string_view reason, bool quitting, UnsavedMarksLayout* layout) {
  constexpr float kWidth = 440;
  UnsavedMarksAnswer answer = UnsavedMarksAnswer::None;
  UnsavedMarksLayout drawn;
  const std::optional<float> inner = begin_fitted_modal(kUnsavedMarksWindowId, kWidth);
  // Without a width nothing is drawn: the answer stays None, `*layout` keeps its old contents, and
  // end_modal is not called.
  if (!inner) return answer;
  const theme::Tokens tk = theme::tokens();
  // Closing from the header gives the same answer as Cancel, so dismissing the window this way
  // does not discard the marks.
  if (modal_header("Your marks are not saved")) answer = UnsavedMarksAnswer::Stay;
  ImGui::Dummy({0, 8});
  const std::string text = fmt::format("The marks made since the last save could not be written: {} {}", reason,
                                       quitting ? "Quitting now loses them." : "Closing the score now loses them.");
  theme::label({text.c_str(), 13, palette_entry(tk, kBodyText)}, *inner);
  ImGui::Dummy({0, 10});
  answer_button(theme::primary_small("Save Elsewhere..."), drawn.save_elsewhere, answer,
                UnsavedMarksAnswer::SaveElsewhere);
  ImGui::SameLine();
  answer_button(theme::secondary_compact("Try Again"), drawn.try_again, answer, UnsavedMarksAnswer::TryAgain);
  ImGui::SameLine();
  answer_button(theme::secondary_compact(quitting ? "Quit Without Saving" : "Close Without Saving"), drawn.discard,
                answer, UnsavedMarksAnswer::Discard);
  ImGui::SameLine();
  answer_button(theme::secondary_compact("Cancel"), drawn.stay, answer, UnsavedMarksAnswer::Stay);
  drawn.window = theme::current_window_rect();
  theme::end_modal();
  if (layout) *layout = drawn;
  return answer;
}

}  // namespace client::modal_router
