/*
 * Turns pen points into a recognised shape or a smoothed stroke. DrawAndHoldEngine gathers points
 * from begin to end and, once the pen has stayed near one spot for the hold time, hands the whole
 * stroke to classify. That resamples it to even steps and tries a line, then a hairpin, then a
 * slur; the first match wins. For a finished stroke, process chooses between the raw points, the
 * shape's points and smoothing. Smoothing and the slur test share the same corner finder, so what
 * counts as a corner is the same in both.
 */
#include "shared/src/smart_ink/smart_ink.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace shared::smart_ink {

namespace {

constexpr float kSpacing = 4.0f;
constexpr float kMinLength = 15.0f;
// A cosine below 0.25 between the incoming and outgoing directions is a turn of more than about 75
// degrees. With kCornerSpan samples to each side, the directions are taken over about 8 points of
// path.
constexpr float kCornerCos = 0.25f;
constexpr std::size_t kCornerSpan = 2;

double dist(Point a, Point b) { return std::hypot(double(a[0]) - b[0], double(a[1]) - b[1]); }

double path_length(const Points& p) {
  double total = 0;
  for (std::size_t i = 1; i < p.size(); ++i) total += dist(p[i - 1], p[i]);
  return total;
}

// Signed distance of p from the line a–b (the distance to a when a and b coincide).
double signed_offset(Point a, Point b, Point p) {
  const double cx = double(b[0]) - a[0], cy = double(b[1]) - a[1];
  const double c = std::hypot(cx, cy);
  if (c <= 1e-9) return dist(p, a);
  // The cross product over the base length is the perpendicular distance, and its sign tells the
  // side. For a (0,0), b (10,0) and p (5,3) it is 10 * 3 / 10 = 3.
  return (cx * (double(p[1]) - a[1]) - cy * (double(p[0]) - a[0])) / c;
}
double offset(Point a, Point b, Point p) { return std::abs(signed_offset(a, b, p)); }

// The range is half open, and an empty one gives 0.
double max_offset(Point a, Point b, const Points& pts, std::size_t from, std::size_t to) {
  double m = 0;
  for (std::size_t i = from; i < to; ++i) m = std::max(m, offset(a, b, pts[i]));
  return m;
}

// The ratio is not clamped: catmull_rom_spline relies on values below 0 and above 1 to extend past
// a and b. A denominator near zero gives a.
Point lerp(Point a, Point b, double num, double den) {
  if (std::abs(den) <= 1e-12) return a;
  const double u = num / den;
  return {float(a[0] + (double(b[0]) - a[0]) * u), float(a[1] + (double(b[1]) - a[1]) * u)};
}

std::optional<RecognizedShape> line(const Points& r, Point first, Point last, bool snap_45) {
  const double cx = double(last[0]) - first[0], cy = double(last[1]) - first[1];
  const double c = std::hypot(cx, cy);
  if (c < kMinLength) return std::nullopt;
  // The limit grows with the chord: a chord of 100 allows a wobble of 7 to either side.
  if (max_offset(first, last, r, 0, r.size()) / c > 0.07) return std::nullopt;
  Point end = last;
  if (snap_45) {
    const double a = std::atan2(cy, cx) * 180.0 / std::numbers::pi;
    // The nearest multiple of 45 degrees wins if it is at most 5 away: 42 snaps to 45, while 38
    // stays as drawn. The length is kept and the end turns about the first point.
    const double s = std::round(a / 45.0) * 45.0;
    if (std::abs(a - s) <= 5.0) {
      const double rad = s * std::numbers::pi / 180.0;
      end = {float(first[0] + c * std::cos(rad)), float(first[1] + c * std::sin(rad))};
      // Sine and cosine of a rounded angle leave a tiny residue, so level and upright lines copy
      // the coordinate to be exact.
      const double m = std::fmod(s, 180.0);
      if (m == 0.0) end[1] = first[1];
      if (std::abs(m) == 90.0) end[0] = first[0];
    }
  }
  return RecognizedShape{ShapeKind::Line, {first, end}};
}

// Finds the fold as the sample farthest from the line joining the two ends, checks both arms, then
// rebuilds the shape symmetrical about a horizontal axis through the fold.
std::optional<RecognizedShape> hairpin(const Points& r, Point first, Point last) {
  std::size_t k = 0;
  double far = -1;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const double d = offset(first, last, r[i]);
    if (d > far) far = d, k = i;
  }
  // A farthest sample at either end means there is no fold, and one arm would have no length.
  if (k == 0 || k + 1 >= r.size()) return std::nullopt;
  const Point apex = r[k];
  const double d1 = dist(first, apex), d2 = dist(last, apex);
  if (d1 < kMinLength || d2 < kMinLength) return std::nullopt;
  const double ratio = d1 / d2;
  if (ratio < 0.6 || ratio > 1.6) return std::nullopt;
  const double ux = double(first[0]) - apex[0], uy = double(first[1]) - apex[1];
  const double wx = double(last[0]) - apex[0], wy = double(last[1]) - apex[1];
  const double cosine = std::clamp((ux * wx + uy * wy) / (d1 * d2), -1.0, 1.0);
  const double angle = std::acos(cosine) * 180.0 / std::numbers::pi;
  if (angle < 15.0 || angle > 55.0) return std::nullopt;
  // Both arms include the fold sample, and each must be straight to within a tenth of its own
  // length.
  if (max_offset(first, apex, r, 0, k + 1) > 0.1 * d1) return std::nullopt;
  if (max_offset(apex, last, r, k, r.size()) > 0.1 * d2) return std::nullopt;
  const double L = (d1 + d2) / 2;
  ShapeKind kind;
  double h;
  // The kind follows from where the fold lies, not from the drawing direction: left of both ends
  // opens to the right, right of both opens to the left. A fold between them is no hairpin.
  if (apex[0] < std::min(first[0], last[0])) {
    kind = ShapeKind::Crescendo, h = L;
  } else if (apex[0] > std::max(first[0], last[0])) {
    kind = ShapeKind::Decrescendo, h = -L;
  } else {
    return std::nullopt;
  }
  const double half = angle / 2 * std::numbers::pi / 180.0;
  double s = std::sin(half) * L;
  // Keeps the first output point on the side where the stroke began. y grows downwards, so a start
  // above the fold needs a negative s; a start level with it goes opposite the other end.
  if (first[1] < apex[1] || (first[1] == apex[1] && last[1] > apex[1])) s = -s;
  // Both open ends share one x, which levels a tilted drawing. Arms of 100 at an angle of 30
  // degrees put the ends about 96.6 across from the fold and 25.9 above and below it.
  const float x = float(apex[0] + std::cos(half) * h);
  return RecognizedShape{kind, {{x, float(apex[1] + s)}, apex, {x, float(apex[1] - s)}}};
}

std::optional<RecognizedShape> slur(const Points& r, Point first, Point last) {
  const double c = dist(first, last);
  if (c < kMinLength) return std::nullopt;
  std::vector<double> offs(r.size());
  std::size_t i = 0;
  for (std::size_t j = 0; j < r.size(); ++j) {
    offs[j] = signed_offset(first, last, r[j]);
    if (std::abs(offs[j]) > std::abs(offs[i])) i = j;
  }
  const double peak = std::abs(offs[i]);
  if (i == 0 || i + 1 >= r.size()) return std::nullopt;
  // The bow's height must be 5% to 65% of the chord. Since classify tries the line first, a smooth
  // bow of 6 on a chord of 100 comes out as a line.
  if (peak / c < 0.05 || peak / c > 0.65) return std::nullopt;
  // Multiplying by side makes the bow's offsets positive whichever way it curves, so the checks
  // below need one form.
  const double side = offs[i] > 0 ? 1.0 : -1.0;
  // Samples may stray across the chord by 5% of the peak, but by at least 1 point: a peak of 40
  // allows 2.
  const double floor = -std::max(0.05 * peak, 1.0);
  for (double o : offs) {
    if (o * side < floor) return std::nullopt;
  }
  // Up to the peak the offset has to climb, and may drop back from its highest value so far by at
  // most 15% of the peak. The loop after it mirrors this for the way down, which rejects waves and
  // double bows.
  double run_max = -std::numeric_limits<double>::infinity();
  for (std::size_t j = 0; j <= i; ++j) {
    const double v = offs[j] * side;
    run_max = std::max(run_max, v);
    if (run_max - v > 0.15 * peak) return std::nullopt;
  }
  double run_min = peak;
  for (std::size_t j = i; j < r.size(); ++j) {
    const double v = offs[j] * side;
    run_min = std::min(run_min, v);
    if (v - run_min > 0.15 * peak) return std::nullopt;
  }
  if (!corner_indices_across(r, kCornerSpan, kCornerCos).empty()) return std::nullopt;
  // A quadratic curve at t = 0.5 is a quarter of the ends plus half the control point, so this
  // control point makes it pass through the peak. Ends (0,0) and (100,0) with a peak at (50,20)
  // give (50,40).
  const double ctrl_x = 2.0 * r[i][0] - (double(first[0]) + last[0]) / 2;
  const double ctrl_y = 2.0 * r[i][1] - (double(first[1]) + last[1]) / 2;
  Points curve;
  curve.reserve(129);
  for (int j = 0; j <= 128; ++j) {
    const double t = j / 128.0, u = 1 - t;
    curve.push_back({float(u * u * first[0] + 2 * u * t * ctrl_x + t * t * last[0]),
                     float(u * u * first[1] + 2 * u * t * ctrl_y + t * t * last[1])});
  }
  // Equal steps of t are not equal steps of length, so the curve is sampled densely first and then
  // cut to 16 points by distance.
  return RecognizedShape{ShapeKind::Slur, evenly_spaced(curve, 16)};
}

}  // namespace

SmartInkSettings SmartInkSettings::with_hold_ms(bool smoothing, bool snapping, std::uint32_t hold_ms) {
  const bool known = hold_ms == 160 || hold_ms == 220 || hold_ms == 300;
  // The fields are filled in declaration order, hold first, unlike the parameters. Swapping the
  // two flags would still compile.
  return SmartInkSettings{known ? hold_ms : 220u, smoothing, snapping};
}

DrawAndHoldEngine::DrawAndHoldEngine(const SmartInkSettings& settings)
    : hold(settings.hold_ms / 1000.0), enabled(settings.snapping) {}

// Clears everything that belongs to one stroke; recognitions_ keeps counting across strokes.
void DrawAndHoldEngine::begin(Point p, double t) {
  stroke = {p};
  shape_.reset();
  start_point = anchor = p;
  last_move = t;
  moved = fired = false;
  active_ = true;
}

void DrawAndHoldEngine::move_to(Point p, double t) {
  if (!active_) return;
  stroke.push_back(p);
  // Until the pen has gone beyond start_threshold from its first point, points are stored but the
  // hold cannot fire, so a pen pressed down and kept still gives no shape.
  if (!moved) {
    if (dist(start_point, p) > start_threshold) {
      moved = true;
      fired = false;
      anchor = p;
      last_move = t;
    }
    return;
  }
  // The anchor stays put during small moves, so slow drift adds up and in time restarts the hold.
  // Leaving the tolerance also drops a shape already found and lets the hold fire again. A shape
  // recognised from within this method is not returned; it shows through shape() and end.
  if (dist(anchor, p) > settle_tolerance) {
    anchor = p;
    last_move = t;
    fired = false;
    shape_.reset();
  } else {
    (void)tick(t);
  }
}

std::optional<RecognizedShape> DrawAndHoldEngine::tick(double t) {
  if (!active_ || !moved || !enabled || fired || t < last_move + hold) return std::nullopt;
  // Set before classifying, so that a stroke with no match is not classified again every frame
  // while the pen rests.
  fired = true;
  auto s = classify(stroke, snap_45);
  if (!s) return std::nullopt;
  shape_ = s;
  ++recognitions_;
  return s;
}

std::optional<double> DrawAndHoldEngine::hold_due() const {
  // These guards must match those in tick, or a caller waiting for this time could wake with
  // nothing to do.
  if (!active_ || !moved || !enabled || fired) return std::nullopt;
  return last_move + hold;
}

std::optional<RecognizedShape> DrawAndHoldEngine::end(std::optional<Point> p, double t) {
  // The last point is handled while the engine is still active: a jump beyond the tolerance
  // discards the shape, while a release after the hold time can still find one.
  if (p) {
    move_to(*p, t);
  } else {
    (void)tick(t);
  }
  active_ = false;
  if (shape_ && enabled) return shape_;
  return std::nullopt;
}

std::optional<RecognizedShape> classify(const Points& points, bool snap_45) {
  if (points.empty()) return std::nullopt;
  const Points r = resample(points, kSpacing);
  // A fold or a peak needs a sample strictly between the two ends.
  if (r.size() < 3) return std::nullopt;
  if (path_length(r) < kMinLength) return std::nullopt;
  const Point first = points.front(), last = points.back();
  if (auto s = line(r, first, last, snap_45)) return s;
  if (auto s = hairpin(r, first, last)) return s;
  return slur(r, first, last);
}

Points process(const Points& points, bool applies, bool keep_raw, const std::optional<RecognizedShape>& shape,
               const SmartInkSettings& settings) {
  // Raw points take precedence over a shape, and a shape over smoothing. A shape passed in while
  // snapping is off is ignored.
  if (keep_raw || !applies) return points;
  if (shape && settings.snapping) return shape->points();
  if (settings.smoothing) return smooth_stroke_timed(points);
  return points;
}

Points smooth_stroke_timed(const Points& points) {
  if (points.size() < 3) return points;
  Points r = resample(points, kSpacing);
  if (r.size() < 3) return r;
  const auto corners = corner_indices_across(r, kCornerSpan, kCornerCos);
  const std::size_t last = r.size() - 1;
  for (std::size_t j : corners) {
    // Even sampling cuts corners short. Of the raw points within 8 of the corner sample, the one
    // farthest from the line between its neighbours two samples away is the real tip, and the
    // sample moves there.
    const Point a = r[j >= 2 ? j - 2 : 0], b = r[std::min(j + 2, last)];
    double best = -1;
    std::optional<Point> pick;
    for (const Point& p : points) {
      if (dist(p, r[j]) > 8.0) continue;
      const double d = offset(a, b, p);
      if (d > best) best = d, pick = p;
    }
    if (pick) r[j] = *pick;
  }
  std::vector<bool> is_corner(r.size(), false);
  for (std::size_t j : corners) is_corner[j] = true;
  for (int pass = 0; pass < 3; ++pass) {
    // Each pass reads r and writes a copy, so a sample never mixes in neighbours already smoothed
    // in that pass. The values 0, 4, 0 turn the middle into 2. Corners and both ends stay fixed.
    Points next = r;
    for (std::size_t i = 1; i < last; ++i) {
      if (is_corner[i]) continue;
      for (int k = 0; k < 2; ++k) next[i][k] = (r[i - 1][k] + 2 * r[i][k] + r[i + 1][k]) / 4;
    }
    r = std::move(next);
  }
  // Corner indices come in ascending order, which makes these cuts valid piece limits. Each piece
  // gets its own spline, so the curve does not round off across a corner.
  std::vector<std::size_t> cuts = {0};
  for (std::size_t j : corners) cuts.push_back(j);
  cuts.push_back(last);
  Points out;
  for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
    if (cuts[c + 1] <= cuts[c]) continue;
    const Points piece(r.begin() + std::ptrdiff_t(cuts[c]), r.begin() + std::ptrdiff_t(cuts[c + 1]) + 1);
    const Points spline = catmull_rom_spline(piece, 2, 0.5f);
    // Neighbouring pieces share the corner sample, so later ones skip their first point to avoid a
    // duplicate.
    out.insert(out.end(), spline.begin() + (out.empty() ? 0 : 1), spline.end());
  }
  out.front() = points.front();
  out.back() = points.back();
  return out;
}

Points resample(const Points& points, float spacing) {
  if (points.empty()) return {};
  if (points.size() == 1 || !(spacing > 0)) return {points.front()};
  if (path_length(points) <= 1e-6) return {points.front()};
  Points out = {points.front()};
  // Distance travelled since the last output point, carried over from one segment to the next.
  // With spacing 4 and segments of 3 and 6, points fall 1 and 5 into the second segment, leaving
  // 1.
  double acc = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point a = points[i - 1], b = points[i];
    const double len = dist(a, b);
    if (len == 0) continue;
    if (acc + len >= spacing) {
      double pos = spacing - acc;
      out.push_back(lerp(a, b, pos, len));
      while (len - pos >= spacing) {
        pos += spacing;
        out.push_back(lerp(a, b, pos, len));
      }
      acc = len - pos;
    } else {
      acc += len;
    }
  }
  const Point e = points.back();
  if (dist(out.back(), e) <= 1e-6) {
    out.back() = e;
  } else if (out.size() > 1 && acc < 0.25 * spacing) {
    // A tail shorter than a quarter step moves the last sample to the end instead of adding a tiny
    // segment. The size check protects the starting point.
    out.back() = e;
  } else {
    out.push_back(e);
  }
  return out;
}

Points evenly_spaced(const Points& points, std::size_t count) {
  if (points.size() < 2 || count < 2) return points;
  const std::size_t n = points.size();
  std::vector<double> d(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) d[i] = d[i - 1] + dist(points[i - 1], points[i]);
  const double total = d[n - 1];
  // A stroke without length still yields the requested number of points, all equal.
  if (total <= 0) return Points(count, points.front());
  Points out = {points.front()};
  std::size_t i = 0;
  for (std::size_t k = 1; k + 1 < count; ++k) {
    // Both ends count towards count: a length of 30 with count 4 has inner targets at 10 and 20.
    // Targets only rise, so i never has to go back.
    const double target = total * double(k) / double(count - 1);
    while (i < n - 1 && d[i] < target) ++i;
    if (i == 0) {
      out.push_back(points[0]);
      continue;
    }
    const double span = d[i] - d[i - 1];
    out.push_back(lerp(points[i - 1], points[i], span == 0 ? 0 : target - d[i - 1], span == 0 ? 1 : span));
  }
  out.push_back(points.back());
  return out;
}

std::vector<std::size_t> corner_indices_across(const Points& points, std::size_t span, float threshold) {
  const std::size_t s = std::max<std::size_t>(span, 1);
  const std::size_t n = points.size();
  if (n <= 2 * s) return {};
  // Straight ahead is 1, a right angle 0, a reversal -1. Samples too near an end, or with no
  // direction because points coincide, keep 1 and so do not pass as corners at the threshold used
  // here.
  std::vector<double> cosv(n, 1.0);
  for (std::size_t j = s; j + s < n; ++j) {
    const double ux = double(points[j][0]) - points[j - s][0], uy = double(points[j][1]) - points[j - s][1];
    const double wx = double(points[j + s][0]) - points[j][0], wy = double(points[j + s][1]) - points[j][1];
    const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
    if (lu > 1e-6 && lw > 1e-6) cosv[j] = (ux * wx + uy * wy) / (lu * lw);
  }
  std::vector<std::size_t> out;
  for (std::size_t j = s; j + s < n; ++j) {
    if (!(cosv[j] < threshold)) continue;
    bool minimum = true;
    for (std::size_t t = j - s; t <= std::min(j + s, n - 1) && minimum; ++t) {
      if (t == j) continue;
      // One bend dips below the threshold at several samples, so only the sharpest within the span
      // is kept. On a tie the earlier wins: equal values at 5 and 6 keep 5.
      minimum = cosv[t] > cosv[j] || (cosv[t] == cosv[j] && t > j);
    }
    if (minimum) out.push_back(j);
  }
  return out;
}

Points catmull_rom_spline(const Points& points, std::size_t samples, float alpha) {
  if (points.empty()) return {};
  if (points.size() == 1) return {points.front()};
  if (samples <= 1) return points;
  const std::size_t n = points.size();
  auto knot = [alpha](Point a, Point b) {
    const double k = std::pow(dist(a, b), double(alpha));
    // Coincident points would give an empty knot interval; the small floor keeps the knots
    // strictly rising.
    return k <= 1e-6 ? 0.001 : k;
  };
  Points out;
  out.reserve((n - 1) * samples + 1);
  for (std::size_t j = 0; j + 1 < n; ++j) {
    const Point p1 = points[j], p2 = points[j + 1];
    // The first and last segments lack an outer neighbour, so one is mirrored through the end: for
    // p1 (0,0) and p2 (4,2) it is (-4,-2).
    const Point p0 = j > 0 ? points[j - 1] : Point{2 * p1[0] - p2[0], 2 * p1[1] - p2[1]};
    const Point p3 = j + 2 < n ? points[j + 2] : Point{2 * p2[0] - p1[0], 2 * p2[1] - p1[1]};
    const double t1 = knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
    out.push_back(p1);
    for (std::size_t k = 1; k < samples; ++k) {
      const double t = t1 + (t2 - t1) * double(k) / double(samples);
      // Repeated interpolation between knots, with the first knot at 0. t lies between t1 and t2,
      // so a1 runs beyond p1 and a3 lies before p2.
      const Point a1 = lerp(p0, p1, t, t1);
      const Point a2 = lerp(p1, p2, t - t1, t2 - t1);
      const Point a3 = lerp(p2, p3, t - t2, t3 - t2);
      const Point b1 = lerp(a1, a2, t, t2);
      const Point b2 = lerp(a2, a3, t - t1, t3 - t1);
      out.push_back(lerp(b1, b2, t - t1, t2 - t1));
    }
  }
  out.push_back(points.back());
  return out;
}

}  // namespace shared::smart_ink
