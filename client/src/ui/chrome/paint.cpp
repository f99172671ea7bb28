/*
 * Turns rail keys, add keys, the timeline slider, the grip and the count badge into lists of
 * shapes. Most functions ask a helper such as `key_geometry`, `slider_shape`, `grip_dots` or
 * `badge_shape` for the geometry, pick colours for the theme, and append shapes from back to
 * front, so the order of the `push_back` calls decides what covers what. Nothing is remembered
 * between calls: hover values, the pulse and the held state come in as arguments.
 */
#include "client/src/ui/chrome/paint.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/src/theme/paint.hpp"
#include "client/src/theme/controls.hpp"

namespace client::ui::chrome {

using namespace theme;

namespace {
// Scales alpha together with red, green and blue, because the colour is premultiplied; lowering
// alpha alone would leave it too bright. An opaque accent at 0.14 ends with an alpha of about 36.
Color32 with_opacity(Color32 c, float k) {
  k = std::clamp(k, 0.0f, 1.0f);
  return {round_channel(c.r * k), round_channel(c.g * k), round_channel(c.b * k), round_channel(c.a * k)};
}
}  // namespace

// The alpha that `c` itself carries plays no part in the result.
Color32 glow_color(Color32 c, double alpha) {
  return theme::from_unmultiplied(c.r, c.g, c.b, round_channel(std::min(alpha, 255.0)));
}

Shapes key_shapes(const Key& key, Rect rect, bool held, float t, bool hovered, AppTheme th) {
  Shapes out;
  const KeyGeometry g = key_geometry(rect, held && key.enabled);
  const KeyColors c = key_colors(th);
  // A disabled key shows no hover wash. If it is also selected, it still gets its glow and
  // gradient, at their resting strength.
  if (!key.enabled) t = 0;
  if (key.selected) {
    const bool rosewood = th == AppTheme::DarkRosewood;
    const Color32 glow = rosewood ? c.glow : c.accent_edge;
    // The glow is half as strong at rest as under full hover: 35 to 70 in the rosewood theme, 25
    // to 50 in the others. Its blur grows from 6 to 14 over the same range.
    const double a = std::min(255.0, (rosewood ? 70.0 : 50.0) * (0.5 + 0.5 * t));
    out.push_back(ShadowShape{g.body, g.radius, {0, 1}, 6 + 8 * t, 0, glow_color(glow, a)});
    const auto [top, bottom] = theme::primary_fill_stops(th, t);
    for (auto& s : gradient_shapes(g.body, top, bottom, g.radius)) out.push_back(std::move(s));
    // The outline comes after the gradient, which would otherwise cover its inner edge.
    out.push_back(RectShape{g.body, g.radius, kTransparent, {1, c.lit_outline}});
  } else if (t > 0) {
    out.push_back(RectShape{g.body, g.radius, with_opacity(c.accent, 0.14f * t), {}});
    out.push_back(RectShape{g.body, g.radius, kTransparent, {1, with_opacity(c.accent, 0.55f * t)}});
  }
  // The ink follows the pointer itself; only the fill and glow fade with the animation.
  const Color32 ink = key_face_ink(th, key, hovered && key.enabled);
  // An icon wins over a glyph. A face with neither leaves the key blank.
  if (key.face.icon) {
    key.face.icon(out, g.glyph_box, ink);
  } else if (!key.face.glyph.empty()) {
    out.push_back(
        TextShape{g.glyph_box.center(), {0.5f, 0.5f}, std::string(key.face.glyph), g.glyph_font, key.face.family, ink});
  }
  return out;
}

// At w = 0 the glow keeps `alpha_floor` of its base, and at w = 1 it has all of it. With the
// favourites' floor of 0.55 that is 38.5 to 70 in rosewood and 27.5 to 50 elsewhere.
float add_key_glow_alpha(AppTheme th, float w, AddKeyGlow glow) {
  const float base = th == AppTheme::DarkRosewood ? 70.0f : 50.0f;
  return std::min(255.0f, base * ((1 - glow.alpha_floor) * w + glow.alpha_floor));
}

void favorites_rail::icon_arrange(Shapes& out, Rect box, Color32 ink) {
  // The stroke follows the box but stays at least 1.4 thick: a box 20 wide gives 1.8, one 12 wide
  // would give 1.08 and gets 1.4.
  const float w = box.width(), h = box.height(), width = std::max(0.09f * w, 1.4f);
  for (float f : {0.32f, 0.50f, 0.68f}) {
    const float y = box.min.y + f * h;
    out.push_back(LineShape{{box.min.x + 0.2f * w, y}, {box.min.x + 0.8f * w, y}, {width, ink}});
  }
}

// Three inputs drive separate parts: `w` the glow, `hover` the gradient, and `hovered` the ink of
// the plus, which switches at once.
Shapes add_key_shapes(Rect body, float hover, float w, bool hovered, AddKeyGlow glow, AppTheme th) {
  Shapes out;
  const KeyColors c = key_colors(th);
  const bool rosewood = th == AppTheme::DarkRosewood;
  const float radius = body.width() / 2;
  const Color32 shade = rosewood ? rgb(0xFF, 0xC9, 0x78) : c.accent_edge;
  out.push_back(ShadowShape{body,
                            radius,
                            {0, 1},
                            glow.blur_base + glow.blur_per_w * w,
                            0,
                            glow_color(shade, add_key_glow_alpha(th, w, glow))});
  const auto [top, bottom] = theme::primary_fill_stops(th, hover);
  for (auto& g : gradient_shapes(body, top, bottom, radius)) out.push_back(std::move(g));
  out.push_back(RectShape{body, radius, kTransparent, {1, rosewood ? c.lit_outline : c.accent_edge}});
  const Vec2 m = body.center();
  // A body 30 wide gets a plus with arms of 6.6 and a stroke of 2.4. Below a width of 20 the
  // stroke stays at 1.6.
  const float half = 0.22f * body.width(), width = std::max(0.08f * body.width(), 1.6f);
  const Color32 ink = key_ink(th, true, hovered);
  out.push_back(LineShape{{m.x - half, m.y}, {m.x + half, m.y}, {width, ink}});
  out.push_back(LineShape{{m.x, m.y - half}, {m.x, m.y + half}, {width, ink}});
  return out;
}

Shapes slider_shapes(Rect rect, uint64_t total, uint64_t shown, bool held, AppTheme th) {
  const TimelineColors c = timeline_colors(th);
  const SliderShape s = slider_shape(rect, total, shown);
  Shapes out;
  out.push_back(LineShape{{s.track_left, s.y}, {s.track_right, s.y}, {2, c.track}});
  // An empty timeline is the bare track, with no ticks and no knob.
  if (total == 0) return out;
  out.push_back(LineShape{{s.track_left, s.y}, {s.knob_x, s.y}, {2, c.accent}});
  // The tick at `shown` itself counts as reached: with `shown` at 3, ticks 0 to 3 take the accent
  // and later ones are faint. The knob follows the ticks so that it covers the one beneath it.
  for (std::size_t i = 0; i < s.ticks.size(); ++i)
    out.push_back(LineShape{{s.ticks[i], s.y - 4}, {s.ticks[i], s.y + 4}, {1, i <= shown ? c.accent : c.faint}});
  const float r = held ? 7.0f : 6.0f;
  out.push_back(CircleShape{{s.knob_x, s.y}, r, c.accent, {1, c.surface}});
  return out;
}

Shapes grip_shapes(Rect rect, float hover, AppTheme th) {
  const GripDots d = grip_dots(rect, hover, th);
  Shapes out;
  for (Vec2 p : d.centers) out.push_back(CircleShape{p, d.radius, d.color, {}});
  return out;
}

Shapes count_badge_shapes(const CountBadge& b, Vec2 c, Color32 green, Color32 surface, Color32 border) {
  const BadgeShape s = badge_shape(b);
  // The text marks the last beat, so this literal must match the one `count_badge` produces, or
  // the ring stays at 0.7 opacity on "Go!".
  const bool go = b.text == "Go!";
  Shapes out;
  // The shadow is a plain disc 4 points lower and 2 points larger than the badge, so it shows
  // mostly along the lower edge.
  out.push_back(CircleShape{{c.x, c.y + 4}, s.radius + 2, rgba(0, 0, 0, 40), {}});
  out.push_back(CircleShape{c, s.radius, surface, {}});
  out.push_back(CircleShape{c, s.radius, kTransparent, {s.ring_width, go ? green : with_opacity(green, 0.7f)}});
  out.push_back(CircleShape{c, s.radius - 7, kTransparent, {1, border}});
  out.push_back(TextShape{c, {0.5f, 0.5f}, b.text, s.text_size, Family::Proportional, green});
  return out;
}

}  // namespace client::ui::chrome
