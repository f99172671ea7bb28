#pragma once
// Redrawing the notes of one bar that moves: every head erased at its printed place and drawn
// at its new staff step with the glyph it had, a new accidental where the new key needs one, its
// dot, the ledger lines of its new place and its stem and flag (beamed stems are collected for
// the beams, which draw them).
#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/staff_marks/transposition.hpp"
#include "shared/src/score_transpose/beams.hpp"
#include "shared/src/score_transpose/fixed.hpp"

namespace shared::score_transpose {

using Point = std::pair<float, float>;

struct MovedBar {
  std::size_t index = 0;  // within the page's reading
  score_reader::transposition::Transposer transposer;
  std::vector<Moving> moves;  // notes, held notes, grace notes, added heads
  int32_t top_step = 0;       // the staff step of the top line
};

// What the redrawing of a page keeps between its bars.
struct PageWork {
  TransposedPage& page;
  const score_reader::notation::PageNotation& reading;
  const PagePrint& print;
  const PageFixes& fixes;
  std::vector<std::vector<Segment>> staff_segments;  // per staff, the lines drawn again later
  // Per staff, what lies near it: the printed lines and note parts, and the heads that move (a
  // note's printed parts are decided by what is near it, so the rest of the page is left out).
  std::vector<std::vector<Segment>> staff_lines;
  std::vector<score_reader::patch_engine::note_parts::NoteParts> staff_parts;
  std::vector<std::vector<Point>> staff_moving;
  std::vector<Beamed> beamed;
  std::vector<Point> moving;                        // every head that moves on the page
  std::vector<std::pair<float, float>> stems_drawn;  // x, tip
  std::vector<std::array<float, 3>> accidentals_placed;  // left, y, right
};

// The point an accidental printed on the page belongs to: among the points at its height (within
// half a space), right of its left edge and less than 3 spaces right of its right edge, the one
// with the smallest x (the first on a tie).
std::optional<Point> owner(const std::vector<Point>& points, const score_reader::patch_engine::AccidentalMark& mark,
                           float space, float aspect);

// The music-font accidental showing an alteration.
uint32_t accidental_code(int alteration);

void redraw_bar(PageWork& work, const MovedBar& bar);

}  // namespace shared::score_transpose
