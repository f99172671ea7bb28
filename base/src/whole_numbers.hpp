#pragma once
// Whole numbers and bytes taken from a float times a constant (plus a constant). The product is
// worked out in double precision, where a float times a whole number below 2^29, plus another
// such, is exact, so the rounding that follows sees the true value. In single precision the
// product is itself rounded first, and one just below a half or a whole number can come out as
// it: 0.503921568 × 255 gives 128.5 (so 129, not 128), 0.528571427 × 70 gives 37 (not 36).
// A decimal constant (0.95) is held to double's precision, far closer than any float input ever
// comes to a half.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace base {

// v × k + b in double precision.
inline double product_of(float v, double k, double b = 0) { return static_cast<double>(v) * k + b; }

// A whole value held to a byte: NaN and anything below 0 give 0, anything above 255 gives 255.
inline std::uint8_t byte_of_whole(double whole) {
  if (!(whole > 0)) return 0;
  return static_cast<std::uint8_t>(std::min(whole, 255.0));
}

// The byte nearest v × k + b, halves upwards, held to 0..255.
inline std::uint8_t nearest_byte(float v, double k, double b = 0) {
  return byte_of_whole(std::floor(product_of(v, k, b) + 0.5));
}

// The whole part of v × k + b (truncated; below 0 it is held to 0 anyway), held to 0..255.
inline std::uint8_t floored_byte(float v, double k, double b = 0) { return byte_of_whole(std::floor(product_of(v, k, b))); }

// The byte of a fraction: v held to 0..1 (NaN as 0) times 255, to the nearest whole number.
inline std::uint8_t unit_byte(float v) { return nearest_byte(std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f), 255); }

// v × k to the nearest whole number, halves away from zero.
inline long nearest_whole(float v, double k) { return std::lround(product_of(v, k)); }

}  // namespace base
