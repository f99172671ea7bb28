#pragma once
// Key signatures of a transposed line: every printed key signature of a line that moves is
// whited out and the new key drawn in its place, with cancelling naturals where the key changes
// within the line and the next line's key on a courtesy bar at the line's end. The line's opening
// time signature is whited out and drawn again after the new key, and both are squeezed when the
// room before the first note is short.
#include <cstdint>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "shared/src/score_transpose/draw.hpp"

namespace shared::score_transpose {

// The staff position (in staff steps below the top line) of the `order`-th sign (from 0) of a
// key signature of sharps or flats, on a staff whose top line is step `top_step`.
int32_t key_sign_position(std::size_t order, bool sharp, int32_t top_step);

void key_signatures(const score_reader::notation::PageNotation& reading, const PagePrint& print, bool flats,
                    int8_t semitones, const std::vector<MovedBar>& moved, TransposedPage& page);

}  // namespace shared::score_transpose
