// The badge of a comment sign: a plate in the sign's colour with the sign's glyph (spectacles,
// warning triangle, stop sign, lightning, breath mark), or the three text lines of a plain
// comment.
#include "client/src/canvas/comment_sign_paint/comment_sign_paint.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace client::canvas::comment_sign_paint {

using theme::Color32;
using theme::Rect;
using theme::Shapes;
using theme::Stroke;
using theme::Vec2;

namespace {

// Indexed by sign kind, so the order is fixed and the length must match the bound of 5 tested in
// badge_fill and badge_shapes.
constexpr Color32 kFills[] = {theme::rgb(248, 192, 40), theme::rgb(210, 160, 92), theme::rgb(245, 165, 35),
                              theme::rgb(205, 45, 45),  theme::rgb(48, 44, 40),   theme::rgb(237, 228, 214)};

theme::LineShape line(Vec2 a, Vec2 b, float width, Color32 c) { return {a, b, Stroke{width, c}}; }

theme::PathShape polyline(std::vector<Vec2> pts, bool closed, float width, Color32 c,
                          Color32 fill = theme::kTransparent) {
  return theme::PathShape{std::move(pts), closed, fill, Stroke{width, c}};
}

theme::CircleShape ring(Vec2 at, float r, float width, Color32 c) {
  return theme::CircleShape{at, r, theme::kTransparent, Stroke{width, c}};
}

theme::CircleShape disc(Vec2 at, float r, Color32 c) { return theme::CircleShape{at, r, c, {}}; }

// Corners lie at distance r, and the 22.5 degree start gives flat sides at top and bottom. With r
// = 8 the first corner is about (7.39, 3.06) from the centre, so each side is only 7.39 away.
std::vector<Vec2> octagon(Vec2 c, float r) {
  std::vector<Vec2> pts;
  for (int k = 0; k < 8; ++k) {
    const double a = (22.5 + 45.0 * k) * std::numbers::pi / 180.0;
    pts.push_back({c.x + r * float(std::cos(a)), c.y + r * float(std::sin(a))});
  }
  return pts;
}

}  // namespace

Color32 badge_fill(std::uint8_t kind) { return kFills[kind <= 5 ? kind : 0]; }

// Offsets are fixed lengths from the centre, so the glyph moves with the rectangle but does not
// scale with it.
Shapes sign_glyph_shapes(const Rect& b, std::uint8_t kind) {
  const Vec2 c = b.center();
  const float cx = c.x, cy = c.y;
  Shapes out;
  switch (kind) {
    case 1: {  // spectacles
      out.push_back(ring({cx - 5.2f, cy + 1}, 3.9f, 1.6f, kGlyphBrown));
      out.push_back(ring({cx + 5.2f, cy + 1}, 3.9f, 1.6f, kGlyphBrown));
      std::vector<Vec2> bridge;
      // Seven points run from pi down to 0, left to right; y grows downward, so subtracting the
      // sine arches the bridge upward. Its ends at 1.4 from the centre just overlap the lenses,
      // whose inner edges are at 5.2 - 3.9 = 1.3.
      for (int k = 0; k < 7; ++k) {
        const double a = std::numbers::pi * (1.0 - k / 6.0);
        bridge.push_back({cx + 1.4f * float(std::cos(a)), cy + 1 - 1.4f * float(std::sin(a))});
      }
      out.push_back(polyline(std::move(bridge), false, 1.6f, kGlyphBrown));
      // The arms start at the lenses' outer edges, 5.2 + 3.9 = 9.1 from the centre.
      out.push_back(line({cx - 9.1f, cy + 0.4f}, {cx - 11.2f, cy - 1.6f}, 1.6f, kGlyphBrown));
      out.push_back(line({cx + 9.1f, cy + 0.4f}, {cx + 11.2f, cy - 1.6f}, 1.6f, kGlyphBrown));
      break;
    }
    case 2:  // warning triangle
      out.push_back(polyline({{cx, cy - 7.5f}, {cx + 8.5f, cy + 7}, {cx - 8.5f, cy + 7}}, true, 1.6f, kGlyphBrown));
      // The bar and the dot below it form an exclamation mark; the bar ends at 2.2 and the dot
      // begins at 4.6 - 1.1 = 3.5, which keeps them apart.
      out.push_back(line({cx, cy - 3}, {cx, cy + 2.2f}, 1.8f, kGlyphBrown));
      out.push_back(disc({cx, cy + 4.6f}, 1.1f, kGlyphBrown));
      break;
    case 3:  // stop sign
      out.push_back(theme::PathShape{octagon(c, 8), true, theme::kWhite, {}});
      // The red equals this kind's plate colour, so the white octagon left showing around it is
      // what makes the sign stand out.
      out.push_back(theme::PathShape{octagon(c, 6.4f), true, theme::rgb(205, 45, 45), {}});
      out.push_back(theme::RectShape{{{cx - 3.5f, cy - 1}, {cx + 3.5f, cy + 1}}, 0.5f, theme::kWhite, {}});
      break;
    case 4:  // lightning
      // An open line, in gold because this kind's plate is nearly black and the brown of the other
      // glyphs would be lost on it.
      out.push_back(polyline({{cx + 3, cy - 7.5f}, {cx - 2.5f, cy - 0.5f}, {cx + 2.5f, cy + 0.5f}, {cx - 3, cy + 7.5f}},
                             false, 2.4f, kLockGold));
      break;
    case 5: {  // breath mark
      const Vec2 d = {cx + 0.5f, cy - 2.5f};
      out.push_back(disc(d, 2.6f, kGlyphBrown));
      std::vector<Vec2> tail;
      for (int k = 0; k <= 6; ++k) {
        const float t = float(k) / 6;
        // The squared term bends the tail leftward as it descends, from (1.8, 1.5) inside the dot
        // to (-2.7, 7.5), both relative to the dot's centre.
        tail.push_back({d.x + 1.8f - 4.5f * t * t, d.y + 1.5f + 6 * t});
      }
      out.push_back(polyline(std::move(tail), false, 1.8f, kGlyphBrown));
      break;
    }
    default: break;
  }
  return out;
}

Shapes badge_shapes(const Rect& b, std::uint8_t kind) {
  // Settled once for fill, border and glyph alike: an unknown kind such as 9 becomes 0 and gets
  // the text lines instead of an empty plate.
  const std::uint8_t k = kind <= 5 ? kind : 0;
  const Color32 fill = badge_fill(k);
  // The product is computed as int, so it can't wrap at 255: 210 gives 420 / 3 = 140.
  const auto two_thirds = [](std::uint8_t v) { return std::uint8_t(v * 2 / 3); };
  Shapes out;
  // The shadow comes first so that the plate covers all but the 1.5 strip below it.
  out.push_back(theme::RectShape{b.translate({0, 1.5f}), 6, theme::rgba(0, 0, 0, 45), {}});
  out.push_back(theme::RectShape{b, 6, fill, {}});
  // The border: the fill's channels at two thirds; a plain comment's is a fixed amber brown.
  const Color32 border =
      k == 0 ? theme::rgb(0xAF, 0x78, 0x12) : theme::rgb(two_thirds(fill.r), two_thirds(fill.g), two_thirds(fill.b));
  out.push_back(theme::RectShape{b, 6, theme::kTransparent, Stroke{1.2f, border}});
  if (k == 0) {
    const Color32 ink = theme::rgb(105, 68, 12);
    // These lines are placed from the corners, not the centre, so their lengths follow the width:
    // a badge 26 wide gets 15, 12 and 5. At 21 or less the third has no length left.
    out.push_back(line({b.min.x + 5.5f, b.min.y + 6.5f}, {b.max.x - 5.5f, b.min.y + 6.5f}, 1.8f, ink));
    out.push_back(line({b.min.x + 5.5f, b.min.y + 11}, {b.max.x - 8.5f, b.min.y + 11}, 1.8f, ink));
    out.push_back(line({b.min.x + 5.5f, b.min.y + 15.5f}, {b.max.x - 15.5f, b.min.y + 15.5f}, 1.8f, ink));
  } else {
    const Shapes glyph = sign_glyph_shapes(b, k);
    out.insert(out.end(), glyph.begin(), glyph.end());
  }
  return out;
}

}  // namespace client::canvas::comment_sign_paint
