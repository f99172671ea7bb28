/*
 * Builds the shapes of small marks from plain points, rectangles and colours, with no page or
 * document state. Ink geometry is computed by the shared library and only translated here, while
 * the halo, padlock and curve are worked out in place. Sizes are used as given, so callers pass
 * coordinates already in the units they paint in.
 */
#include "client/src/canvas/paint/small_painters.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shared/src/ink_geometry/ink_geometry.hpp"

namespace client::canvas {

using theme::Color32;
using theme::Rect;
using theme::Shapes;
using theme::Stroke;
using theme::Vec2;

namespace round_ink {

Shapes round_ink_shapes(const std::vector<Vec2>& points, Color32 color, float width) {
  Shapes out;
  std::vector<shared::ink_geometry::Point> pts;
  pts.reserve(points.size());
  for (Vec2 p : points) pts.push_back({p.x, p.y});
  const auto r = shared::ink_geometry::round_stroke(pts, width);
  if (const auto* dot = std::get_if<shared::ink_geometry::InkDot>(&r)) {
    out.push_back(theme::CircleShape{{dot->center[0], dot->center[1]}, dot->radius, color, {}});
  } else if (const auto* runs = std::get_if<shared::ink_geometry::InkRuns>(&r)) {
    for (const auto& run : runs->runs) {
      theme::PathShape path;
      path.points.reserve(run.size());
      for (const auto& p : run) path.points.push_back({p[0], p[1]});
      path.stroke = Stroke{width, color};
      out.push_back(std::move(path));
    }
    // The discs take the stroke's colour and round off the ends and corners that the polylines
    // leave bare.
    for (const auto& d : runs->discs)
      out.push_back(theme::CircleShape{{d.center[0], d.center[1]}, d.radius, color, {}});
  }
  return out;
}

}  // namespace round_ink

namespace comment_sign_paint {

Shapes rush_halo_shapes(const Rect& b, float s) {
  // Written as a negation so that NaN also gives no halo.
  if (!(s > 0)) return {};
  // The colour channels are multiplied by the opacity: strength 0.5 gives h = 127 and an inner
  // colour of (102, 22, 22, 127).
  const auto h = std::uint32_t(255.0f * std::min(s, 1.0f));
  // The ring closes in as the strength grows: 7 outside the badge at 0.5, 4 at 1.
  const float g = (1 - s) * 6 + 4;
  const Color32 inner =
      theme::rgba(std::uint8_t(205 * h / 255), std::uint8_t(45 * h / 255), std::uint8_t(45 * h / 255), std::uint8_t(h));
  auto half = [](std::uint8_t v) { return std::uint8_t(float(v) / 2 + 0.5f); };
  const Color32 outer = theme::rgba(half(inner.r), half(inner.g), half(inner.b), half(inner.a));
  return {theme::RectShape{b.expand(g, g), 9, theme::kTransparent, Stroke{3, inner}},
          theme::RectShape{b.expand(g + 3, g + 3), 11, theme::kTransparent, Stroke{1.5f, outer}}};
}

}  // namespace comment_sign_paint

namespace page_paint {

void paint_private_lock(Shapes& out, Vec2 p) {
  const Vec2 c = p + Vec2{-1, 1};
  using comment_sign_paint::kLockGold;
  out.push_back(theme::CircleShape{c, 6.5f, theme::rgb(40, 30, 18), Stroke{1, kLockGold}});
  out.push_back(theme::RectShape{{{c.x - 3, c.y - 0.8f}, {c.x + 3, c.y + 3.6f}}, 1, kLockGold, {}});
  std::vector<Vec2> shackle;
  for (int k = 0; k <= 8; ++k) {
    // Nine points trace a half ellipse from left to right, its top 2.4 above the centre. Its ends
    // lie at the centre's height, inside the body that begins 0.8 higher, so no gap shows.
    const double a = std::numbers::pi * k / 8;
    shackle.push_back({c.x - 2 * float(std::cos(a)), c.y - 2.4f * float(std::sin(a))});
  }
  out.push_back(theme::PathShape{std::move(shackle), false, theme::kTransparent, Stroke{1.2f, kLockGold}});
}

theme::PathShape quadratic_curve(Vec2 from, Vec2 control, Vec2 to, Stroke stroke) {
  theme::PathShape path;
  path.stroke = stroke;
  path.points.reserve(kCurveSegments + 1);
  // Both ends are included, so the path begins and ends exactly on the given points. The middle
  // point is a quarter of each end plus half the control.
  for (int k = 0; k <= kCurveSegments; ++k) {
    const float t = float(k) / kCurveSegments, u = 1 - t;
    path.points.push_back(from * (u * u) + control * (2 * u * t) + to * (t * t));
  }
  return path;
}

}  // namespace page_paint

}  // namespace client::canvas
