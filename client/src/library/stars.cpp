/*
 * Builds stars as shapes: star_points places the corners, paint_star fills or outlines one star
 * from them, and stars_shapes joins five into a row.
 */
#include "client/src/library/stars.hpp"

#include <cmath>
#include <numbers>

namespace client::library {

std::array<theme::Vec2, 10> star_points(float cx, float cy, float r) {
  std::array<theme::Vec2, 10> points;
  for (int k = 0; k < 10; ++k) {
    // Steps of 36 degrees from a quarter turn back, so k = 0 gives (cx, cy - r), the top tip.
    const double angle = k * std::numbers::pi / 5 - std::numbers::pi / 2;
    const double radius = k % 2 == 0 ? r : 0.45 * r;
    points[static_cast<std::size_t>(k)] = {static_cast<float>(cx + radius * std::cos(angle)),
                                           static_cast<float>(cy + radius * std::sin(angle))};
  }
  return points;
}

theme::Shapes paint_star(bool filled, theme::Color32 colour, float cx, float cy, float r) {
  const auto p = star_points(cx, cy, r);
  theme::Shapes out;
  if (filled) {
    // A star is concave, so it is filled as convex pieces: this pentagon of inner corners, then a
    // triangle per tip (tip 0 takes corners 9 and 1).
    out.push_back(theme::PathShape{{p[1], p[3], p[5], p[7], p[9]}, true, colour, {}});
    for (std::size_t tip = 0; tip < 10; tip += 2)
      out.push_back(theme::PathShape{{p[(tip + 9) % 10], p[tip], p[tip + 1]}, true, colour, {}});
  } else {
    std::vector<theme::Vec2> path(p.begin(), p.end());
    path.push_back(p[0]);
    out.push_back(theme::PathShape{std::move(path), false, theme::kTransparent, {1.1f, colour}});
  }
  return out;
}

theme::Shapes stars_shapes(theme::Vec2 at, std::uint8_t rating, float size, const theme::Tokens& palette) {
  theme::Shapes out;
  for (int i = 0; i < 5; ++i) {
    const bool filled = rating > i;
    // For size 16 the centres lie 8, 26, 44, 62 and 80 from at.x; the row ends at 88, as
    // stars_width says.
    const float cx = at.x + size / 2 + static_cast<float>(i) * (size + 2);
    const theme::Shapes star =
        paint_star(filled, filled ? palette.accent : palette.text_faint, cx, at.y + size / 2, size / 2);
    out.insert(out.end(), star.begin(), star.end());
  }
  return out;
}

}  // namespace client::library
