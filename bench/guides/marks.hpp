#pragma once
// The 500 instrument marks of one board frame, of mixed kinds in turn: staff bars with notes,
// keyboard diagrams, piano guide lines and marks, bowed-string guides, fingerboards, harmonics
// and chord symbols.
#include <variant>
#include <vector>

#include "shared/src/chord_symbol/mod.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"
#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"
#include "shared/src/violin_harmonic/violin_harmonic.hpp"

namespace guides_bench {

using Mark = std::variant<shared::staff_bar::StaffBarData, shared::piano_keyboard::PianoKeyboardData,
                          shared::piano_guide::PianoGuideData, shared::piano_keyboard::PianoMarkData,
                          shared::violin_guide::ViolinGuideData, shared::violin_fingerboard::ViolinFingerboardData,
                          shared::violin_harmonic::ViolinHarmonicData, shared::chord_symbol::ChordStampData>;

std::vector<Mark> marks();

}  // namespace guides_bench
