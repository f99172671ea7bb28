#pragma once
// Colours of marks that the settings, the tools and the painters share: the colour of a voice
// highlight and the opaque colour a see-through ink multiplies white paper by.
#include <array>
#include <cstdint>

namespace shared::markup_metrics {

using Rgba = std::array<std::uint8_t, 4>;

// The voice's colour (voice 1 melody, 2 bass, 3 inner; any other number takes voice 1's) with the
// alpha raised to at least 26.
Rgba voice_color(std::uint8_t voice, std::uint8_t alpha);

// The multiply colour of a see-through ink over white paper: each channel
// round((c − 255) × alpha / 255 + 255), clamped to 0..255, alpha 0 (the caller makes it opaque).
Rgba multiply_paint_rgb(Rgba rgba);

}  // namespace shared::markup_metrics
