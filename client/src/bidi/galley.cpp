/*
 * Lays text out in rows of glyphs, with line breaking and reordering done ahead of placement for
 * right-to-left lines. bidi_galley builds a display string line by line, breaking right-to-left
 * lines into rows while they are still in logical order, then has layout_text place the glyphs and
 * align_rows_right move the rows. Breaking has to come before reordering, or the first row would
 * show the end of the sentence.
 */
#include "client/src/bidi/galley.hpp"

#include <algorithm>

#include "client/src/bidi/bidi.hpp"
#include "client/src/bidi/utf.hpp"

namespace client::bidi {

namespace {

bool wraps(float w) { return std::isfinite(w) && w > 0; }

// The row's height position comes from the number of rows already stored, so rows must be finished
// from top to bottom. The row is moved from, and callers start again with a fresh Row.
void finish_row(Galley& g, Row&& row, float x) {
  row.right = row.left + x;
  row.top = g.row_height * float(g.rows.size());
  row.bottom = row.top + g.row_height;
  row.paint_x = row.left;
  g.rows.push_back(std::move(row));
}

}  // namespace

Galley layout_text(std::u32string_view text, const Advance& advance, float row_height, float wrap) {
  Galley g;
  g.row_height = row_height;
  Row row;
  float x = 0;
  std::size_t last_space = std::string::npos;  // glyph index of the last space in the row
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c == U'\n') {
      row.ends_with_newline = true;
      finish_row(g, std::move(row), x);
      row = Row{};
      x = 0;
      last_space = std::string::npos;
      continue;
    }
    float a = advance(c);
    // Spaces may run past the wrap width, and a word with no space before it in the row is left
    // whole. With wrap 50 and all advances 10, "ab cdef" breaks when e would reach 60: "ab "
    // stays, c and d move to x 0 and 10, and e follows at 20.
    if (wraps(wrap) && x + a > wrap && !row.glyphs.empty() && c != U' ' && last_space != std::string::npos) {
      // Break after the last space: the glyphs after it move to a new row.
      Row next;
      std::vector<Glyph> moved(row.glyphs.begin() + static_cast<long>(last_space) + 1, row.glyphs.end());
      row.glyphs.resize(last_space + 1);
      row.display.resize(last_space + 1);
      float cut = row.glyphs.back().x + row.glyphs.back().width;
      finish_row(g, std::move(row), cut);
      row = Row{};
      x = 0;
      for (Glyph gl : moved) {
        gl.x = x;
        x += gl.width;
        row.glyphs.push_back(gl);
        row.display.push_back(gl.ch);
      }
      // The moved glyphs all came after the last space, so the new row holds none yet.
      last_space = std::string::npos;
    }
    row.glyphs.push_back({c, x, a});
    row.display.push_back(c);
    if (c == U' ') last_space = row.glyphs.size() - 1;
    x += a;
  }
  // Runs even with no glyphs pending, so empty text still has one row and a trailing line break
  // gives an empty last row.
  finish_row(g, std::move(row), x);
  for (const Row& r : g.rows) g.width = std::max(g.width, r.right);
  g.height = row_height * float(g.rows.size());
  g.mesh_left = 0;
  g.mesh_right = g.width;
  return g;
}

void align_rows_right(Galley& g) {
  float ml = std::numeric_limits<float>::infinity(), mr = -std::numeric_limits<float>::infinity();
  for (Row& r : g.rows) {
    // Needs g.width set by layout_text. In a block 100 wide, a row ending at 60 moves by 40, and
    // its paint position moves with it.
    float d = g.width - r.right;
    if (d > 0) {
      for (Glyph& gl : r.glyphs) gl.x += d;
      r.left += d;
      r.right += d;
      r.paint_x += d;
    }
    if (r.right > r.left) {
      ml = std::min(ml, r.left);
      mr = std::max(mr, r.right);
    }
  }
  // With only empty rows the bounds are still infinite and become 0.
  g.mesh_left = std::isfinite(ml) ? ml : 0;
  g.mesh_right = std::isfinite(mr) ? mr : 0;
}

Galley bidi_galley(std::string_view text, const Advance& advance, float row_height, float w) {
  if (!holds_rtl(text)) return layout_text(to_u32(text), advance, row_height, w);
  std::u32string display;
  std::u32string all = to_u32(text);
  std::size_t start = 0;
  const float sp = advance(U' ');
  while (true) {
    std::size_t nl = all.find(U'\n', start);
    std::u32string_view piece =
        std::u32string_view(all).substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
    if (holds_rtl(piece)) {
      std::u32string s = shape_line(piece);
      // Taken once from the whole line, so that all rows it wraps into share one direction.
      Dir base = base_direction(s);
      std::vector<std::pair<std::size_t, std::size_t>> rows;  // ranges of s
      if (!wraps(w)) {
        rows.push_back({0, s.size()});
      } else {
        // One unit narrower than the width layout_text gets, which leaves room for rounding so
        // that it does not break these rows again.
        const float limit = std::max(w - 1, 0.0f);
        std::size_t row_start = 0, i = 0;
        // Negative means no word has been measured yet; 0 is a real width, as for the empty word
        // before a leading space.
        float row_w = -1;
        while (i <= s.size()) {
          std::size_t e = s.find(U' ', i);
          if (e == std::u32string::npos) e = s.size();
          float ww = 0;
          for (std::size_t k = i; k < e; ++k) ww += advance(s[k]);
          if (row_w < 0) {
            row_w = ww;
          } else if (row_w + sp + ww <= limit) {
            row_w += sp + ww;
          } else {
            // With advances of 10 and limit 55, "aa bb" takes 50 and "cc" would make 80, so the
            // rows are {0, 5} and {6, 8}. The space at 5 is in neither; the line break pushed
            // below takes its place, which bidi_caret_galley counts on.
            rows.push_back({row_start, i - 1});  // ends before the space preceding this word
            row_start = i;
            row_w = ww;
          }
          if (e == s.size()) break;
          i = e + 1;
        }
        rows.push_back({row_start, s.size()});
      }
      for (std::size_t k = 0; k < rows.size(); ++k) {
        if (k > 0) display.push_back(U'\n');
        display += reorder_bidi_visual_with_base(
            std::u32string_view(s).substr(rows[k].first, rows[k].second - rows[k].first), base);
      }
    } else {
      display += piece;
    }
    if (nl == std::u32string::npos) break;
    display.push_back(U'\n');
    start = nl + 1;
  }
  Galley g = layout_text(display, advance, row_height, w);
  align_rows_right(g);
  return g;
}

}  // namespace client::bidi
