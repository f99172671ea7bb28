#pragma once
// A harmonic marking drawn and hit: a diamond head, for an artificial harmonic above a filled
// stopped note at the touch interval's distance, and the sounding pitch in parentheses.
#include <optional>
#include <string>

#include "shared/src/violin_guide/guide_layout.hpp"
#include "shared/src/violin_harmonic/violin_harmonic.hpp"

namespace shared::violin_harmonic {

using violin_guide::GuideLayout;

// Semitones from the stopped note to the sounding one, and the diamond's offset above it.
int sounding_semitones(TouchInterval t);
float diamond_offset(TouchInterval t);
// "(A6)"; none unless shown and the stopped pitch is known.
std::optional<std::string> sounding_label(const ViolinHarmonicData& d);
GuideLayout layout_at(const ViolinHarmonicData& d, float x, float y, float k);
GuideLayout layout(const ViolinHarmonicData& d, float W, float H);
bool hit(const ViolinHarmonicData& d, float W, float H, float px, float py, float tolerance);

}  // namespace shared::violin_harmonic
