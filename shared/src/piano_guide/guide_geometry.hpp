#pragma once
// Piano guide lines drawn, hit, placed and moved, all in page points: pedal lines with hooks and
// half-pedal notches, finger substitutions (arrows and arcs between two fingers) and hand
// distributions (brackets, clef-crossing arrows, chord splits).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/violin_guide/guide_layout.hpp"

namespace shared::piano_guide {

using violin_guide::GuideLayout;
using Vec2 = std::array<float, 2>;

// The end of a guide being drawn (page-normalised): a pedal line stays at its start's height and
// gets a fifth of the page on a click; other kinds need a drag of 6 units.
std::optional<Vec2> placement_end(PianoGuideKind kind, Vec2 start, Vec2 pointer, Vec2 page_size);
GuideLayout layout(const PianoGuideData& g, Vec2 page_size);
// A handle (end first), a notch, or the drawing, with radii scaled by the tolerance unit.
std::optional<PianoGuideGrab> hit(const PianoGuideData& g, Vec2 page_size, Vec2 point, float t);
float notch_fraction_at(const PianoGuideData& g, Vec2 page_size, float x);

// 10 slots for a substitution, 5 for a hand distribution, none for a pedal line.
std::optional<std::uint32_t> dial_pick(PianoGuideKind kind, float dx, float dy);
std::string dial_label(PianoGuideKind kind, std::uint32_t slot);

}  // namespace shared::piano_guide
