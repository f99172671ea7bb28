/*
 * Hashes an outline into its print by feeding each segment's kind and mapped points through Fnv in
 * drawing order, and splits space-separated lists.
 */
#include "score_reader/src/pdf/fonts/outline.hpp"

#include <cmath>
#include <limits>

namespace score_reader::pdf::fonts {

namespace {

struct Fnv {
  uint64_t h = kEmptyPrint;
  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 0x100000001b3ull;
    }
  }
};

int64_t thousandths(float v) {
  float t = v * 1000.0f;
  // Converting NaN or an out-of-range float to an integer is undefined, so NaN becomes 0 and the
  // extremes are clamped first.
  if (std::isnan(t)) return 0;
  float r = std::round(t);  // halves away from zero
  if (r >= 9.2233720368547758e18f) return std::numeric_limits<int64_t>::max();
  if (r <= -9.2233720368547758e18f) return std::numeric_limits<int64_t>::min();
  return int64_t(r);
}

}  // namespace

std::vector<std::string_view> split_words(std::string_view list) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < list.size();) {
    size_t j = list.find(' ', i);
    // Two spaces in a row give an empty word between them; a trailing space adds none.
    if (j == std::string_view::npos) j = list.size();
    out.push_back(list.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

uint64_t glyph_print(const GlyphOutline& o) {
  Fnv f;
  const auto& m = o.matrix;
  for (const Seg& s : o.segs) {
    f.u64(uint64_t(s.kind) + 1);
    int points = s.kind == SegKind::Curve ? 3 : s.kind == SegKind::Close ? 0 : 1;
    for (int i = 0; i < points; ++i) {
      float x = s.v[2 * i], y = s.v[2 * i + 1];
      float ax = m[0] * x, cy = m[2] * y, bx = m[1] * x, dy = m[3] * y;
      // The matrix offsets m[4] and m[5] stay out, so they do not affect the print.
      f.u64(uint64_t(thousandths(ax + cy)));
      f.u64(uint64_t(thousandths(bx + dy)));
    }
  }
  return f.h;
}

}  // namespace score_reader::pdf::fonts
