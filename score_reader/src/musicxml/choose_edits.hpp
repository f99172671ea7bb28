#pragma once
// The user's edits applied to the reading chosen for a bar (choose.cpp chooses it).
#include <vector>

#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/notation/written.hpp"

namespace score_reader::musicxml {
struct PitchEdit;
}

namespace score_reader::musicxml::edits {

// Orders the notes by onset, then pitch; heads, steps and note references follow.
void sort_notes(notation::MeasureMusic& r);
// The page's pitch edits applied to a reading; true when any edit met a note of the bar.
bool apply_edits(notation::MeasureMusic& r, const std::vector<const PitchEdit*>& edits, const notation::Key& key);

}  // namespace score_reader::musicxml::edits
