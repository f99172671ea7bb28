/*
 * Mixes, scales and converts 8-bit sRGB colours whose red, green and blue are stored already
 * multiplied by alpha. The two lerp functions, at_opacity and premultiply_bytes work on the stored
 * bytes, while scale_linear, from_unmultiplied and unmultiplied_opaque go through linear light.
 * Fractional results return to bytes through round_channel, so they share one rounding rule.
 */
#include "client/src/theme/color.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

namespace client::theme {

uint8_t round_channel(double v) {
  if (!(v > 0)) return 0;    // NaN and negatives
  double r = std::round(v);  // std::round rounds half away from zero
  return r >= 255 ? 255 : static_cast<uint8_t>(r);
}

Color32 lerp(Color32 from, Color32 to, double t) {
  // NaN is replaced before the clamp, because std::clamp compares and would pass a NaN through.
  t = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0);
  auto ch = [t](uint8_t a, uint8_t b) { return round_channel(a + t * (double(b) - double(a))); };
  return {ch(from.r, to.r), ch(from.g, to.g), ch(from.b, to.b), ch(from.a, to.a)};
}

Color32 lerp_opaque(Color32 from, Color32 to, double t) {
  Color32 c = lerp(from, to, t);
  c.a = 255;
  return c;
}

float linear_from_srgb(uint8_t c) {
  // The curve has just 256 inputs, so the powers are computed once, on the first call.
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) {
      double s = i / 255.0;
      t[i] = float(s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
    }
    return t;
  }();
  return table[c];
}

uint8_t srgb_from_linear(float l) {
  if (!(l > 0)) return 0;
  if (l >= 1) return 255;
  double s = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(double(l), 1.0 / 2.4) - 0.055;
  return round_channel(s * 255.0);
}

Color32 unmultiplied_opaque(Color32 c) {
  const float a = c.a / 255.0f;
  auto channel = [&](uint8_t v) {
    float l = linear_from_srgb(v);
    // Dividing by a zero alpha would give infinity or NaN, so such a colour keeps its channels.
    if (c.a != 0) l /= a;
    return srgb_from_linear(l);
  };
  return {channel(c.r), channel(c.g), channel(c.b), 255};
}

Color32 scale_linear(Color32 c, float f) {
  return {srgb_from_linear(linear_from_srgb(c.r) * f), srgb_from_linear(linear_from_srgb(c.g) * f),
          srgb_from_linear(linear_from_srgb(c.b) * f), round_channel(c.a * double(f))};
}

Color32 from_unmultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Full alpha returns the bytes exactly, without a round trip through linear light. Zero alpha
  // drops the hue, which unmultiplied_opaque can't recover.
  if (a == 255) return {r, g, b, 255};
  if (a == 0) return kTransparent;
  float af = a / 255.0f;
  return {srgb_from_linear(linear_from_srgb(r) * af), srgb_from_linear(linear_from_srgb(g) * af),
          srgb_from_linear(linear_from_srgb(b) * af), a};
}

Color32 at_opacity(Color32 c, float share) {
  auto m = [share](uint8_t v) { return round_channel(double(v) * double(share)); };
  return {m(c.r), m(c.g), m(c.b), m(c.a)};
}

Color32 premultiply_bytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto m = [a](uint8_t c) { return round_channel(double(c) * a / 255.0); };
  return {m(r), m(g), m(b), a};
}

double contrast_ratio(Color32 a, Color32 b) {
  auto lum = [](Color32 c) {
    auto lin = [](uint8_t v) {
      double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
  };
  double l1 = lum(a), l2 = lum(b);
  // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21.
  return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

std::string to_hex(Color32 c) { return fmt::format("#{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

}  // namespace client::theme
