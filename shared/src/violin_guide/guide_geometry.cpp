/*
 * Turns a stored guide into bands, strokes, dots and texts, and answers what the pointer does to
 * it. Stored points are fractions of the page: layout and hit scale them by W and H, while moved
 * and placement_end give fractions back. Layout cleans the style and width first, then hands over
 * to the shift or the ruler drawing. Layout and hit both take the height of a ruler's end from its
 * start; if one changed alone, clicks would miss the drawing.
 */
#include "shared/src/violin_guide/guide_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace shared::violin_guide {

namespace {

constexpr float kPi = 3.14159265358979f;

Vec2 add(Vec2 a, Vec2 b) { return {a[0] + b[0], a[1] + b[1]}; }
Vec2 sub(Vec2 a, Vec2 b) { return {a[0] - b[0], a[1] - b[1]}; }
Vec2 mul(Vec2 a, float k) { return {a[0] * k, a[1] * k}; }

// With one NaN operand std::fmin gives the other one, where the result of std::min would depend on
// the argument order.
float fmin_nan(float a, float b) { return std::fmin(a, b); }
float fmax_nan(float a, float b) { return std::fmax(a, b); }

// A wave with one point per layout unit; a stored guide whose ends lie far off the page (a
// peer's record, an old file) would otherwise ask for billions of points, and a length that
// is not a number for an undefined count. No guide on a page comes near the bound.
constexpr double kMaxWavePoints = 1 << 16;

// The number of segments in a wave: a length of 40.2 gives 41, and the result stays within
// 2..65536.
int wave_points(float L) {
  const double m = std::ceil(static_cast<double>(L));
  // Written as a negation so that NaN also lands here, before the cast to int that would be
  // undefined for it.
  if (!(m >= 2)) return 2;
  return static_cast<int>(std::min(m, kMaxWavePoints));
}

float unit_clamp(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Clamps an offset to lo..hi. A NaN bound fails the comparison as well and gives no movement.
float limited(float v, float lo, float hi) {
  if (!(lo <= hi)) return 0;  // the guide spans more than the page: it stays where it is
  return std::min(std::max(v, lo), hi);
}

void shift_layout(GuideLayout& out, const ViolinGuideData& g, const ViolinGuideStyle& st, Vec2 A, Vec2 B, float w) {
  const Vec2 d = sub(B, A);
  const float L = std::sqrt(d[0] * d[0] + d[1] * d[1]);
  // Ends that practically coincide have no direction; pointing right avoids a division by zero.
  const Vec2 u = L > 0.001f ? Vec2{d[0] / L, d[1] / L} : Vec2{1, 0};
  // The normal is picked by the sign of u's x so that it points up the page whichever way the line
  // was drawn: (0.6, 0.8) gives (0.8, -0.6) and (-0.6, 0.8) gives (-0.8, -0.6). For a vertical
  // line it points right. The finger text goes on this side and the guide note on the other.
  const Vec2 n = u[0] > 0 ? Vec2{u[1], -u[0]} : u[0] < 0 ? Vec2{-u[1], u[0]} : Vec2{std::fabs(u[1]), 0};
  GuideStroke line{{}, w, st.line_style == ShiftLineStyle::Dashed};
  if (st.line_style == ShiftLineStyle::Portamento) {
    const int m = wave_points(L);
    const float a = 0.5f * w + 2;
    for (int i = 0; i <= m; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(m);
      // The first sine is an envelope that is zero at both ends, so the wave starts on A and
      // finishes on B. The second repeats every 8 units along the line: a length of 80 holds ten
      // periods.
      const float swing = a * std::sin(kPi * t) * std::sin(2 * kPi * t * L / 8);
      line.points.push_back(add(add(A, mul(u, L * t)), mul(n, swing)));
    }
  } else {
    line.points = {A, B};
  }
  out.strokes.push_back(std::move(line));
  const float h = 1.5f * w + 5;
  // The arrow head reaches h back from its tip at B and h / 2 to either side: a width of 2 gives 8
  // and 4. It stays solid on a dashed line.
  const Vec2 base = sub(B, mul(u, h));
  out.strokes.push_back({{add(base, mul(n, h / 2)), B, sub(base, mul(n, h / 2))}, w, false});
  if (auto label = st.finger_label())
    out.texts.push_back({*label, add(add(A, mul(u, L / 2)), mul(n, 0.5f * w + 8)), 10});
  if (g.style.show_guide_note) {
    // The note sits 5 units before the base of the arrow head, as a share of the line: length 40
    // and width 2 give (40 - 8 - 5) / 40 = 0.675. On a line too short for that the share is 0, at
    // A.
    const float t = std::min(std::max(L - h - 5, 0.0f) / std::max(L, 0.001f), 1.0f);
    const Vec2 c = sub(add(A, mul(u, L * t)), mul(n, 0.5f * w + 7.5f));
    out.dots.push_back({c, 2.5f});
    // Two arcs of radius 5 around the dot, in degrees, one on its left and one on its right, open
    // above and below like parentheses.
    for (auto [t0, t1] : {std::pair{120.0f, 240.0f}, std::pair{-60.0f, 60.0f}}) {
      GuideStroke arc{{}, std::max(0.6f * w, 0.6f), false};
      for (int i = 0; i <= 6; ++i) {
        const float th = (t0 + (t1 - t0) * static_cast<float>(i) / 6) * kPi / 180;
        arc.points.push_back({c[0] + 5 * std::cos(th), c[1] + 5 * std::sin(th)});
      }
      out.strokes.push_back(std::move(arc));
    }
  }
}

void ruler_layout(GuideLayout& out, const ViolinGuideStyle& st, Vec2 A, Vec2 B, float w) {
  // Sorted so that the band's left is not greater than its right when the ruler was drawn
  // leftwards.
  const float x0 = fmin_nan(A[0], B[0]), x1 = fmax_nan(A[0], B[0]);
  const float y = A[1], top = y - 6, bottom = y + 6;
  out.bands.push_back({x0, top, x1, bottom, contact_colour(st.contact_point)});
  out.strokes.push_back({{{x0, top}, {x1, top}}, w, false});
  out.strokes.push_back({{{x0, bottom}, {x1, bottom}}, w, false});
  out.strokes.push_back({{{x0, top - 3}, {x0, bottom + 3}}, w, false});
  out.strokes.push_back({{{x1, top - 3}, {x1, bottom + 3}}, w, false});
  const int s = st.subdivisions;
  // Inner ticks only, since the ends have their own longer ones: 4 subdivisions from 0 to 100 give
  // 25, 50 and 75, and 1 gives none.
  for (int i = 1; i < s; ++i) {
    const float x = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(s);
    out.strokes.push_back({{{x, top}, {x, bottom}}, 0.6f * w, false});
  }
  const float cx = (x0 + x1) / 2;
  out.texts.push_back({std::string(division_label(st.division)), {cx, top - 11}, 10});
  out.texts.push_back({std::string(contact_label(st.contact_point)), {cx, bottom + 11}, 10});
}

}  // namespace

// A finger of 0 is a value and is printed; only an empty optional is left out.
std::optional<std::string> ViolinGuideStyle::finger_label() const {
  const ViolinGuideStyle& s = *this;
  if (s.start_finger && s.end_finger) return std::to_string(*s.start_finger) + "-" + std::to_string(*s.end_finger);
  if (s.start_finger) return std::to_string(*s.start_finger);
  if (s.end_finger) return std::to_string(*s.end_finger);
  return std::nullopt;
}

// The rows follow the order of the enumerators and the index is not checked, so a new preset needs
// its row here. The same holds for the two contact tables below.
std::string_view division_label(BowDivisionPreset p) {
  static constexpr std::string_view k[] = {"W.B.", "U.H.", "L.H.", "M.", "Fr.", "Pt."};
  return k[static_cast<std::size_t>(p)];
}

std::string_view contact_label(ContactPointZone z) {
  static constexpr std::string_view k[] = {"Tasto", "Ord.", "Pont."};
  return k[static_cast<std::size_t>(z)];
}

std::array<std::uint8_t, 4> contact_colour(ContactPointZone z) {
  static constexpr std::array<std::uint8_t, 4> k[] = {{70, 120, 200, 70}, {150, 150, 150, 50}, {200, 70, 60, 70}};
  return k[static_cast<std::size_t>(z)];
}

GuideLayout layout(const ViolinGuideData& g, float W, float H) {
  const Vec2 A = {W * g.start[0], H * g.start[1]};
  const Vec2 B = {W * g.end[0], H * (g.kind == ViolinGuideKind::Shift ? g.end[1] : g.start[1])};
  const float w = clamp_width(g.width);
  // Sanitized before drawing, so the finger text shows nothing above 4 and the ruler draws at most
  // 7 inner ticks.
  const ViolinGuideStyle st = g.style.sanitized();
  GuideLayout out;
  if (g.kind == ViolinGuideKind::Shift)
    shift_layout(out, g, st, A, B, w);
  else
    ruler_layout(out, st, A, B, w);
  return out;
}

std::optional<Vec2> placement_end(bool horizontal, Vec2 start, Vec2 pointer, float W, float H) {
  const float px = unit_clamp(pointer[0]);
  if (horizontal) {
    // A ruler dragged less than 6 units gets a fifth of the page width instead, cut off at the
    // right edge: a start at 0.9 ends at 1.0.
    if (W * std::fabs(px - start[0]) < 6) return Vec2{std::min(start[0] + 0.2f, 1.0f), start[1]};
    return Vec2{px, start[1]};
  }
  const float py = unit_clamp(pointer[1]);
  if (std::hypot(W * (px - start[0]), H * (py - start[1])) >= 6) return Vec2{px, py};
  return std::nullopt;
}

std::optional<ViolinGuideGrab> hit(const ViolinGuideData& g, float W, float H, float px, float py, float k) {
  // An unusable zoom counts as 1, so the radii below stay positive and finite. With k = 2 the
  // handle radius is 20 layout units, still 10 screen points.
  if (!(std::isfinite(k) && k > 0)) k = 1;
  const float r = 10 * k;
  const Vec2 E = {W * g.end[0], H * (g.kind == ViolinGuideKind::Shift ? g.end[1] : g.start[1])};
  const Vec2 S = {W * g.start[0], H * g.start[1]};
  // The ends go before the body, whose area covers them too and would otherwise take every grab.
  // Where both handles overlap on a short guide, the end wins.
  if (std::hypot(px - E[0], py - E[1]) <= r) return ViolinGuideGrab::End;
  if (std::hypot(px - S[0], py - S[1]) <= r) return ViolinGuideGrab::Start;
  const float tol = 8 * k;
  if (g.kind == ViolinGuideKind::Shift) {
    const Vec2 d = sub(E, S);
    const float len2 = d[0] * d[0] + d[1] * d[1];
    Vec2 foot = S;
    if (len2 > 0) {
      // The nearest point of the segment: the pointer projected on the line, with the share held
      // to 0..1 so that it never runs past an end. A wave is tested against this straight axis
      // too.
      const float t = std::clamp(((px - S[0]) * d[0] + (py - S[1]) * d[1]) / len2, 0.0f, 1.0f);
      foot = add(S, mul(d, t));
    }
    // Half the stroke width is added so that the tolerance counts from the edge of the line.
    if (std::hypot(px - foot[0], py - foot[1]) <= tol + 0.5f * clamp_width(g.width)) return ViolinGuideGrab::Whole;
    return std::nullopt;
  }
  // The 9 is the reach of the end ticks: 6 for half the band plus 3 of overhang.
  if (std::min(S[0], E[0]) - tol <= px && px <= std::max(S[0], E[0]) + tol && std::fabs(py - S[1]) <= tol + 9)
    return ViolinGuideGrab::Whole;
  return std::nullopt;
}

// A dragged end is clamped to the page on its own, whereas a whole guide has its offset limited,
// so that its length and slope survive at the page edge.
ViolinGuideData ViolinGuideData::moved(ViolinGuideGrab grab, float dx, float dy) const {
  const ViolinGuideData& g = *this;
  ViolinGuideData out = g;
  switch (grab) {
    case ViolinGuideGrab::Start: out.start = {unit_clamp(g.start[0] + dx), unit_clamp(g.start[1] + dy)}; break;
    case ViolinGuideGrab::End: out.end = {unit_clamp(g.end[0] + dx), unit_clamp(g.end[1] + dy)}; break;
    case ViolinGuideGrab::Whole: {
      // The room left on either side: ends at 0.2 and 0.7 allow -0.2 to 0.3, so an offset of 0.5
      // becomes 0.3.
      const float cx = limited(dx, -std::min(g.start[0], g.end[0]), 1 - std::max(g.start[0], g.end[0]));
      const float cy = limited(dy, -std::min(g.start[1], g.end[1]), 1 - std::max(g.start[1], g.end[1]));
      out.start = {g.start[0] + cx, g.start[1] + cy};
      out.end = {g.end[0] + cx, g.end[1] + cy};
      break;
    }
  }
  return out;
}

}  // namespace shared::violin_guide
