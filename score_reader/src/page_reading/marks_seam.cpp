#include "score_reader/src/page_reading/marks_seam.hpp"

#include "score_reader/src/form/form.hpp"
#include "score_reader/src/movements/movements.hpp"

namespace score_reader::page_reading {

PageMarks page_marks(const page::PageScene& scene, const notation::PageNotation& reading) {
  PageMarks marks;
  marks.form = form::read_form(scene, layout::join_plumb_lines(scene.plumb_rules(), false, false));
  if (scene.prims) {
    // The system cues look at the staves, the page size and the end-repeat signs.
    notation::PageNotation so_far;
    so_far.staves = reading.staves;
    so_far.size_pts = reading.size_pts;
    so_far.form = marks.form;
    marks.systems = movements::page_systems(*scene.prims, so_far);
  }
  return marks;
}

}  // namespace score_reader::page_reading
