/*
 * Keeps an ordered list of favourite tool ids and the geometry for rearranging them. Ids the
 * caller's `known` test rejects stay stored but hidden, so positions on screen are translated to
 * full-list positions before a move.
 */
#include "client/src/chrome/favorites.hpp"

#include <algorithm>
#include <cmath>

namespace client::chrome {

std::vector<std::string> FavoriteTools::visible(const KnownTool& known) const {
  std::vector<std::string> out;
  for (const auto& id : ids)
    if (known(id)) out.push_back(id);
  return out;
}

bool FavoriteTools::add(std::string_view id) {
  // The limit counts hidden ids as well, and a duplicate is refused.
  if (ids.size() >= kMaxFavorites || std::find(ids.begin(), ids.end(), id) != ids.end()) return false;
  ids.emplace_back(id);
  return true;
}

bool FavoriteTools::remove(std::string_view id) {
  const std::size_t before = ids.size();
  ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
  return ids.size() < before;
}

bool FavoriteTools::move_item(std::size_t from, std::size_t to) {
  if (from >= ids.size() || to >= ids.size()) return false;
  std::string moved = std::move(ids[from]);
  ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(from));
  // After the erase, `to` counts in the shortened list: A B C D with 0 to 2 becomes B C D, then B
  // C A D.
  ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  return true;
}

bool FavoriteTools::move_visible(std::size_t from, std::size_t to, const KnownTool& known) {
  // With A, x, B and x unknown this holds 0 and 2, so moving visible 0 to 1 gives x, B, A.
  std::vector<std::size_t> full;  // full-list index of each visible entry
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (known(ids[i])) full.push_back(i);
  if (from >= full.size() || to >= full.size()) return false;
  // Out of its place, then in at the target's full position of the shortened list: below the
  // target when moving down, above it when moving up.
  return move_item(full[from], full[to]);
}

bool apply_arrange(FavoriteTools& list, const KnownTool& known, const std::optional<std::string>& remove,
                   std::optional<std::pair<std::size_t, std::size_t>> move) {
  // A removal wins, and a move in the same call is dropped.
  if (remove) return list.remove(*remove);
  if (move && move->first != move->second) return list.move_visible(move->first, move->second, known);
  return false;
}

Segment insertion_line(Rect key, std::size_t dragged, std::size_t target) {
  const float y = dragged < target ? key.max.y + 1 : key.min.y - 1;
  return {{key.min.x + 3, y}, {key.max.x - 3, y}};
}

bool arrange_enabled(std::size_t visible, bool arranging) { return visible > 0 || arranging; }

bool picker_stays_open(bool open, bool pressed_outside, bool escape) { return open && !pressed_outside && !escape; }

float picker_list_limit(float screen_bottom, float anchor_y) {
  // With 200 points below the anchor the limit is 152; with 100 it is 120, not 52.
  return std::clamp(screen_bottom - anchor_y - 48, 120.0f, 420.0f);
}

float add_key_pulse(double t, bool open, bool empty) {
  if (open || !empty) return 0;
  // Swings between 0 and 0.6, starting from 0.3 at t = 0.
  return static_cast<float>((std::sin(2.2 * t) * 0.5 + 0.5) * 0.6);
}

Rect remove_badge_rect(Rect key) {
  // The badge is 13 points square and sticks out 2 points past the key's top right corner.
  const Vec2 c{key.max.x - 4.5f, key.min.y + 4.5f};
  return {{c.x - 6.5f, c.y - 6.5f}, {c.x + 6.5f, c.y + 6.5f}};
}

Rect remove_badge_hit(Rect key) { return remove_badge_rect(key).expand(2, 2); }

}  // namespace client::chrome
