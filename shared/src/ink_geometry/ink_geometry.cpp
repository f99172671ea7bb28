/*
 * Sorts a pen stroke into nothing, a single dot, or runs with discs, working on a copy of the
 * points without near-duplicates.
 */
#include "shared/src/ink_geometry/ink_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace shared::ink_geometry {

namespace {
float dist(Point a, Point b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }
}  // namespace

RoundStroke round_stroke(const std::vector<Point>& points, float width) {
  if (points.empty()) return NoInk{};
  // A stroke that stays within r of its first point becomes a dot: width 4 gives r = 1, and widths
  // below 2 use 0.5.
  const float r = std::max(0.25f * width, 0.5f);
  const bool dot = std::all_of(points.begin(), points.end(), [&](Point p) { return dist(p, points.front()) <= r; });
  if (dot) return InkDot{points.front(), width / 2};
  // Dropping near-repeats keeps segment lengths above zero, since the cosine below divides by
  // them.
  std::vector<Point> kept;
  for (Point p : points) {
    if (kept.empty() || dist(p, kept.back()) > 1e-4f) kept.push_back(p);
  }
  InkRuns out;
  std::vector<Point> run = {kept.front()};
  for (std::size_t i = 1; i < kept.size(); ++i) {
    const Point m = kept[i];
    run.push_back(m);
    if (i + 1 < kept.size()) {
      const float ox = m[0] - kept[i - 1][0], oy = m[1] - kept[i - 1][1];
      const float tx = kept[i + 1][0] - m[0], ty = kept[i + 1][1] - m[1];
      const float c = (ox * tx + oy * ty) / (std::hypot(ox, oy) * std::hypot(tx, ty));
      // A cosine below about 0.5 is a turn of more than 60 degrees; the corner point ends one run
      // and starts the next.
      if (c < 0.49999997f) {
        out.runs.push_back(std::move(run));
        run = {m};
      }
    }
  }
  out.runs.push_back(std::move(run));
  const float radius = width / 2;
  out.discs.push_back({kept.front(), radius});
  for (std::size_t i = 0; i + 1 < out.runs.size(); ++i) out.discs.push_back({out.runs[i].back(), radius});
  out.discs.push_back({kept.back(), radius});
  return out;
}

}  // namespace shared::ink_geometry
