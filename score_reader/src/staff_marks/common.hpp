#pragma once
// Small helpers the readers of marks around the staff share.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "score_reader/src/primitives.hpp"

namespace score_reader::marks_common {

// Page height over page width: turns a vertical length into the same length across.
inline float aspect(std::pair<float, float> size) { return size.first > 0 ? size.second / size.first : 1.0f; }
inline float aspect(const primitives::PagePrimitives& p) { return aspect(p.page_size); }

// Floats under a total order (negative zero before zero, NaN at the ends), as sorting keys.
inline bool total_less(float a, float b) {
  auto key = [](float f) {
    int32_t i;
    static_assert(sizeof i == sizeof f);
    __builtin_memcpy(&i, &f, sizeof i);
    return i ^ static_cast<int32_t>(static_cast<uint32_t>(i >> 31) >> 1);
  };
  return key(a) < key(b);
}

// Distance of y to the band from top to bottom: 0 inside it.
inline float band_distance(float top, float bottom, float y) {
  if (y < top) return top - y;
  if (y > bottom) return y - bottom;
  return 0.0f;
}

// The code point of a SMuFL glyph from its name "uni" + optional "+" + hexadecimal digits.
std::optional<char32_t> uni_name(const std::string& name);

// The SMuFL code point of a glyph of a font read as SMuFL: through the font's renaming table,
// its character in the private use area, or a "uniXXXX" name.
std::optional<char32_t> smufl_code(const primitives::MusicGlyph& g);

inline constexpr uint32_t kNoChar = 0xFFFFFFFFu;

}  // namespace score_reader::marks_common
