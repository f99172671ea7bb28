/*
 * Turns positions given as fractions of an icon's box into points, and appends line, path, circle
 * and rectangle records to the caller's shape list without drawing them. The stroking helpers hand
 * over a transparent fill and a width with its colour; the filling ones hand over a colour and an
 * empty stroke.
 */
#pragma once
// The pieces both icon modules draw with: box fractions, ink at a level, and the stroked and
// filled shapes every painter appends.
#include <utility>
#include <vector>

#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::theme::icon_parts {

inline constexpr float kPi = 3.14159265358979f;

// Box fractions -> points.
struct Box {
  Rect r;
  Vec2 at(float x, float y) const { return {r.min.x + x * r.width(), r.min.y + y * r.height()}; }
  float W() const { return r.width(); }
  // The margin is a share of the width on both axes: at 20 wide, `k` 0.2 shrinks by 4 whatever the
  // height.
  Box inset(float k) const {
    float d = k * r.width();
    return {r.shrink(d)};
  }
};

// `k` runs on a 0 to 255 scale: 190 scales the opaque ink by about 0.745.
inline Color32 ink_at(Color32 ink, float k) { return scale_linear(opaque(ink), k / 255.0f); }

inline void line(Shapes& o, Vec2 a, Vec2 b, float w, Color32 c) { o.emplace_back(LineShape{a, b, {w, c}}); }
inline void open(Shapes& o, std::vector<Vec2> pts, float w, Color32 c) {
  o.push_back(PathShape{std::move(pts), false, kTransparent, {w, c}});
}
inline void closed(Shapes& o, std::vector<Vec2> pts, float w, Color32 c) {
  o.push_back(PathShape{std::move(pts), true, kTransparent, {w, c}});
}
inline void filled(Shapes& o, std::vector<Vec2> pts, Color32 c) { o.push_back(PathShape{std::move(pts), true, c, {}}); }
inline void ring(Shapes& o, Vec2 c, float r, float w, Color32 col) { o.push_back(CircleShape{c, r, kTransparent, {w, col}}); }
inline void dot(Shapes& o, Vec2 c, float r, Color32 col) { o.push_back(CircleShape{c, r, col, {}}); }
inline void rect(Shapes& o, Vec2 a, Vec2 b, float rounding, float w, Color32 c) {
  o.push_back(RectShape{{a, b}, rounding, kTransparent, {w, c}});
}
inline void rect_filled(Shapes& o, Vec2 a, Vec2 b, float rounding, Color32 c) {
  o.push_back(RectShape{{a, b}, rounding, c, {}});
}


}  // namespace client::theme::icon_parts
