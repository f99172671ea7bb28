/*
 * Folds the boxes of all bands, strokes, dots and texts into one enclosing rectangle.
 */
#include "shared/src/violin_guide/guide_layout.hpp"

#include "base/src/utf8.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shared::violin_guide {

std::array<float, 4> GuideLayout::bounds() const {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Starts inside out, so the first box replaces all four sides, and an untouched result can be
  // told by its left lying beyond its right.
  std::array<float, 4> b = {inf, inf, -inf, -inf};
  // fmin and fmax skip a NaN operand, so a point that is not a number widens nothing.
  auto add = [&](float l, float t, float r, float bo) {
    b[0] = std::fmin(b[0], l);
    b[1] = std::fmin(b[1], t);
    b[2] = std::fmax(b[2], r);
    b[3] = std::fmax(b[3], bo);
  };
  for (const auto& r : bands) add(r.left, r.top, r.right, r.bottom);
  for (const auto& s : strokes) {
    const float h = s.width / 2;
    for (const auto& p : s.points) add(p[0] - h, p[1] - h, p[0] + h, p[1] + h);
  }
  for (const auto& d : dots)
    add(d.centre[0] - d.radius, d.centre[1] - d.radius, d.centre[0] + d.radius, d.centre[1] + d.radius);
  for (const auto& l : texts) {
    // Counts characters, not UTF-8 bytes, so a sharp sign is as wide as a letter: "(A6)" at size 7
    // is 16.8 wide.
    const float w = 0.6f * l.size * static_cast<float>(base::utf8_scalar_count(l.text));
    add(l.centre[0] - w / 2, l.centre[1] - l.size / 2, l.centre[0] + w / 2, l.centre[1] + l.size / 2);
  }
  if (!(b[0] <= b[2])) return {0, 0, 0, 0};
  return b;
}

}  // namespace shared::violin_guide
