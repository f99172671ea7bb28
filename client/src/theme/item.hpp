#pragma once
// The one way the theme's widgets take their place in a toolkit window.
#include <cstdint>
#include <optional>

#include "client/src/theme/controls.hpp"

namespace client::theme {

// How far a button's frame grows, on every side, while the pointer hovers it or holds it pressed:
// the style's hover and press feedback (the frame's colours stay as they are).
inline constexpr float kHoverExpansion = 1;

// Allocates a rectangle of `size` at the cursor and senses the pointer on it: clicks when
// `click`, else hovering only; a disabled item is sensed as disabled.
Response allocate_item(uint32_t id, theme::Vec2 size, bool click = true);

// A styled text painted with its top-left at `pos` (right-to-left text shaped and reordered), and
// the size it takes; both wrap at `wrap` when above zero.
void text_at(theme::Vec2 pos, const StyledText& t, float wrap = 0);
theme::Vec2 text_size(const StyledText& t, float wrap = 0);

// A click of the primary button ended in this frame: a press and its release that did not become
// a drag.
bool clicked_now();
// A click of any button (primary, secondary or middle) ended in this frame, not dragged: what
// closes a popup when it lands elsewhere than on the popup's own button.
bool any_click_now();

// Where the pointer acts in this frame: where the press began while a button is held, else where
// the pointer hovers, else nothing (no pointer over the window). The outside-click tests of the
// floating windows read this one place.
std::optional<theme::Vec2> interaction_position();
// A press of any pointer button in this frame.
bool any_button_clicked();

// Escape pressed in this frame for an open popup: it closes the popup, and the window around it
// leaves the key (as an open dropdown takes it).
bool take_popup_escape();

}  // namespace client::theme
