#pragma once
// White paint hides the ink beneath it. A reader that collects ink as geometry must undo the
// covered ink itself: each white fill of four-cornered shapes records its areas and removes
// from the page everything drawn so far that lies under them. Ink drawn later lies on top.
#include <vector>

#include "score_reader/src/primitives.hpp"

namespace score_reader::pdf::painted_out {

// Whether a point lies inside a quad (all in points), with 0.3 points of slack.
bool inside(const primitives::Quad& quad, primitives::Pt p);

// The pieces of a vertical line (normalised) left uncovered by one white quad (normalised);
// width and height scale both to points.
std::vector<primitives::VLine> uncovered(const primitives::VLine& line, const primitives::Quad& quad, float width,
                                         float height);

// Removes the elements whose flag is set, keeping order; elements past the flags are kept.
template <class T>
void keep(std::vector<T>& list, const std::vector<bool>& erased) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i < erased.size() && erased[i]) continue;
    if (out != i) list[out] = std::move(list[i]);
    ++out;
  }
  list.resize(out);
}

// Erases covered ink for one white fill (normalised quads). `arc_cover` holds, per arc, which
// of its sample points earlier fills have covered. Returns whether any beam was removed.
bool paint_out(primitives::PagePrimitives& prims, const std::vector<primitives::Quad>& white,
               std::vector<std::vector<bool>>& arc_cover);

}  // namespace score_reader::pdf::painted_out
