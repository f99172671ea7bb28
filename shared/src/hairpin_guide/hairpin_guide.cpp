/*
 * Converts a guide from page fractions to scaled units by sx and sy, then draws it, finds its
 * handles and tests the pointer there. The layout, handles, hit test and aperture change all start
 * from the same frame, so what is drawn and what can be grabbed stay together. Edits return a
 * changed copy whose ends are page fractions again, while the aperture and width are kept in
 * scaled units.
 */
#include "shared/src/hairpin_guide/hairpin_guide.hpp"

#include <algorithm>
#include <cmath>

namespace shared::hairpin_guide {

namespace {

// The scaled ends s and e, the unit direction d from s to e, its normal n, the wedge's wide end,
// and h, half the clamped aperture.
struct Frame {
  Vec2 s, e, d, n, open;
  float h;
};

Vec2 add(Vec2 a, Vec2 b, float k = 1) { return {a[0] + k * b[0], a[1] + k * b[1]}; }
float dist(Vec2 a, Vec2 b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

Frame frame(const HairpinGuideData& g, float sx, float sy) {
  Frame f;
  f.s = {g.start[0] * sx, g.start[1] * sy};
  f.e = {g.end[0] * sx, g.end[1] * sy};
  const float len = dist(f.e, f.s);
  // Ends that nearly coincide have no usable direction; pointing along x avoids dividing by zero.
  f.d = len <= 0.001f ? Vec2{1, 0} : Vec2{(f.e[0] - f.s[0]) / len, (f.e[1] - f.s[1]) / len};
  f.n = {-f.d[1], f.d[0]};
  f.h = clamp_aperture(g.aperture) / 2;
  f.open = g.kind == HairpinKind::Decrescendo ? f.s : f.e;
  return f;
}

float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  const float vx = b[0] - a[0], vy = b[1] - a[1];
  const float len2 = vx * vx + vy * vy;
  if (len2 <= 0) return dist(p, a);
  // The clamp keeps the nearest point on the segment. From (0, 0) to (10, 0), the point (13, 4)
  // gives t = 1.3, cut to 1, and a distance of 5.
  const float t = std::clamp(((p[0] - a[0]) * vx + (p[1] - a[1]) * vy) / len2, 0.0f, 1.0f);
  return dist(p, {a[0] + t * vx, a[1] + t * vy});
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// Finiteness is tested first because std::clamp passes NaN through.
float clamp_width(float w) { return std::isfinite(w) ? std::clamp(w, 1.0f, 8.0f) : 1.5f; }
float clamp_aperture(float a) { return std::isfinite(a) ? std::clamp(a, 6.0f, 32.0f) : 12.0f; }

std::optional<Vec2> placement_end(Vec2 p0, Vec2 pointer, float sx, float sy) {
  const Vec2 p = {clamp01(pointer[0]), clamp01(pointer[1])};
  // Measured to the clamped point, so a drag off the page counts only as far as the edge.
  const float d = std::hypot(sx * (p[0] - p0[0]), sy * (p[1] - p0[1]));
  if (d >= 6.0f) return p;
  return std::nullopt;
}

GuideLayout layout(const HairpinGuideData& g, float sx, float sy) {
  const Frame f = frame(g, sx, sy);
  const float b = clamp_width(g.width);
  GuideLayout out;
  if (g.kind == HairpinKind::Arrow) {
    out.strokes.push_back({{f.s, f.e}, b, g.style.dashed});
    // The head is as wide as it is long: a width of 2 makes both 8. It stays solid when the shaft
    // is dashed.
    const float head = 1.5f * b + 5;
    const Vec2 c = add(f.e, f.d, -head);
    out.strokes.push_back({{add(c, f.n, head / 2), f.e, add(c, f.n, -head / 2)}, b, false});
  } else {
    const Vec2 apex = g.kind == HairpinKind::Crescendo ? f.s : f.e;
    out.strokes.push_back({{add(f.open, f.n, f.h), apex, add(f.open, f.n, -f.h)}, b, g.style.dashed});
  }
  return out;
}

std::optional<std::array<Vec2, 2>> aperture_handles(const HairpinGuideData& g, float sx, float sy) {
  if (g.kind == HairpinKind::Arrow) return std::nullopt;
  const Frame f = frame(g, sx, sy);
  return std::array<Vec2, 2>{add(f.open, f.n, f.h), add(f.open, f.n, -f.h)};
}

std::optional<HairpinPart> hit(const HairpinGuideData& g, float sx, float sy, Vec2 p, float interface_scale) {
  const float k = (std::isfinite(interface_scale) && interface_scale > 0) ? interface_scale : 1.0f;
  // The tolerances grow with the interface scale, which counts as 1 when it is not finite and
  // positive.
  const float tol = 10 * k;
  const Frame f = frame(g, sx, sy);
  std::optional<HairpinPart> taken;
  float best = 0;
  auto consider = [&](HairpinPart part, float d) {
    // On equal distances the part considered first stays, so Start wins when both ends coincide.
    if (d <= tol && (!taken || d < best)) {
      taken = part;
      best = d;
    }
  };
  consider(HairpinPart::Start, dist(p, f.s));
  consider(HairpinPart::End, dist(p, f.e));
  if (auto h = aperture_handles(g, sx, sy))
    consider(HairpinPart::Aperture, std::min(dist(p, (*h)[0]), dist(p, (*h)[1])));
  // Handles lie on the strokes, so they must be decided before the body, which would otherwise
  // take their clicks.
  if (taken) return taken;
  for (const auto& s : layout(g, sx, sy).strokes)
    for (std::size_t i = 0; i + 1 < s.points.size(); ++i)
      if (segment_distance(p, s.points[i], s.points[i + 1]) <= 8 * k + s.width / 2) return HairpinPart::Body;
  return std::nullopt;
}

HairpinGuideData HairpinGuideData::moved(HairpinPart part, float dx, float dy) const {
  HairpinGuideData out = *this;
  switch (part) {
    case HairpinPart::Start: out.start = {clamp01(start[0] + dx), clamp01(start[1] + dy)}; break;
    case HairpinPart::End: out.end = {clamp01(end[0] + dx), clamp01(end[1] + dy)}; break;
    case HairpinPart::Aperture: break;
    // The shift is limited, not each end, so the guide keeps its length and direction. With x from
    // 0.2 to 0.9 and dx 0.3, the room is -0.2 to 0.1, and the ends land on 0.3 and 1.
    case HairpinPart::Body: {
      // Points already further apart than the page cannot both stay on it: leave such a guide.
      const float lox = -std::min(start[0], end[0]), hix = 1 - std::max(start[0], end[0]);
      const float loy = -std::min(start[1], end[1]), hiy = 1 - std::max(start[1], end[1]);
      if (lox > hix || loy > hiy) break;
      const float mx = std::clamp(dx, lox, hix), my = std::clamp(dy, loy, hiy);
      out.start = {start[0] + mx, start[1] + my};
      out.end = {end[0] + mx, end[1] + my};
      break;
    }
  }
  return out;
}

HairpinGuideData HairpinGuideData::with_aperture_at(Vec2 p, float sx, float sy) const {
  if (kind == HairpinKind::Arrow) return *this;
  const Frame f = frame(*this, sx, sy);
  HairpinGuideData out = *this;
  // The cross product with the unit direction is the pointer's distance from the axis, doubled
  // because a handle sits half an aperture away: 9 units off gives 18.
  out.aperture = clamp_aperture(2 * std::fabs((p[1] - f.s[1]) * f.d[0] - (p[0] - f.s[0]) * f.d[1]));
  return out;
}

}  // namespace shared::hairpin_guide
