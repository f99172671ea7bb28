/*
 * Builds wood grain as plain lists of shapes, without painting them. vertical_grain does the work;
 * horizontal_grain feeds it a rectangle with x and y exchanged and grain_shapes exchanges them
 * back. The key, sheet and plaque functions put a fill first, then grain, then edge lines, and
 * this order is the order of painting. All variation comes from fractions of index multiples
 * instead of random numbers, so the grain does not flicker between frames.
 */
#include "client/src/theme/wood.hpp"

#include <algorithm>
#include <cmath>

#include "client/src/theme/style.hpp"

namespace client::theme {

namespace {

float frac(float x) { return x - std::trunc(x); }
// Clamping matters because strengths above 1 scale the alpha, and a plain cast could go out of
// range.
uint8_t alpha_of(float v) { return static_cast<uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

struct WoodColors {
  Color32 band, line, ray;
};
WoodColors wood_colors(bool dark) {
  if (dark) return {rgb(100, 56, 14), rgb(70, 38, 8), rgb(80, 44, 10)};
  return {rgb(190, 136, 70), rgb(150, 96, 40), rgb(170, 112, 50)};
}
Color32 with_alpha(Color32 base, uint8_t a) { return premultiply_bytes(base.r, base.g, base.b, a); }

}  // namespace

// Shapes are added from back to front: bands, lines, rays, bevel. A rectangle too small for grain
// gives an empty list, which callers have to accept.
Shapes vertical_grain(Rect rect, GrainOptions o, float R, float t) {
  Rect I = rect.shrink(2);
  const float w = I.width(), h = I.height();
  if (!(h > 8 && w > 16)) return {};
  const float r = std::min({std::max(R - 2, 0.0f), w / 2, h / 2});
  // Narrow rectangles get tighter, thinner grain: an inner width of 30 gives scale 0.5, and from
  // 60 upwards it stays 1.
  float scale = std::clamp(w / 60.0f, 0.45f, 1.0f);
  if (o.horizontal) scale *= 0.6f;
  const WoodColors wc = wood_colors(o.dark);
  // Line positions, with gaps of 4 to 13 times the scale. At scale 1 the first lie about 5, 9,
  // 18.6 and 24.7 from the left edge.
  std::vector<float> xs;
  {
    float x = I.min.x + 5 * scale;
    int i = 0;
    while (x < I.max.x - 5 * scale) {
      xs.push_back(x);
      x += (4 + 9 * frac(0.618034f * float(i))) * scale;
      ++i;
    }
  }
  Shapes out;
  // Each line adds at most three shapes (a band and two strokes); the 24 covers up to ten rays of
  // two lines each and three bevel outlines.
  out.reserve(24 + 3 * xs.size());
  // Adds one wavy stroke from top to bottom. The index sets the phase of the wave, so strokes
  // sharing an index sway together.
  auto stroke = [&](int i, float x, float s, Color32 c) {
    // The two sines below sway by at most 1.6 + 0.4 = 2 times the scale, which is what a allows
    // for at the sides.
    const float half = s / 2, a = 2 * scale;
    if (x - half - a < I.min.x + 1 || x + half + a > I.max.x - 1) return;
    const float e = half + a;
    float d = 0;
    if (x - e < I.min.x + r)
      d = (I.min.x + r) - (x - e);
    else if (x + e > I.max.x - r)
      d = (x + e) - (I.max.x - r);
    d = std::min(d, r);
    // Shortens strokes near a rounded corner to follow its arc: with r 10 and d 6 the inset is 10
    // - 8 = 2. The max keeps rounding from giving a negative root.
    const float inset = r - std::sqrt(std::max(r * r - d * d, 0.0f));
    const float y0 = I.min.y + inset + 0.5f + half, y1 = I.max.y - inset - 0.5f - half;
    if (y1 - y0 <= 4) return;
    PathShape p;
    p.points.reserve(15);
    for (int k = 0; k <= 14; ++k) {
      float y = y0 + (y1 - y0) * float(k) / 14.0f;
      float dy = y - I.min.y;
      p.points.push_back(
          {x + scale * (1.6f * std::sin(0.21f * float(i) + dy / 58.0f) + 0.4f * std::sin(1.7f * float(i) + dy / 21.0f)),
           y});
    }
    p.stroke = {s, c};
    out.push_back(std::move(p));
  };
  if (xs.size() >= 2) {
    // Bands fill 80% of roughly every second gap; of the first four gaps, the third and fourth get
    // one.
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      float fi = float(i);
      if (frac(0.31f + 0.754878f * fi) > 0.5f)
        stroke(int(i), (xs[i] + xs[i + 1]) / 2, 0.8f * (xs[i + 1] - xs[i]),
               with_alpha(wc.band, alpha_of((5 + 6 * frac(0.67f + 0.56984f * fi)) * o.strength)));
    }
  }
  for (std::size_t i = 0; i < xs.size(); ++i) {
    float fi = float(i);
    float wi = std::max(scale, 0.7f) * (0.7f + 1.3f * frac(0.31f + 0.754878f * fi));
    float A = (11 + 10 * frac(0.67f + 0.56984f * fi)) * o.strength;
    // A stroke three times as wide at a quarter of the alpha softens the edge of the sharp one
    // over it.
    stroke(int(i), xs[i], 3 * wi, with_alpha(wc.line, alpha_of(A / 4)));
    stroke(int(i), xs[i], wi, with_alpha(wc.line, alpha_of(A)));
  }
  if (!o.horizontal) {
    const float H = h - 1;
    // About one ray per 22 points of height, from 2 to 10: a height of 99 gives 4.
    const int m = std::clamp(static_cast<int>(std::trunc(H / 22)), 2, 10);
    for (int k = 0; k < m; ++k) {
      float fk = float(k);
      float y = I.min.y + 0.5f + H * (fk + 0.5f) / float(m);
      float L = (14 + 30 * frac(0.618034f * fk + 0.42f)) * scale;
      float xs0 = I.min.x + 10 * scale, xe = I.max.x - 10 * scale - L;
      // Rays level with the rounded corners are kept between them, and dropped below if no room is
      // left.
      if (y - 1.5f < I.min.y + r || y + 1.5f > I.max.y - r) {
        xs0 = std::max(xs0, I.min.x + r);
        xe = std::min(xe, I.max.x - r - L);
      }
      if (xe < xs0) continue;
      float x0 = xs0 + frac(0.754878f * fk + 0.13f) * (xe - xs0), x1 = x0 + L;
      out.push_back(LineShape{{x0, y}, {x1, y}, {2.2f * scale, with_alpha(wc.ray, alpha_of(9 * o.strength))}});
      if (!o.dark)
        out.push_back(LineShape{{x0 + 2 * scale, y - 1.2f * scale},
                                {x1 - 2 * scale, y - 1.2f * scale},
                                {0.6f, with_alpha(kWhite, alpha_of(110 * o.strength))}});
    }
  }
  // Three nested outlines fade inwards; hover strengthens the outer two, from 22 to 32 and from 8
  // to 12 at strength 1.
  if (o.bevel) {
    const Color32 bev = rgb(150, 90, 30);
    out.push_back(RectShape{I.shrink(0.75f),
                            std::max(r - 0.75f, 0.0f),
                            kTransparent,
                            {1.5f, with_alpha(bev, alpha_of((22 + 10 * t) * o.strength))}});
    out.push_back(RectShape{
        I.shrink(3), std::max(r - 3, 0.0f), kTransparent, {3, with_alpha(bev, alpha_of((8 + 4 * t) * o.strength))}});
    out.push_back(RectShape{
        I.shrink(6.5f), std::max(r - 6.5f, 0.0f), kTransparent, {4, with_alpha(bev, alpha_of(4 * o.strength))}});
  }
  return out;
}

// Handles the three kinds of shape vertical_grain makes. Exchanging the axes of both rectangle
// corners keeps min before max.
Shapes grain_shapes(Shapes shapes) {
  auto sw = [](Vec2 v) { return Vec2{v.y, v.x}; };
  for (Shape& s : shapes) {
    if (auto* l = std::get_if<LineShape>(&s)) {
      l->a = sw(l->a);
      l->b = sw(l->b);
    } else if (auto* p = std::get_if<PathShape>(&s)) {
      for (Vec2& v : p->points) v = sw(v);
    } else if (auto* r = std::get_if<RectShape>(&s)) {
      r->rect = {sw(r->rect.min), sw(r->rect.max)};
    }
  }
  return shapes;
}

// The horizontal flag is passed on as given, so the caller has to set it to get the finer grain
// without rays.
Shapes horizontal_grain(Rect rect, GrainOptions o, float radius, float hover) {
  Rect tr{{rect.min.y, rect.min.x}, {rect.max.y, rect.max.x}};
  return grain_shapes(vertical_grain(tr, o, radius, hover));
}

namespace {

// Matched exactly, channel by channel. woodwork lists the same six colours, so a change here has
// to be made there too.
constexpr Color32 kKeyRest = rgb(234, 219, 192), kKeyHover = rgb(240, 227, 203), kKeyPressed = rgb(222, 204, 172),
                  kKeySelected = rgb(147, 86, 24), kSheet1 = rgb(250, 245, 236), kSheet2 = rgba(248, 243, 234, 250);

}  // namespace

bool is_wood_fill(Color32 c) {
  return c == kKeyRest || c == kKeyHover || c == kKeyPressed || c == kKeySelected || c == kSheet1 || c == kSheet2;
}

// The given shape stays first in the result, since woodwork removes the first element and keeps
// the triangles already drawn. The selected fill counts only with an outline, because selected
// text uses it too.
std::optional<Shapes> wood_key_shapes(const RectShape& s) {
  const bool selected = s.fill == kKeySelected && s.stroke.width > 0;
  const bool pressed = s.fill == kKeyPressed;
  if (!(s.fill == kKeyRest || s.fill == kKeyHover || pressed || selected)) return std::nullopt;
  const float w = s.rect.width(), h = s.rect.height();
  if (h < 12 || h > 72 || w < 12) return std::nullopt;
  Shapes out{s};
  GrainOptions o = selected ? GrainOptions{3.0f, true, false, true} : GrainOptions{2.2f, true, false, false};
  for (auto& g : horizontal_grain(s.rect, o, s.rounding, 0)) out.push_back(std::move(g));
  // The edge lines stop where the rounded corners begin.
  const float q = std::min(s.rounding, h / 2);
  const float l = s.rect.min.x + q, r = s.rect.max.x - q, top = s.rect.min.y, bot = s.rect.max.y;
  // A dark top edge makes a pressed key look sunken; otherwise the top is light, and the last line
  // falls just below the key as a shadow.
  if (pressed) {
    out.push_back(LineShape{{l, top + 2}, {r, top + 2}, {2, rgba(39, 23, 7, 90)}});
    out.push_back(LineShape{{l, bot - 1.5f}, {r, bot - 1.5f}, {1, rgba(90, 90, 90, 90)}});
  } else {
    out.push_back(LineShape{{l, top + 1.5f}, {r, top + 1.5f}, {1, rgba(150, 150, 150, 150)}});
    out.push_back(LineShape{{l, bot - 1.5f}, {r, bot - 1.5f}, {1.2f, rgba(30, 18, 5, 70)}});
    out.push_back(LineShape{{l, bot + 0.75f}, {r, bot + 0.75f}, {1, rgba(13, 8, 3, 40)}});
  }
  return out;
}

// A sheet too small for grain returns only its fill, which woodwork takes as nothing to add.
std::optional<Shapes> wood_sheet_shapes(const RectShape& s) {
  if (!(s.fill == kSheet1 || s.fill == kSheet2)) return std::nullopt;
  Shapes out{s};
  for (auto& g : vertical_grain(s.rect, GrainOptions{1.0f, false, true, false}, s.rounding, 0))
    out.push_back(std::move(g));
  return out;
}

Shapes eyebrow_plaque_shapes(Rect heading, AppTheme theme) {
  if (theme != AppTheme::Spruce) return {};
  Rect P = heading.expand(8, 4);
  float c = std::min(P.height() / 2, 12.0f);
  // The fill's blue is 237, one off kSheet1, so is_wood_fill does not match it. The radius is half
  // the height up to 12: a plaque 20 high gets 10.
  Shapes out{RectShape{P, c, rgb(250, 245, 237), {}}};
  for (auto& g : vertical_grain(P, GrainOptions{1.0f, false, true, false}, c, 0)) out.push_back(std::move(g));
  out.push_back(LineShape{{P.min.x + c, P.min.y + 1}, {P.max.x - c, P.min.y + 1}, {1, rgba(110, 110, 110, 40)}});
  // The outline comes last so that the grain does not cover it.
  out.push_back(RectShape{P, c, kTransparent, {1, rgb(216, 200, 176)}});
  return out;
}

}  // namespace client::theme
