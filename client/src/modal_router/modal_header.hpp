#pragma once
// The header row of a modal window whose title bar is off: the title in the serif face at the
// left and a close button at the right edge.
#include <cstddef>
#include <optional>
#include <string_view>

#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"

namespace client::modal_router {

// Entry `index` (0..16) of the palette in its declared order.
theme::Color32 palette_entry(const theme::Tokens& tk, std::size_t index);

// The entries the modal windows draw their text with, on the window's own surface: a headline,
// the body, a quieter note, and a failure. (Entry 7 is the colour for text on the accent: white or
// near it, unreadable on the surface.)
inline constexpr std::size_t kHeadlineText = 8, kBodyText = 9, kNoteText = 10, kFailureText = 15;
inline constexpr std::size_t kSurfaceTextEntries[] = {kHeadlineText, kBodyText, kNoteText, kFailureText};

// True in the frame in which the close button was clicked; changes nothing itself.
bool modal_header(std::string_view title);

// Opens the modal window `id`, `width` wide and as tall as what it holds: the width inside its
// margins, or none when the window is not shown (then it is already ended).
std::optional<float> begin_fitted_modal(const char* id, float width, const char* shield_name = nullptr);

// A button of a dialog's answer row, drawn: where it stands goes to `drawn`, and `when_clicked`
// to `answer` in the frame it is clicked.
template <class Answer>
void answer_button(const theme::Response& button, theme::Rect& drawn, Answer& answer, Answer when_clicked) {
  drawn = button.rect;
  if (button.clicked) answer = when_clicked;
}

}  // namespace client::modal_router
