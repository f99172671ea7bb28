#pragma once
// Path painting: sorts the pieces of every painted path into the page's typed lists (lines with
// their thickness, small and round boxes, filled shapes, beams, arcs, hooks and wedges), and the
// page-level joins over what it kept (hatched strokes).
#include <array>
#include <optional>
#include <vector>

#include "score_reader/src/pdf/hatched.hpp"
#include "score_reader/src/pdf/path.hpp"
#include "score_reader/src/primitives.hpp"

namespace score_reader::pdf {

class Interpreter;

// Files one painted path (consumed) into the page record and the interpreter's lists.
void paint_path(Interpreter& in, Path&& path, bool stroked, bool filled, const std::optional<Box>& clip);

// An HLine for every nearly horizontal segment, a VLine for every nearly vertical one.
void axis_lines(Interpreter& in, const std::vector<Segment>& segments);

// A fill the page's own producer rules consumed, as it would have been painted under none: its
// shape added to the interpreter's plain shapes, or, white, the plain shapes it covers erased.
void plain_fill(Interpreter& in, Path path, bool white, const std::optional<Box>& clip);

// Paints the pending drawn sign's first two quads as separate filled shapes and clears it.
void end_sign(Interpreter& in, const std::optional<Box>& clip);

// Two separate strokes of a hairpin: the lower line's left end, the upper line's left end, the
// lower line's right end, the upper line's right end.
std::optional<Quad4> wedge_pair(const Segment& a, const Segment& b);
// A filled hairpin outline of seven (or eight, closed) points: open end, tip, other open end.
std::optional<std::array<P, 3>> filled_wedge(const std::vector<Segment>& segments);

// Beams drawn as many thin parallel strokes: the strokes grouped by their horizontal span,
// stacked, normalised, then sorted and merged where one continues another.
std::vector<primitives::Quad> hatched_strokes(const std::vector<Segment>& strokes, P origin, P scale);

// A clip that leaves no area: nothing painted under it is seen.
inline bool clip_is_empty(const std::optional<Box>& clip) {
  return clip && !(clip->x0 <= clip->x1 && clip->y0 <= clip->y1);
}

}  // namespace score_reader::pdf
