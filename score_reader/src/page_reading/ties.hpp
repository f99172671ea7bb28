#pragma once
// Ties marked on a page's bars. A tie joins a note to the next note of the same pitch; its two
// notes stay in the bars' `notes`, the first listed in its bar's `tied_out` and the second in
// its bar's `tied` (the same bar or a later one), so that a player or exporter sounds them as
// one note. A tie running off the end of a line marks only its first note, one coming in from
// the line before only its second.
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/page_reading/slurs.hpp"

namespace score_reader::page_reading {

void mark_ties(std::vector<notation::Measure>& measures, const std::vector<std::vector<StaffArc>>& arcs_by_staff);

}  // namespace score_reader::page_reading
