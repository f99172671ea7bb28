#pragma once
// The picker of a comment's sign in the comment composer: six tiles (none and the five signs) and,
// for the two dwell signs, the anti-rush alarm card with its dwell time.
#include <cstdint>
#include <string>

#include "client/src/theme/color.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"

namespace client::markdown {

// The sign of a comment while it is written, and the dwell rounding, as the comment signs define
// them.
using shared::comment_sign::clamp_dwell;
using shared::comment_sign::CommentSignDraft;
// "2.5 s"
std::string dwell_text(uint32_t ms);
// Draws the picker over `d` and edits its kind, alarm and dwell; true when the user changed the
// sign (a tile clicked, even the one already chosen, or any of the three fields changed).
bool sign_picker(CommentSignDraft& d);
// The colours of a dwell sign's alarm card (kind 2 Caution, 3 Stop): the sign's own colour, its
// darkened form (each channel times 2/3, rounded down), which outlines the card and the dwell pill
// and fills the dwell slider's rail, and the slider's knob, in the sign's colour.
struct DwellColors {
  theme::Color32 sign, darkened, rail, knob;
};
DwellColors dwell_colors(uint8_t kind);

}  // namespace client::markdown
