#pragma once
// Freehand ink as plain polylines and discs: a stroke with round ends and joins is cut at its
// sharp corners into runs, with a disc at each end and corner, so a painter that draws only
// polylines and filled circles renders it cleanly. Also the nearest of a list of candidates.
#include <array>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace shared::ink_geometry {

using Point = std::array<float, 2>;

struct NoInk {
  bool operator==(const NoInk&) const = default;
};
struct InkDot {
  Point center{0, 0};
  float radius = 0;
  bool operator==(const InkDot&) const = default;
};
struct Disc {
  Point center{0, 0};
  float radius = 0;
  bool operator==(const Disc&) const = default;
};
struct InkRuns {
  std::vector<std::vector<Point>> runs;
  std::vector<Disc> discs;
  bool operator==(const InkRuns&) const = default;
};
using RoundStroke = std::variant<NoInk, InkDot, InkRuns>;

RoundStroke round_stroke(const std::vector<Point>& points, float width);

// The candidate nearest to the point (squared distance; of equal distances the first).
template <class T>
std::optional<T> nearest(Point p, std::vector<std::pair<T, Point>> candidates) {
  std::optional<T> best;
  float best_d = 0;
  for (auto& [item, at] : candidates) {
    const float dx = at[0] - p[0], dy = at[1] - p[1];
    const float d = dx * dx + dy * dy;
    if (!best || d < best_d) {
      best = std::move(item);
      best_d = d;
    }
  }
  return best;
}

}  // namespace shared::ink_geometry
