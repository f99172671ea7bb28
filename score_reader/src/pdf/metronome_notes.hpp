#pragma once
// The note of a metronome mark ("Andante (♩ = 90)") is text, whatever font draws it: an engraver
// that sets the note with its music font leaves a note head (with its stem, flag and dots) between
// the text runs of the mark, which the staff reading would take for a note above the staff.
#include "score_reader/src/primitives.hpp"

namespace score_reader::pdf {

// Replaces each music-font note standing just before a text run that begins with "=" by a text
// run of the Unicode note symbol (with "." for each dot), placed before that run in the text
// list, and drops the glyphs and the stem drawn for it. Returns the number of notes so turned.
std::size_t metronome_notes_as_text(primitives::PagePrimitives& prims);

}  // namespace score_reader::pdf
