#pragma once
// Laid-out text blocks. The toolkit lays text out left to right one code point after another;
// this block is what our text painter and editor use instead: rows of glyphs with x positions,
// the display characters each row paints, and where the row is painted.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace client::bidi {

// Width of one character in the font being laid out.
using Advance = std::function<float(char32_t)>;

struct Glyph {
  char32_t ch = 0;
  float x = 0;      // left edge (for a reversed glyph of a caret layout: its right edge)
  float width = 0;  // negative for glyphs of a reversed run in a caret layout
};

struct Row {
  std::vector<Glyph> glyphs;
  float left = 0, right = 0, top = 0, bottom = 0;  // the row rectangle
  bool ends_with_newline = false;
  std::u32string display;  // the characters painted, left to right
  float paint_x = 0;       // where `display` is painted (moves with the row)
};

struct Galley {
  std::vector<Row> rows;
  float width = 0, height = 0;  // the block rectangle, from (0, 0)
  float row_height = 0;
  float mesh_left = 0, mesh_right = 0;  // painted bounds
};

// Lays a display text out as one section: line breaks honoured, wrapped at spaces when a row
// would pass `wrap` (not finite or not above zero: no wrapping). The space at a wrap stays at the
// end of its row.
Galley layout_text(std::u32string_view display, const Advance& advance, float row_height, float wrap);

// The display block of a text: right-to-left lines shaped, wrapped by words and reordered, and
// every row right-aligned; other text laid out unchanged.
Galley bidi_galley(std::string_view text, const Advance& advance, float row_height, float wrap);
void align_rows_right(Galley& g);

}  // namespace client::bidi
