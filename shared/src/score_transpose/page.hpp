#pragma once
// One printed page of an engraved score redrawn in another key. The page itself is not rewritten:
// the result lists white areas to paint over it and new ink to draw on top. Every bar that can
// move has its heads moved by the interval, with new accidentals, dots, ledger lines, stems,
// beams, ties and slurs; bars that cannot move stay as printed and are tinted.
#include <cstdint>

#include "score_reader/src/notation/page.hpp"
#include "shared/src/score_transpose/fixed.hpp"
#include "shared/src/score_transpose/print.hpp"
#include "shared/src/score_transpose/transposed.hpp"

namespace shared::score_transpose {

// The redrawn ink of a page moved by `semitones` (empty at 0); `flats` spells the key six fifths
// away with flats. `reading` holds the user's bar fixes, `fixes` what they changed on the page.
TransposedPage transpose_page_with(const score_reader::notation::PageNotation& reading, const PagePrint& print,
                                   bool flats, int8_t semitones, const PageFixes& fixes);

// The dot state of a written duration num/den of a whole: 0 undotted, 1 dotted, 2 not known.
uint8_t dot_state(uint32_t num, uint32_t den);

}  // namespace shared::score_transpose
