#pragma once
// Drawing comments, and the composer in which they are written.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/src/theme/controls.hpp"
#include "client/src/markdown/sign_picker.hpp"

namespace client::markdown {

// Draws a comment into the region being laid out: bold text, bullet and numbered lines, safe
// links, each line in its own direction, wrapped to the available width, in the region's body
// text size (theme::body_text_size).
void render(std::string_view text);
// What a click on a link does (the application opens the URL with the system's browser).
void set_link_opener(std::function<void(const std::string& url)> opener);

struct ComposerOutput {
  theme::Response response;
  bool changed = false, save = false, cancel = false, hovered = false;
};
// Visible rows of the composer's editor for a width: round(width / 260 × 3) clamped to 3..6.
int composer_rows(float width);
// The composer: the text field, then (with `sign`) the sign picker, then (with `private_flag`) the
// private switch.
ComposerOutput render_comment_composer_with_sign(const char* id, std::string& text, CommentSignDraft* sign,
                                                 bool* private_flag, std::string_view hint, float width);

}  // namespace client::markdown
