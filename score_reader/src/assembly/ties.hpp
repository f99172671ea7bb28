#pragma once
// Ties as the assembly reads them: a note tied within its bar is one note of the whole length,
// its later heads listed in `tied`; a note tied over the bar line into a bar is one of the bar's
// held notes; `tied_out` names only the notes whose tie goes on over the bar's end. A staff
// reading may give every tied head as a note of its own (the later ones also in `tied`, the tie's
// first one in `tied_out` wherever its tie ends); such bars are brought to this form, so that
// ties are connected, written and played as held notes rather than struck again or refused.
#include <optional>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/notation/pages_view.hpp"

namespace score_reader::assembly {

// The bar with its ties in the assembly's form; nothing when it is in that form already.
std::optional<notation::MeasureMusic> ties_joined(const notation::MeasureMusic& music);

// Every bar's ties of `pages` brought to that form (only the pages that change are copied); false
// when no bar changed.
bool join_ties(notation::EditedPages& pages);

}  // namespace score_reader::assembly
