#pragma once
// 8-bit sRGB colours with premultiplied alpha, as every palette and painter of the theme stores
// them. The toolkit draws unmultiplied colours; conversion happens once, where shapes are handed
// to the toolkit (see draw.hpp).
#include <cstdint>
#include <string>

namespace client::theme {

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Color32&) const = default;
};

constexpr Color32 rgb(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 255}; }
// An opaque colour written as 0xRRGGBB.
constexpr Color32 hex(uint32_t v) { return rgb(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)); }
// A stored, premultiplied colour.
constexpr Color32 rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {r, g, b, a}; }
inline constexpr Color32 kTransparent{0, 0, 0, 0};
inline constexpr Color32 kWhite{255, 255, 255, 255};
inline constexpr Color32 kBlack{0, 0, 0, 255};

// Rounds half away from zero and clamps to 0..255.
uint8_t round_channel(double v);

// Per-channel interpolation of all four stored components; t is clamped to 0..1.
Color32 lerp(Color32 from, Color32 to, double t);
// Red, green and blue interpolated; alpha forced to 255.
Color32 lerp_opaque(Color32 from, Color32 to, double t);

// sRGB byte <-> linear light.
float linear_from_srgb(uint8_t c);
uint8_t srgb_from_linear(float l);

// Scales all four components in linear light (so an opaque colour scaled by 70/255 ends at
// alpha 70).
Color32 scale_linear(Color32 c, float factor);
// The premultiplied form of an unmultiplied sRGB colour at alpha a (premultiplied in linear
// light, as the toolkit's standard conversion does).
Color32 from_unmultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// A premultiplied colour at a share of its opacity: all four bytes times `share`, rounded half
// up and clamped to 255 (the marks' "at N % opacity").
Color32 at_opacity(Color32 c, float share);
// Premultiplied by plain byte scaling: each channel round(c × a / 255).
Color32 premultiply_bytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// The same colour fully opaque.
constexpr Color32 opaque(Color32 c) { return {c.r, c.g, c.b, 255}; }
// A premultiplied colour made opaque at its own hue: each channel in linear light divided by the
// alpha (none when the alpha is 0), back in 8-bit sRGB, alpha 255.
Color32 unmultiplied_opaque(Color32 c);

// A colour whose channel exceeds its alpha adds light; it cannot be drawn with ordinary
// (unmultiplied) blending and needs the premultiplied blend.
constexpr bool adds_light(Color32 c) { return c.r > c.a || c.g > c.a || c.b > c.a; }

// WCAG 2 contrast ratio of two colours (alpha ignored): at least 1, at most 21.
double contrast_ratio(Color32 a, Color32 b);

// "#RRGGBB", alpha ignored.
std::string to_hex(Color32 c);

}  // namespace client::theme
