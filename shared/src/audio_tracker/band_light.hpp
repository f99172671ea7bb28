#pragma once
// The brightness of the following band at `offset` beats from the followed position: full there,
// fading out over 1.5 beats behind it and over half a beat ahead of it.
#include <algorithm>
#include <cmath>

namespace shared::audio_tracker::highlight {

inline float band_light(float offset) {
  return std::clamp(1.0f - std::fabs(offset) / (offset < 0 ? 1.5f : 0.5f), 0.0f, 1.0f);
}

}  // namespace shared::audio_tracker::highlight
