#pragma once
// The favourites rail as values: the stored list of tool ids with its visible part, the arrange
// mode's moves and removals, the picker's flags and the shapes of the add key and the badges.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "shared/src/favorites/favorites.hpp"

namespace client::ui::chrome {

using theme::Rect;
using theme::Vec2;

// The list itself is the shared value; the rest here is the rail's state and shapes.
using shared::favorites::FavoriteTools;
using shared::favorites::KnownTool;
using shared::favorites::kMaxFavorites;

// One frame of arrange mode: a removal wins over a move released in the same frame. True when
// the list changed (the caller then stamps and saves it).
bool apply_arrange(FavoriteTools& list, const KnownTool& known, const std::optional<std::string>& remove,
                   std::optional<std::pair<std::size_t, std::size_t>> move);

// The insertion line drawn over key `target` while payload `dragged` hovers it.
struct Segment {
  Vec2 from, to;
};
Segment insertion_line(Rect key, std::size_t dragged, std::size_t target);

// The arrange key: enabled with favourites or while arranging; arranging ends with none.
bool arrange_enabled(std::size_t visible, bool arranging);

// The picker closes on a press outside it and the add key, or on Escape.
bool picker_stays_open(bool open, bool pressed_outside, bool escape);
// The picker's list height for the screen's bottom and the anchor's y.
float picker_list_limit(float screen_bottom, float anchor_y);

// The add key's pulse while the list is empty and the picker closed.
float add_key_pulse(double time_s, bool picker_open, bool empty);

// The add key's body in its square: the square inset by a point, shrunk to 0.92 about its
// centre while the pointer is pressed on it.
Rect add_key_body(Rect square, bool pressed);

// The corner badge: its square and the larger square that takes clicks.
Rect remove_badge_rect(Rect key);
Rect remove_badge_hit(Rect key);

}  // namespace client::ui::chrome
