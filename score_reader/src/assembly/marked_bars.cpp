/*
 * Places the marks on the bars the run holds, then writes the bars with those marks.
 */
#include "score_reader/src/assembly/run.hpp"

#include "score_reader/src/assembly/marks.hpp"

namespace score_reader::assembly::stages {

void write_marked_bars(Run& run) {
  PlacedMarks placed = place_marks(run.pages, run.bars, run.dropped, run.blocked, run.marks);
  write_bars(run, placed);
}

}  // namespace score_reader::assembly::stages
