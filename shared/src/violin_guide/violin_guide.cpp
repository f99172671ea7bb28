/*
 * Bounds the stroke width that drawing and hit testing share.
 */
#include "shared/src/violin_guide/violin_guide.hpp"

#include <algorithm>
#include <cmath>

namespace shared::violin_guide {

// Tested for finiteness first because std::clamp would pass NaN through.
float clamp_width(float w) { return std::isfinite(w) ? std::clamp(w, 0.5f, 6.0f) : 1.5f; }

}  // namespace shared::violin_guide
