#pragma once
// Written note values, whole down to sixty-fourth.
#include "base/src/fields.hpp"

namespace shared::metronome {

enum class NoteValue { Whole, Half, Quarter, Eighth, Sixteenth, ThirtySecond, SixtyFourth };
TESSALINE_ENUM(NoteValue, Whole, Half, Quarter, Eighth, Sixteenth, ThirtySecond, SixtyFourth)

}  // namespace shared::metronome
