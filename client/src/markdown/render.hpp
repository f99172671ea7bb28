#pragma once
// Drawing comments, and the composer in which they are written.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/src/widgets/controls.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"

namespace client::markdown {

// Draws a comment: bold text, bullet and numbered lines, safe links, each line in its own
// direction, wrapped to the available width. The text is in the body text style's size unless
// `text_size` (points) is above zero.
void render(std::string_view text, float text_size = 0);
// What a click on a link does (the application opens the URL with the system's browser).
void set_link_opener(std::function<void(const std::string& url)> opener);

// The sign of a comment while it is written, and the dwell rounding, as the comment signs define
// them.
using shared::comment_sign::clamp_dwell;
using shared::comment_sign::CommentSignDraft;
// "2.5 s"
std::string dwell_text(uint32_t ms);
bool sign_picker(CommentSignDraft& d);
// The colours of a dwell sign's alarm card (kind 2 Caution, 3 Stop): the sign's own colour, its
// darkened form (each channel times 2/3, rounded down), which outlines the card and the dwell pill
// and fills the dwell slider's rail, and the slider's knob, in the sign's colour.
struct DwellColors {
  theme::Color32 sign, darkened, rail, knob;
};
DwellColors dwell_colors(uint8_t kind);

struct ComposerOutput {
  widgets::Response response;
  bool changed = false, save = false, cancel = false, hovered = false;
};
// Visible rows of the composer's editor for a width: round(width / 260 × 3) clamped to 3..6.
int composer_rows(float width);
ComposerOutput render_comment_composer_with_sign(const char* id, std::string& text, CommentSignDraft* sign,
                                                 bool* private_flag, std::string_view hint, float width);

}  // namespace client::markdown
