#pragma once
// Ties and slurs of moved notes: every printed curve whose ends sit at moved heads is whited out
// and drawn again, bent so that each end follows its head; a curve that runs into a line break
// follows the one head it has.
#include "score_reader/src/notation/page.hpp"
#include "shared/src/score_transpose/print.hpp"

namespace shared::score_transpose {

void ties_and_slurs(const score_reader::notation::PageNotation& reading, const PagePrint& print, TransposedPage& page);

}  // namespace shared::score_transpose
