#pragma once
// The drawing of a piano touch or harmony mark around a point at a size, and its hit box.
#include <array>

#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/violin_guide/guide_layout.hpp"

namespace shared::piano_interactive {

using piano_keyboard::PianoMark;
using violin_guide::GuideLayout;

// The mark drawn around `origin` at size s (20 when s is not a finite number above 0); the
// record's position and size are the caller's, which places and scales it.
GuideLayout layout(const PianoMark& mark, std::array<float, 2> origin, float s);
// Whether `point` lies in the box of the mark drawn around `centre` at size s.
bool hit(const PianoMark& mark, std::array<float, 2> centre, float s, std::array<float, 2> point);
// A downward hatched triangle with its outline.
void wedge(GuideLayout& out, std::array<float, 2> centre, float half_width, float height, float outline_width);

}  // namespace shared::piano_interactive
