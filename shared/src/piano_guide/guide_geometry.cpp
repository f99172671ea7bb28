/*
 * Turns a stored piano guide into strokes and labels in page units, finds which part of it a point
 * touches, and applies edits to it. Stored points are fractions of the page; frame() scales them
 * and derives direction and normal, from which the three layout helpers draw. hit() starts from
 * the same frame and tests the strokes of layout(), so what can be grabbed follows what is drawn.
 * The grab it returns goes to moved(), which works in page fractions again and returns a changed
 * copy.
 */
#include "shared/src/piano_guide/guide_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "base/src/utf8.hpp"
#include "shared/src/piano_stamp/piano_dial.hpp"

namespace shared::piano_guide {

namespace {

// The label clearance in hand_layout() is worked out for this size: 5.5 is half of it, and 3.3 is
// half of a character 0.6 times as wide. They change together.
constexpr float kLabelSize = 11;

Vec2 add(Vec2 a, Vec2 b) { return {a[0] + b[0], a[1] + b[1]}; }
Vec2 sub(Vec2 a, Vec2 b) { return {a[0] - b[0], a[1] - b[1]}; }
Vec2 mul(Vec2 a, float k) { return {a[0] * k, a[1] * k}; }

struct Frame {
  Vec2 s, e, u, n;
  float L, w;
};

Frame frame(const PianoGuideData& g, Vec2 page) {
  Frame f;
  f.s = {page[0] * g.start[0], page[1] * g.start[1]};
  f.e = {page[0] * g.end[0], g.kind == PianoGuideKind::PedalLine ? f.s[1] : page[1] * g.end[1]};
  const float dx = f.e[0] - f.s[0], dy = f.e[1] - f.s[1];
  f.L = std::sqrt(dx * dx + dy * dy);
  // Ends that almost coincide count as pointing right, which avoids dividing by zero and keeps u a
  // unit vector.
  f.u = f.L > 0.001f ? Vec2{dx / f.L, dy / f.L} : Vec2{1, 0};
  const float ux = f.u[0], uy = f.u[1];
  // With y growing downwards, the normal points up the page, or right for an upright line,
  // whichever end was drawn first: u = (1, 0) and u = (-1, 0) both give n = (0, -1).
  f.n = (ux > 0 || (ux == 0 && uy >= 0)) ? Vec2{uy, -ux} : Vec2{-uy, ux};
  f.w = clamp_width(g.width);
  return f;
}

// d has to be a unit vector towards the tip. The barbs start h behind the tip and h/2 to either
// side; a width of 1.5 gives h = 7.25.
void arrow_head(GuideLayout& out, Vec2 tip, Vec2 d, float w) {
  const float h = 1.5f * w + 5;
  const Vec2 b = sub(tip, mul(d, h));
  out.strokes.push_back(
      {{{b[0] - 0.5f * h * d[1], b[1] + 0.5f * h * d[0]}, tip, {b[0] + 0.5f * h * d[1], b[1] - 0.5f * h * d[0]}},
       w,
       false});
}

void text(GuideLayout& out, std::string t, Vec2 at) { out.texts.push_back({std::move(t), at, kLabelSize}); }

void pedal_layout(GuideLayout& out, const PianoGuideData& g, const Frame& f) {
  const float xl = std::min(f.s[0], f.e[0]), xr = std::max(f.s[0], f.e[0]), y = f.s[1];
  violin_guide::GuideStroke main{{{xl, y}}, f.w, g.style.half_pedal};
  for (float n : g.notches) {
    // Fractions count from the left end, even on a line drawn from right to left. Between x = 100
    // and 300, a notch at 0.25 rises from 146 to its peak at 150 and falls to 154. The teeth are
    // part of one stroke, so unsorted notches would make it run back on itself.
    const float x = xl + (xr - xl) * n;
    main.points.push_back({x - 4, y});
    main.points.push_back({x, y - 8});
    main.points.push_back({x + 4, y});
  }
  main.points.push_back({xr, y});
  out.strokes.push_back(std::move(main));
  out.strokes.push_back({{{xl, y - 10}, {xl, y}}, f.w, false});
  out.strokes.push_back({{{xr, y - 10}, {xr, y}}, f.w, false});
}

void substitution_layout(GuideLayout& out, const PianoGuideData& g, const Frame& f) {
  const SubstitutionMark m = g.style.substitution;
  const bool dashed = g.style.dashed;
  if (static_cast<std::size_t>(m) < 7) {
    // The mark's label is its two finger digits either side of a dash: the first stands at the
    // start, the second at the end.
    const std::string fingers = label(m);
    text(out, fingers.substr(0, 1), f.s);
    text(out, fingers.substr(fingers.size() - 1), f.e);
    // Seven units at each end are kept free for the digits, so at a length of 14 or less no arrow
    // would remain.
    if (f.L > 14) {
      const Vec2 a = add(f.s, mul(f.u, 7)), b = sub(f.e, mul(f.u, 7));
      out.strokes.push_back({{a, b}, f.w, dashed});
      arrow_head(out, b, f.u, f.w);
    }
    return;
  }
  text(out, m == SubstitutionMark::ThumbUnder ? "1" : m == SubstitutionMark::CrossOver3 ? "3" : "4", f.s);
  if (!(f.L > 7)) return;
  const Vec2 p = add(f.s, mul(f.u, 7)), q = f.e;
  // The bow grows with the length within limits: a length of 30 gives 9, one of 100 gives 16
  // instead of 30.
  const float bend = std::clamp(0.3f * f.L, 4.0f, 16.0f);
  const Vec2 side = m == SubstitutionMark::ThumbUnder ? mul(f.n, -1) : f.n;
  violin_guide::GuideStroke arc{{}, f.w, dashed};
  for (int k = 0; k <= 12; ++k) {
    const float s = static_cast<float>(k) / 12;
    arc.points.push_back(add(add(p, mul(sub(q, p), s)), mul(side, bend * std::sin(3.14159265f * s))));
  }
  // The arc reaches q at an angle to the straight line from p, so the arrow head takes its
  // direction from the last piece. This is read before the arc is moved away.
  const Vec2 last = sub(arc.points[12], arc.points[11]);
  const float len = std::sqrt(last[0] * last[0] + last[1] * last[1]);
  out.strokes.push_back(std::move(arc));
  arrow_head(out, q, mul(last, 1 / std::max(len, 0.001f)), f.w);
}

void hand_layout(GuideLayout& out, const PianoGuideData& g, const Frame& f) {
  const HandMark m = g.style.hand;
  const float ux = f.u[0], uy = f.u[1];
  switch (m) {
    case HandMark::RightBracket:
    case HandMark::LeftBracket: {
      // The end ticks point to the right on a sloping or upright bracket and down on a level one,
      // whichever end came first; the left bracket mirrors them.
      Vec2 t = (uy > 0.001f || (std::fabs(uy) <= 0.001f && ux < 0)) ? Vec2{uy, -ux} : Vec2{-uy, ux};
      if (m == HandMark::LeftBracket) t = mul(t, -1);
      out.strokes.push_back({{add(f.s, mul(t, 6)), f.s, f.e, add(f.e, mul(t, 6))}, f.w, false});
      const std::string l(label(m));
      // The label sits on the side away from the ticks. Its half height counts on a level line and
      // its half width on an upright one: an upright "RH" at width 1.5 gets 0.75 + 3 + 6.6 =
      // 10.35.
      const float d =
          5.5f * std::fabs(ux) + 0.5f * f.w + 3 + 3.3f * static_cast<float>(base::utf8_scalar_count(l)) * std::fabs(uy);
      text(out, l, sub(mul(add(f.s, f.e), 0.5f), mul(t, d)));
      break;
    }
    case HandMark::ClefCrossUp:
    case HandMark::ClefCrossDown: {
      // Up puts the tip at the higher end, down at the lower one. On a level line, up points at
      // the end and down at the start.
      const bool start_tip = m == HandMark::ClefCrossUp ? f.e[1] > f.s[1] : f.e[1] <= f.s[1];
      const Vec2 tip = start_tip ? f.s : f.e, other = start_tip ? f.e : f.s;
      out.strokes.push_back({{other, tip}, f.w, false});
      if (f.L > 0.001f) arrow_head(out, tip, mul(sub(tip, other), 1 / f.L), f.w);
      break;
    }
    case HandMark::ChordSplit:
      out.strokes.push_back({{f.s, f.e}, f.w, true});
      out.strokes.push_back({{sub(f.s, mul(f.n, 4)), add(f.s, mul(f.n, 4))}, f.w, false});
      out.strokes.push_back({{sub(f.e, mul(f.n, 4)), add(f.e, mul(f.n, 4))}, f.w, false});
      break;
  }
}

float dist(Vec2 a, Vec2 b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = sub(b, a);
  const float len2 = ab[0] * ab[0] + ab[1] * ab[1];
  if (len2 <= 0) return dist(p, a);
  // Held to 0..1 so that a point beyond either end is measured to that end, not to the endless
  // line.
  const float t = std::clamp(((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1]) / len2, 0.0f, 1.0f);
  return dist(p, add(a, mul(ab, t)));
}

float limited(float v, float lo, float hi) {
  if (!(lo <= hi)) return 0;  // no room: the guide stays where it is
  return std::min(std::max(v, lo), hi);
}

float unit_clamp(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

std::optional<Vec2> placement_end(PianoGuideKind kind, Vec2 start, Vec2 pointer, Vec2 page) {
  const float x = unit_clamp(pointer[0]);
  if (kind == PianoGuideKind::PedalLine) {
    // Measured in page units: on a page 600 wide, a move of 0.005 is 3 units and still counts as a
    // click.
    if (page[0] * std::fabs(x - start[0]) >= 6) return Vec2{x, start[1]};
    return Vec2{std::min(start[0] + 0.2f, 1.0f), start[1]};
  }
  const float y = unit_clamp(pointer[1]);
  if (std::hypot(page[0] * (x - start[0]), page[1] * (y - start[1])) >= 6) return Vec2{x, y};
  return std::nullopt;
}

GuideLayout layout(const PianoGuideData& g, Vec2 page) {
  GuideLayout out;
  const Frame f = frame(g, page);
  switch (g.kind) {
    case PianoGuideKind::PedalLine: pedal_layout(out, g, f); break;
    case PianoGuideKind::Substitution: substitution_layout(out, g, f); break;
    case PianoGuideKind::HandDistribution: hand_layout(out, g, f); break;
  }
  return out;
}

std::optional<PianoGuideGrab> hit(const PianoGuideData& g, Vec2 page, Vec2 p, float t) {
  if (!(std::isfinite(t) && t > 0)) t = 1;
  const float r = 10 * t;
  const Frame f = frame(g, page);
  // The order settles overlaps. On a guide without length the end is found, so it can be pulled
  // out; notches come before the drawing, whose main stroke runs through them.
  if (dist(p, f.e) <= r) return guide_grabs::End{};
  if (dist(p, f.s) <= r) return guide_grabs::Start{};
  if (g.kind == PianoGuideKind::PedalLine) {
    const float xl = std::min(f.s[0], f.e[0]), xr = std::max(f.s[0], f.e[0]);
    // The index has to fit the grab's single byte. The target is centred 4 units up, halfway up
    // the tooth.
    for (std::size_t i = 0; i < g.notches.size() && i < 255; ++i)
      if (dist(p, {xl + (xr - xl) * g.notches[i], f.s[1] - 4}) <= r)
        return guide_grabs::Notch{static_cast<std::uint8_t>(i)};
  }
  const GuideLayout l = layout(g, page);
  for (const auto& s : l.strokes) {
    if (s.points.empty()) continue;
    const float reach = 8 * t + s.width / 2;
    if (s.points.size() == 1 && dist(p, s.points[0]) <= reach) return guide_grabs::Line{};
    for (std::size_t i = 1; i < s.points.size(); ++i)
      if (segment_distance(p, s.points[i - 1], s.points[i]) <= reach) return guide_grabs::Line{};
  }
  for (const auto& lb : l.texts) {
    const float c = static_cast<float>(base::utf8_scalar_count(lb.text));
    if (std::fabs(p[0] - lb.centre[0]) <= 8 * t + 0.5f * lb.size * 0.6f * c &&
        std::fabs(p[1] - lb.centre[1]) <= 8 * t + 0.5f * lb.size)
      return guide_grabs::Line{};
  }
  return std::nullopt;
}

float notch_fraction_at(const PianoGuideData& g, Vec2 page, float x) {
  const float a = page[0] * g.start[0], b = page[0] * g.end[0];
  const float xl = std::min(a, b), xr = std::max(a, b);
  if (!(xr - xl >= 0.001f)) return 0.5f;
  return unit_clamp((x - xl) / (xr - xl));
}

std::optional<PianoGuideData> PianoGuideData::with_notch_at(float f) const {
  if (!std::isfinite(f) || kind != PianoGuideKind::PedalLine || f < 0.05f || f > 0.95f || notches.size() > 15)
    return std::nullopt;
  for (float n : notches)
    if (std::fabs(n - f) < 0.05f) return std::nullopt;
  PianoGuideData out = *this;
  out.notches.push_back(f);
  // The order matters: moved() takes the neighbouring elements as a notch's limits.
  std::sort(out.notches.begin(), out.notches.end());
  return out;
}

std::optional<PianoGuideData> PianoGuideData::without_notch(std::size_t index) const {
  if (index >= notches.size()) return std::nullopt;
  PianoGuideData out = *this;
  out.notches.erase(out.notches.begin() + static_cast<std::ptrdiff_t>(index));
  return out;
}

PianoGuideData PianoGuideData::moved(PianoGuideGrab grab, Vec2 d) const {
  const PianoGuideData& g = *this;
  PianoGuideData out = g;
  if (std::holds_alternative<guide_grabs::Start>(grab)) {
    out.start = {unit_clamp(g.start[0] + d[0]), unit_clamp(g.start[1] + d[1])};
  } else if (std::holds_alternative<guide_grabs::End>(grab)) {
    out.end = {unit_clamp(g.end[0] + d[0]), unit_clamp(g.end[1] + d[1])};
  } else if (const auto* notch = std::get_if<guide_grabs::Notch>(&grab)) {
    const float span = std::fabs(g.end[0] - g.start[0]);
    const std::size_t i = notch->index;
    if (span > 0.000001f && i < g.notches.size()) {
      // A notch keeps 0.05 from its neighbours and from the line's ends. The offset is a page
      // fraction, so it is divided by the span: 0.1 on a line covering half the page moves the
      // notch by 0.2.
      const float lo = i == 0 ? 0.05f : g.notches[i - 1] + 0.05f;
      const float hi = i + 1 == g.notches.size() ? 0.95f : g.notches[i + 1] - 0.05f;
      if (lo <= hi) out.notches[i] = std::clamp(g.notches[i] + d[0] / span, lo, hi);
    }
  } else {
    // Both ends take the same offset, cut so that the shape is kept at the page's edge: with x at
    // 0.1 and 0.4, a move of -0.3 becomes -0.1.
    const float dx = limited(d[0], -std::min(g.start[0], g.end[0]), 1 - std::max(g.start[0], g.end[0]));
    const float dy = limited(d[1], -std::min(g.start[1], g.end[1]), 1 - std::max(g.start[1], g.end[1]));
    out.start = {g.start[0] + dx, g.start[1] + dy};
    out.end = {g.end[0] + dx, g.end[1] + dy};
  }
  // Dragging a pedal line's start up or down takes the end along; a vertical drag of the end has
  // no effect.
  if (out.kind == PianoGuideKind::PedalLine) out.end[1] = out.start[1];
  return out;
}

std::optional<std::uint32_t> dial_pick(PianoGuideKind kind, float dx, float dy) {
  switch (kind) {
    case PianoGuideKind::PedalLine: return std::nullopt;
    case PianoGuideKind::Substitution: return piano_stamp::dial_pick(10, dx, dy);
    case PianoGuideKind::HandDistribution: return piano_stamp::dial_pick(5, dx, dy);
  }
  return std::nullopt;
}

std::string dial_label(PianoGuideKind kind, std::uint32_t slot) {
  if (kind == PianoGuideKind::Substitution && slot < 10) return label(static_cast<SubstitutionMark>(slot));
  if (kind == PianoGuideKind::HandDistribution && slot < 5) return std::string(label(static_cast<HandMark>(slot)));
  return {};
}

PianoGuideStyle PianoGuideStyle::with_dial_pick(PianoGuideKind kind, std::uint32_t slot) const {
  PianoGuideStyle out = *this;
  if (kind == PianoGuideKind::Substitution) {
    if (slot < 10) out.substitution = static_cast<SubstitutionMark>(slot);
  } else if (kind == PianoGuideKind::HandDistribution) {
    // label() indexes a table of five with this value, so only slots 0..4 may be cast.
    if (slot < 5) out.hand = static_cast<HandMark>(slot);
  }
  return out;
}

std::string PianoGuideStyle::badge(PianoGuideKind kind) const {
  const PianoGuideStyle& style = *this;
  switch (kind) {
    case PianoGuideKind::PedalLine: return style.half_pedal ? "Ped. \u00bd" : "Ped.";
    case PianoGuideKind::Substitution: return label(style.substitution);
    case PianoGuideKind::HandDistribution: return std::string(label(style.hand));
  }
  return {};
}

}  // namespace shared::piano_guide
