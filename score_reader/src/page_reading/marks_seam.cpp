#include "score_reader/src/page_reading/marks_seam.hpp"

namespace score_reader::page_reading {

PageMarks page_marks(const page::PageScene&, const notation::PageNotation&) { return PageMarks{}; }

}  // namespace score_reader::page_reading
