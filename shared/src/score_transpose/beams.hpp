#pragma once
// Beams of moved notes: for every group of stems joined by beams, whether the printed beams can
// stay (every stem keeps a length between its shortest and longest allowed) or must be whited
// out and drawn again shifted by the mean move of the group's heads; then every beamed stem is
// drawn to its beam.
#include <array>
#include <utility>
#include <vector>

#include "shared/src/score_transpose/print.hpp"
#include "shared/src/score_transpose/stems.hpp"

namespace shared::score_transpose {

using Segment = std::array<float, 4>;  // x0, y0, x1, y1

// A printed stem that ends at a beam, with its moved heads.
struct Beamed {
  std::vector<HeadMove> heads;
  StemRecord stem;
  float space = 0;  // the staff space of its staff
  float scale = 1;  // the note's size factor
};

// Redraws the beams and beamed stems of a page; `staff_segments` are the page's lines per staff
// that are drawn again later, cut where a stem is whited out.
void beams(const PagePrint& print, const std::vector<Beamed>& beamed, std::vector<std::vector<Segment>>& staff_segments,
           TransposedPage& page);

// The items of `before` missing from `after`, and those of `after` missing from `before`, each in
// input order with duplicates kept; items are the same when their four values have the same bits.
std::pair<std::vector<Segment>, std::vector<Segment>> changed(const std::vector<Segment>& before,
                                                              const std::vector<Segment>& after);

// The box of a four-cornered shape.
Rect quad_box(const Quad& quad);

}  // namespace shared::score_transpose
