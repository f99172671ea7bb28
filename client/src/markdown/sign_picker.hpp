#pragma once
// The picker of a comment's sign in the comment composer: six tiles (none and the five signs) and,
// for the two dwell signs, the anti-rush alarm card with its dwell time.
#include <cstdint>
#include <string>

#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"

namespace client::markdown {

// The sign of a comment while it is written, and the dwell rounding, as the comment signs define
// them.
using shared::comment_sign::clamp_dwell;
using shared::comment_sign::CommentSignDraft;
// "2.5 s"
std::string dwell_text(uint32_t ms);
// Draws the picker over `d` and edits its kind, alarm and dwell; true when the user changed the
// sign (a tile clicked, even the one already chosen, or any of the three fields changed). Each
// tile holds the badge of its kind as the page paints it beside a comment.
bool sign_picker(CommentSignDraft& d);
// The colours of a dwell sign's alarm card (kind 2 Caution, 3 Stop): the sign's own colour, its
// darkened form (each channel times 2/3, rounded down), which outlines the card and the dwell pill
// and is the slider's idle fill (its rail, and its knob at rest), and the slider's hovered and
// pressed fill (its knob then), the sign's colour.
struct DwellColors {
  theme::Color32 sign, darkened, rail, knob_idle, knob_lit;
};
DwellColors dwell_colors(uint8_t kind);
// The knob of the dwell slider over a frame of `frame` at the fraction `t` (0..1) of its range,
// as the toolkit's slider places its grab: `grab` wide, 2 points inside the frame's edges.
theme::Rect dwell_knob_rect(theme::Rect frame, float t, float grab);

}  // namespace client::markdown
