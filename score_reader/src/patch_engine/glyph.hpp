#pragma once
// Music-font glyph outlines built into the program, addressed by their music-font (SMuFL) code
// points: the writers of corrected and transposed pages draw symbols from them without a font
// file, and the correction engine sizes and places glyphs by their boxes. Outlines are in font
// units (1000 to the em, 250 to the staff space, y upwards, origin at the glyph's origin).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace score_reader::patch_engine::glyph {

struct Seg {
  enum Kind : uint8_t { kMove, kLine, kCurve, kClose };
  Kind kind = kClose;
  // move and line: x, y; curve: x1, y1, x2, y2, x3, y3; close: unused.
  int16_t v[6] = {0, 0, 0, 0, 0, 0};
};

// The table entry for a code point; none outside the table.
std::optional<std::span<const Seg>> outline(char32_t code);

struct Bounds {
  std::pair<float, float> min;
  std::pair<float, float> max;
};
// The box in staff spaces (y upwards), control points included.
std::optional<Bounds> glyph_bounds(char32_t code);

// The path-construction operators drawing the glyph with its origin at (x, y) in PDF user space
// and a staff space of `size` units, one segment a line, no painting operator.
std::optional<std::string> pdf_path(char32_t code, float x, float y, float size);

// The code point of a fingering digit: the font gives 0-5 and 6-9 in two runs, with its
// fingering letters between them.
constexpr std::optional<char32_t> fingering_code(uint32_t digit) {
  if (digit <= 5) return char32_t(0xED10 + digit);
  if (digit <= 9) return char32_t(0xED24 + (digit - 6));
  return std::nullopt;
}

}  // namespace score_reader::patch_engine::glyph
