#pragma once
// What a bowed-string stamp looks like and how much room it takes: each symbol's text or glyph,
// its half extents in units of the stamp's size, the hit box, and the changes of symbol.
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/src/violin_stamp/violin_stamp.hpp"

namespace shared::violin_stamp {

enum class GlyphPart { Line, Bar, Circle };
// Coordinates in units of the stamp's size around its centre, y downwards. A line or a bar runs
// from (a, b) to (c, d); a circle has centre (a, b) and radius c.
struct GlyphPrimitive {
  GlyphPart part = GlyphPart::Line;
  float a = 0, b = 0, c = 0, d = 0;
};

// The drawn text (empty for a glyph symbol) and its size as a share of the stamp's size.
std::string_view symbol_text(ViolinSymbol s);
float font_factor(ViolinSymbol s);
std::vector<GlyphPrimitive> glyph(ViolinSymbol s);
// A text's box starts from the row "violin:" + its text of the ink extents every stamp kind shares.
std::pair<float, float> half_ratio(ViolinSymbol s);
bool hit(ViolinSymbol s, float x, float y, float size, float px, float py);

}  // namespace shared::violin_stamp
