#pragma once
// Chord symbols over moved bars: each is named again in the new key, its printed text whited out
// and the new name drawn in its place. Symbols over bars left as printed, and symbols whose text
// cannot be found on the page, stay as printed.
#include <string>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "shared/src/score_transpose/draw.hpp"

namespace shared::score_transpose {

// A chord name as the page shows it: "b" and "#" as the flat and sharp signs.
std::string shown_chord_name(std::string name);

void chord_symbols(const score_reader::notation::PageNotation& reading, const PagePrint& print,
                   const std::vector<MovedBar>& moved, TransposedPage& page);

}  // namespace shared::score_transpose
