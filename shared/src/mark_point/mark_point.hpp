#pragma once
// The one step every placed record's `map_points` takes for each of its anchor points: the point
// replaced, in place, by its image under the mapping (a function of x and y giving a point with
// `x` and `y`).
#include <array>

namespace shared::mark_point {

template <class F>
void map_point(std::array<float, 2>& p, F& f) {
  const auto q = f(p[0], p[1]);
  p = {q.x, q.y};
}

}  // namespace shared::mark_point
