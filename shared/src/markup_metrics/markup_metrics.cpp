#include "shared/src/markup_metrics/markup_metrics.hpp"

#include <algorithm>
#include <cmath>

namespace shared::markup_metrics {

Rgba voice_color(std::uint8_t voice, std::uint8_t alpha) {
  const std::uint8_t a = std::max<std::uint8_t>(alpha, 26);
  switch (voice) {
    case 2: return {0x4D, 0x96, 0xFF, a};
    case 3: return {0xFF, 0xD9, 0x3D, a};
    default: return {0xFF, 0x6B, 0x6B, a};
  }
}

Rgba multiply_paint_rgb(Rgba c) {
  auto channel = [&](std::uint8_t v) {
    const double x = (static_cast<double>(v) - 255.0) * c[3] / 255.0 + 255.0;
    return static_cast<std::uint8_t>(std::clamp(std::round(x), 0.0, 255.0));
  };
  return {channel(c[0]), channel(c[1]), channel(c[2]), 0};
}

}  // namespace shared::markup_metrics
