#pragma once
// Right-to-left text in editors: the layout hook that gives an editor the caret layout, and the
// pass after a single-line editor that turns pointer presses into a selection on the displayed
// positions and paints the selection as merged spans.
#include <string>

#include "client/src/theme/text_edit_widget.hpp"

namespace client::theme {

// A layout hook for multi-line editors: the caret layout of the text in this font and size.
Layouter create_bidi_layouter(float font_size, theme::Family family);

// Runs after a single-line editor (row 0 of its block only).
void finish_bidi_field(const EditorOutput& out, const std::string& text, theme::Color32 selection);

}  // namespace client::theme
