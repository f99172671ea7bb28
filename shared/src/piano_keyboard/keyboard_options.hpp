#pragma once
// The armed choices of the piano keyboard diagram tool.
#include "base/src/fields.hpp"

namespace shared::piano_keyboard {

enum class KeyboardPreset { FiveFinger, TriadRoot, Triad1st, Triad2nd, Octave };
TESSALINE_ENUM(KeyboardPreset, FiveFinger, TriadRoot, Triad1st, Triad2nd, Octave)

enum class KeyLabels { Fingers, Pitches };
TESSALINE_ENUM(KeyLabels, Fingers, Pitches)

enum class KeyboardHand { Right, Left };
TESSALINE_ENUM(KeyboardHand, Right, Left)

}  // namespace shared::piano_keyboard
