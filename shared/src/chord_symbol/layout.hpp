#pragma once
// A chord as one line of text and as a drawn symbol: the kind and alterations set smaller and
// raised after the root, the slash bass smaller and lowered. Every coordinate is in the caller's
// unit, y downwards.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "shared/src/chord_symbol/mod.hpp"
#include "shared/src/violin_guide/guide_layout.hpp"

namespace shared::chord_symbol {

using GuideLayout = violin_guide::GuideLayout;

// The letter and its sign ("", "♯" or "♭").
std::string pitch_text(const Pitch& p);
// The kind-and-alteration text, and the mode tag ("phryg", "phryg dom") when there is a mode.
std::pair<std::string, std::optional<std::string>> format_parts(const Chord& chord, NotationStyle style);
// The whole chord: root, kind and alterations, a space and the mode tag, "/" and the bass.
std::string format(const Chord& chord, NotationStyle style);

namespace layout {

// The pieces of the drawn symbol centred horizontally on (x, y), base size s (20 when s is not
// a finite number above 0).
GuideLayout layout(const Chord& chord, NotationStyle style, float x, float y, float s);

// Left, top, right, bottom.
using StaffBox = std::array<float, 4>;
// A tap on a staff or at most 2.5 s above it moves up to 0.9 s above that staff's top (the first
// box that qualifies); any other tap stays where it is.
std::array<float, 2> anchor_above_staff(std::span<const StaffBox> staves, std::array<float, 2> tap, float s);

// Whether the point falls within the symmetric box around the anchor that holds the drawn symbol.
bool hit(const ChordStampData& stamp, std::array<float, 2> anchor, std::array<float, 2> point);

}  // namespace layout

}  // namespace shared::chord_symbol
