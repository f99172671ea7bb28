/*
 * Builds the glow as coloured quads, one for each lit edge, opaque by strength at the rim and
 * transparent at the inner side. The shared depth from glow_thickness keeps opposite bands from
 * overlapping.
 */
#include "client/src/audio/glow.hpp"
#include "base/src/whole_numbers.hpp"

#include <algorithm>
#include <cmath>

namespace client::audio {

// A 1920 by 30 rectangle gives min(960, 24, 15) = 15. An inverted one gives 0, not a negative
// depth.
float glow_thickness(const GlowRect& r) {
  const float w = r.right - r.left, h = r.bottom - r.top;
  return std::max(0.0f, std::min({w / 2, 24.0f, h / 2}));
}

GlowMesh glow_mesh(const GlowRect& r, const shared::metronome::MetronomeGlow& glow, const shared::metronome::Rgb& rgb) {
  GlowMesh m;
  const float s = std::isnan(glow.strength) ? 0.0f : std::clamp(glow.strength, 0.0f, 1.0f);
  const std::uint8_t alpha = base::unit_byte(s);
  const std::array<std::uint8_t, 4> lit{rgb[0], rgb[1], rgb[2], alpha};
  // Keeps the same colour at zero alpha, so interpolation fades the opacity without darkening the
  // hue.
  const std::array<std::uint8_t, 4> clear{rgb[0], rgb[1], rgb[2], 0};
  const float t = glow_thickness(r);
  auto quad = [&](GlowVertex a, GlowVertex b, GlowVertex c, GlowVertex d) {
    // Taken before the insert, so it is the index of corner a; the two triangles share the a-c
    // diagonal.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c, d});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  // The side bands meet the top and bottom bands on the diagonal only when those are lit too.
  const bool ends = glow.top || glow.bottom;
  const float inset = ends ? t : 0.0f;
  if (glow.left)
    quad({r.left, r.top, lit}, {r.left, r.bottom, lit}, {r.left + t, r.bottom - inset, clear},
         {r.left + t, r.top + inset, clear});
  if (glow.right)
    quad({r.right, r.top, lit}, {r.right, r.bottom, lit}, {r.right - t, r.bottom - inset, clear},
         {r.right - t, r.top + inset, clear});
  if (glow.top)
    quad({r.left, r.top, lit}, {r.right, r.top, lit}, {r.right - t, r.top + t, clear}, {r.left + t, r.top + t, clear});
  if (glow.bottom)
    quad({r.left, r.bottom, lit}, {r.right, r.bottom, lit}, {r.right - t, r.bottom - t, clear},
         {r.left + t, r.bottom - t, clear});
  return m;
}

}  // namespace client::audio
