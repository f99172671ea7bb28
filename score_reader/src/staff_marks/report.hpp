#pragma once
// A page reading printed bar by bar with what stands at each note: lyrics, chord symbols,
// articulations, dynamics and fingerings, then the page's tempo marks, hairpins and tablature.
#include <string>

#include "score_reader/src/notation/page.hpp"

namespace score_reader::staff_marks {

std::string bar_report(const notation::PageNotation& page);

}  // namespace score_reader::staff_marks
