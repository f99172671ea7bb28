/*
 * Turns the display block of bidi_galley into one that can be addressed by character index, then
 * reads it to place the caret and paint selections. bidi_caret_galley walks rows and text in step
 * and hands rows holding right-to-left text to rewrite_row, which repeats the shaping and ordering
 * to learn where each character went. finish_bidi_field depends on the result: it takes a glyph
 * index in row 0 for a character index of the text.
 */
#include "client/src/bidi/caret.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "imgui.h"

#include "client/src/bidi/bidi.hpp"
#include "client/src/bidi/utf.hpp"

namespace client::bidi {

namespace {

// Must agree with the ligatures shape_line makes. Lam followed by U+0622, U+0623, U+0625 or U+0627
// is two characters behind one glyph; U+0624 and U+0626 lie inside the range but count singly.
std::size_t unit_size(std::u32string_view chars, std::size_t s) {
  if (s + 1 < chars.size() && chars[s] == 0x0644 && chars[s + 1] >= 0x0622 && chars[s + 1] <= 0x0627)
    return (chars[s + 1] == 0x0624 || chars[s + 1] == 0x0626) ? 1 : 2;
  return 1;
}

// A row holding right-to-left text, its glyphs in display order, rewritten into logical order
// (one glyph per character of `r`, the row's characters from logical index `P` of `chars`), each
// at the x where its character is displayed. False, the row untouched, when the row's glyphs do
// not match its shaped units.
bool rewrite_row(Row& row, std::u32string_view chars, std::size_t P, std::u32string_view r) {
  std::size_t pstart = 0;
  // The base direction comes from the whole line, not the wrapped row: a second row that starts
  // with Latin words still belongs to a line that began in Hebrew.
  for (std::size_t k = P; k > 0; --k)
    if (chars[k - 1] == U'\n') {
      pstart = k;
      break;
    }
  std::size_t pend = chars.find(U'\n', P);
  if (pend == std::u32string::npos) pend = chars.size();
  Dir base = base_direction(chars.substr(pstart, pend - pstart));
  std::u32string shaped = shape_line(r);
  std::vector<VisualIndex> order = visual_order(shaped, base);
  std::vector<std::size_t> sizes, starts;
  std::size_t total = 0;
  for (std::size_t s = 0; s < r.size();) {
    std::size_t z = unit_size(r, s);
    starts.push_back(total);
    sizes.push_back(z);
    total += z;
    s += z;
  }
  // Checked before anything is written, so false leaves the row untouched; it also keeps the
  // lookups by k and u below in range.
  if (row.glyphs.size() != order.size() || row.glyphs.size() != sizes.size()) return false;
  std::vector<Glyph> fresh(total, row.glyphs.empty() ? Glyph{} : row.glyphs.front());
  for (std::size_t k = 0; k < row.glyphs.size(); ++k) {
    const Glyph& g = row.glyphs[k];
    auto [u, reversed] = order[k];
    // A reversed glyph is read from its right edge with a negative step. A reversed lam-alef at x
    // 10, width 8, gives lam x 18 and alef x 14, each of width -4.
    float x0 = reversed ? g.x + g.width : g.x;
    float step = (reversed ? -g.width : g.width) / float(sizes[u]);
    for (std::size_t i = 0; i < sizes[u]; ++i) {
      Glyph ng = g;
      ng.x = x0 + step * float(i);
      ng.width = step;
      fresh[starts[u] + i] = ng;
    }
  }
  row.glyphs = std::move(fresh);
  // The caret stop after the last logical character, which for a reversed one is its left edge: 14
  // - 4 = 10 in the example above.
  if (!row.glyphs.empty()) row.right = row.glyphs.back().x + row.glyphs.back().width;
  return true;
}

}  // namespace

Galley bidi_caret_galley(std::string_view text, const Advance& advance, float row_height, float w) {
  Galley disp = bidi_galley(text, advance, row_height, w);
  if (!holds_rtl(text)) return disp;
  const std::u32string chars = to_u32(text);
  Galley out = disp;
  std::size_t P = 0;
  for (Row& row : out.rows) {
    std::size_t S = P;
    for (std::size_t k = 0; k < row.glyphs.size(); ++k) {
      if (S >= chars.size()) return disp;
      S += unit_size(chars, S);
    }
    std::u32string_view r = std::u32string_view(chars).substr(P, S - P);
    if (holds_rtl(r) && !rewrite_row(row, chars, P, r)) return disp;
    // One character is skipped for a real line break and also for a wrap made by bidi_galley,
    // which puts a line break in place of one space. A wrap made by layout_text keeps its space as
    // a glyph, so nothing is skipped.
    P = S + (row.ends_with_newline ? 1 : 0);
  }
  if (P != chars.size()) return disp;
  return out;
}

std::vector<Span> selection_spans(const Row& row, std::size_t a, std::size_t b) {
  const std::size_t n = row.glyphs.size();
  std::size_t lo = std::min(a, n), hi = std::min(b, n);
  std::vector<Span> spans;
  for (std::size_t i = lo; i < hi; ++i) {
    const Glyph& g = row.glyphs[i];
    spans.push_back({std::min(g.x, g.x + g.width), std::max(g.x, g.x + g.width)});
  }
  // The total order of floats: -0 before +0, NaNs at the ends by sign, so the sort is always well defined.
  auto key = [](float f) {
    int32_t b = std::bit_cast<int32_t>(f);
    // Flipping the low 31 bits reverses the order of negative values, so -2 sorts before -1.
    return b < 0 ? b ^ INT32_MAX : b;
  };
  std::stable_sort(spans.begin(), spans.end(), [&](const Span& p, const Span& q) { return key(p.x0) < key(q.x0); });
  std::vector<Span> merged;
  for (const Span& s : spans) {
    // Spans 0 to 10 and 10.4 to 20 become 0 to 20; a start at 10.6 stays apart. The max matters
    // when the later span lies inside the earlier one.
    if (!merged.empty() && s.x0 <= merged.back().x1 + 0.5f)
      merged.back().x1 = std::max(merged.back().x1, s.x1);
    else
      merged.push_back(s);
  }
  return merged;
}

// Both searches start between characters, so an index just after a word still finds it: in "ab
// cd", 2 gives {0, 2} and 3 gives {3, 5}. Between two spaces the range is empty.
std::pair<std::size_t, std::size_t> word_at(std::string_view text, std::size_t idx) {
  std::u32string c = to_u32(text);
  std::size_t i0 = std::min(idx, c.size());
  std::size_t s = i0, e = i0;
  while (s > 0 && !is_white_space(c[s - 1])) --s;
  while (e < c.size() && !is_white_space(c[e])) ++e;
  return {s, e};
}

// The returned function holds the raw font pointer, so the font must outlive it.
Layouter create_bidi_layouter(ImFont* font, float size) {
  return [font, size](std::string_view text, float wrap) {
    const float scale = size / font->FontSize;
    const Advance adv = [font, scale](char32_t c) { return font->GetCharAdvance(static_cast<ImWchar>(c)) * scale; };
    return bidi_caret_galley(text, adv, size, wrap);
  };
}

void finish_bidi_field(FieldRegion& region, const FieldOutput& out, std::string_view text, Rgba selection) {
  if (out.galley == nullptr || out.galley->rows.empty() || out.cursor == nullptr) return;
  const Row& row = out.galley->rows[0];
  std::optional<CursorRange>& cursor = *out.cursor;
  if (out.pointer) {
    const bool pressed = region.primary_pressed(), shift = region.shift_held();
    const float x = (*out.pointer)[0] - out.block[0];
    const std::size_t n = row.glyphs.size();
    std::size_t idx = 0;
    float best = INFINITY;
    // There are n + 1 caret stops: the x of each glyph, then row.right. On a tie the lower index
    // wins, and an empty row gives 0.
    for (std::size_t i = 0; i <= n; ++i) {
      const float d = std::fabs((i < n ? row.glyphs[i].x : row.right) - x);
      if (d < best) {
        best = d;
        idx = i;
      }
    }
    // Stays empty on the release of a plain click, so the caret set by the press is kept and
    // nothing is stored.
    std::optional<CursorRange> set;
    if (out.clicked && out.click_count >= 3) {
      set = CursorRange{char_count(text), 0};
    } else if (out.clicked && out.click_count == 2) {
      const auto [s, e] = word_at(text, idx);
      set = CursorRange{e, s};
    } else if (pressed) {
      set = CursorRange{idx, (cursor && shift) ? cursor->secondary : idx};
    } else if (out.dragged) {
      set = CursorRange{idx, cursor ? cursor->secondary : idx};
    }
    if (set) {
      // `cursor` refers to the editor's own state, so it has to be assigned before store_state;
      // the painting below then uses the new range in the same frame.
      cursor = set;
      region.store_state();
    }
  }
  if (out.focused && cursor) {
    const Box clip{out.rect[0] - 1, out.rect[1] - 1, out.rect[2] + 1, out.rect[3] + 1};
    const float bx = out.block[0], by = out.block[1];
    for (const Span& s : selection_spans(row, cursor->lo(), cursor->hi()))
      region.fill({bx + s.x0, by + row.top, bx + s.x1, by + row.bottom}, clip, selection, 0.5f);
  }
}

}  // namespace client::bidi
