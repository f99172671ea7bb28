#pragma once
// A floating card of the option rows (the staff time field, the staff note card, the chord
// builder, the magic pen's tools panel): a window at a fixed place in the menu frame (the popup's
// corner radius, edge, fill, margin and shadow), drawn in front of the others. Its own file holds the one use of the toolkit's internals the rows need.
#include "client/src/theme/shapes.hpp"

namespace client::ui::toolbar {

// Begins the card window `name` with its top left at `at`.
void begin_card(const char* name, theme::Vec2 at);
// Ends the card begun last; the rectangle it took on screen.
theme::Rect end_card();

}  // namespace client::ui::toolbar
