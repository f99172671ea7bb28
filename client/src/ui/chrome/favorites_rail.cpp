/*
 * Stateless helpers that turn one frame's input into a list edit, flags or geometry; only the list
 * passed to the arrange step is ever changed.
 */
#include "client/src/ui/chrome/favorites_rail.hpp"

#include <algorithm>
#include <cmath>

namespace client::ui::chrome {

bool apply_arrange(FavoriteTools& list, const KnownTool& known, const std::optional<std::string>& remove,
                   std::optional<std::pair<std::size_t, std::size_t>> move) {
  if (remove) return list.remove(*remove);
  // A key dropped on its own place reports no change, so the caller has nothing to save.
  if (move && move->first != move->second) return list.move_visible(move->first, move->second, known);
  return false;
}

Segment insertion_line(Rect key, std::size_t dragged, std::size_t target) {
  // Dragging 1 over 3 puts the line below key 3; dragging 3 over 1 puts it above key 1.
  const float y = dragged < target ? key.max.y + 1 : key.min.y - 1;
  return {{key.min.x + 3, y}, {key.max.x - 3, y}};
}

bool arrange_enabled(std::size_t visible, bool arranging) { return visible > 0 || arranging; }

bool picker_stays_open(bool open, bool pressed_outside, bool escape) { return open && !pressed_outside && !escape; }

float picker_list_limit(float screen_bottom, float anchor_y) {
  // With the bottom at 900, an anchor at 700 gives 152, and one at 100 gives 752, cut to 420.
  return std::clamp(screen_bottom - anchor_y - 48, 120.0f, 420.0f);
}

float add_key_pulse(double t, bool open, bool empty) {
  if (open || !empty) return 0;
  // Swings between 0 and 0.6, once in about 2.9 seconds.
  return static_cast<float>((std::sin(2.2 * t) * 0.5 + 0.5) * 0.6);
}

Rect add_key_body(Rect square, bool pressed) {
  const Rect body = square.shrink(1);
  if (!pressed) return body;
  const Vec2 c = body.center();
  const float hw = body.width() / 2 * 0.92f, hh = body.height() / 2 * 0.92f;
  return {{c.x - hw, c.y - hh}, {c.x + hw, c.y + hh}};
}

Rect remove_badge_rect(Rect key) {
  // The 13-point badge overhangs the key's top and right edges by 2 points.
  const Vec2 c{key.max.x - 4.5f, key.min.y + 4.5f};
  return {{c.x - 6.5f, c.y - 6.5f}, {c.x + 6.5f, c.y + 6.5f}};
}

Rect remove_badge_hit(Rect key) { return remove_badge_rect(key).expand(2, 2); }

}  // namespace client::ui::chrome
