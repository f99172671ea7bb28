#pragma once
// The armed choices of the piano keyboard diagram tool.
#include "base/src/fields.hpp"

namespace shared::piano_keyboard {

enum class KeyboardPreset { FiveFinger, TriadRoot, Triad1st, Triad2nd, Octave };
TESSALINE_ENUM(KeyboardPreset, FiveFinger, TriadRoot, Triad1st, Triad2nd, Octave)
constexpr bool tessaline_enum_names_only(KeyboardPreset) { return true; }  // JSON: the name as a string

enum class KeyLabels { Fingers, Pitches };
TESSALINE_ENUM(KeyLabels, Fingers, Pitches)
constexpr bool tessaline_enum_names_only(KeyLabels) { return true; }  // JSON: the name as a string

enum class KeyboardHand { Right, Left };
TESSALINE_ENUM(KeyboardHand, Right, Left)
constexpr bool tessaline_enum_names_only(KeyboardHand) { return true; }  // JSON: the name as a string

}  // namespace shared::piano_keyboard
