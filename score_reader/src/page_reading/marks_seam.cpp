#include "score_reader/src/page_reading/marks_seam.hpp"

#include "score_reader/src/form/form.hpp"

namespace score_reader::page_reading {

PageMarks page_marks(const page::PageScene& scene, const notation::PageNotation&) {
  PageMarks marks;
  marks.form = form::read_form(scene, layout::join_plumb_lines(scene.plumb_rules(), false, false));
  return marks;
}

}  // namespace score_reader::page_reading
