#pragma once
// Marks that only hold in the printed key: the fingerings, string numbers, string tunings
// ("⑥ = D") and barre or position marks ("C VII" with its line) of fretted-instrument scores.
// Once the notes move they name the wrong frets, so the redrawn page whites them out; fingerings
// and rings over bars left as printed stay. Digits that are no fingering (a triplet's "3") but
// were caught by a white-out of a moved note are drawn again.
#include <string_view>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "shared/src/score_transpose/beams.hpp"
#include "shared/src/score_transpose/fixed.hpp"

namespace shared::score_transpose {

// "= D", "=F#": a string tuning once it stands next to a string number.
bool tuning_text(std::string_view text);
// "C VII", "C. VII", "Barré VII", "½ C II", "1/2 C 5", "VII": a barre or position mark.
bool barre_text(std::string_view text);

// Whites out the page's old-key marks; the lines of barre and position marks it took off the page.
std::vector<Segment> remove_old_key_marks(const score_reader::notation::PageNotation& reading, const PagePrint& print,
                                          const PageFixes& fixes, TransposedPage& page);

}  // namespace shared::score_transpose
