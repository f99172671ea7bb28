#pragma once
// Light readers of TrueType programs for font facts: the tables, and each glyph's measure
// (contour count, box and advance in thousandths of an em) by glyph id or by one-byte code,
// without drawing any glyph.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace score_reader::pdf::fonts {

struct GlyphMeasure {
  int16_t contours = 0;
  int16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  uint16_t advance = 0;
  friend bool operator==(const GlyphMeasure&, const GlyphMeasure&) = default;
};

// Tag → table bytes; none when a record or a table runs past the data.
std::optional<std::map<std::string, std::vector<uint8_t>>> truetype_tables(const std::vector<uint8_t>& bytes);
// One optional measure per glyph id (from 0 to the "loca" entry count − 1).
std::optional<std::vector<std::optional<GlyphMeasure>>> glyph_measures(const std::vector<uint8_t>& bytes);
// The measure of each one-byte code through the first cmap subtable of format 0, 4 (its U+F000 to
// U+F0FF characters) or 6.
std::optional<std::map<uint8_t, GlyphMeasure>> code_measures(const std::vector<uint8_t>& bytes);

}  // namespace score_reader::pdf::fonts
