#pragma once
// Shapes drawn as many thin pieces: a thick line laid as side-by-side hairlines, a beam as a stack
// of parallel strokes, a slur as a bundle of curves. These functions find the single shape the
// reader should see, from plain geometry. Everything is in page-frame points, y up.
#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "score_reader/src/pdf/path.hpp"

namespace score_reader::pdf {

using Quad4 = std::array<P, 4>;
using Cubic = std::array<P, 4>;

// Merged lines through stacks of axis-aligned hairlines first, then every input segment that was
// not merged, in input order.
std::vector<Segment> hatched_rules(const std::vector<Segment>& segments);

// One quadrilateral per stack of parallel segments stepping evenly up or down. `strict` keeps
// the step constant (within 0.02); otherwise a stack only must not turn back.
std::vector<Quad4> hatched_stacks(const std::vector<Segment>& segments, bool strict, std::size_t least,
                                  float largest_step);

// Bundles of at least four chains of curves running side by side: the lowest corner, the highest
// corner and the start point of the bundle's first curve.
std::vector<std::tuple<P, P, P>> hatched_arcs(const std::vector<Cubic>& curves);

// Whether two segment lists have the same end points (within 0.01) both ways.
bool same_segments(const std::vector<Segment>& a, const std::vector<Segment>& b);

// Adds the quadrilateral to the path as one closed subpath, recorded as a quad (and rectangle).
void close_onto(Path& path, const Quad4& quad);

// Whether a quadrilateral is a slanted bar spanning the box (left, low, right, high) of a sign.
bool sign_bar(const Quad4& quad, const Box& box);

}  // namespace score_reader::pdf
