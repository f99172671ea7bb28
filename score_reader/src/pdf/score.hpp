#pragma once
// SCORE draws some symbols from separate pieces: an accidental from two thin rules and two
// crossbars, a note with its stem from stroked outlines and a filled head, a rest from a small
// filled bar. `assemble` joins each piece set into one composite shape with its own ink bitmap,
// which the shape readers then read like any other filled shape, and removes the pieces used.
#include <array>
#include <utility>
#include <variant>
#include <vector>

#include "score_reader/src/pdf/path.hpp"
#include "score_reader/src/primitives.hpp"

namespace score_reader::pdf::score {

// Points from the page's top-left corner, y down.
struct ShapePiece {
  primitives::Blob blob;  // box in points
};
struct QuadPiece {
  std::array<P, 4> corners;
};
struct LinePiece {
  P a, b;
  float half_width = 0;
};
using Piece = std::variant<ShapePiece, QuadPiece, LinePiece>;

// A small stroked shape kept while the page was read: its polylines and half its stroke width.
using StrokeGroup = std::pair<std::vector<std::vector<P>>, float>;

// One composite shape (box in points) from at least one piece.
primitives::Blob compose(const std::vector<Piece>& pieces);

// Joins the piece sets of one page in place; the page is left as it was when none is found.
void assemble(primitives::PagePrimitives& prims, const std::vector<StrokeGroup>& groups);

}  // namespace score_reader::pdf::score
