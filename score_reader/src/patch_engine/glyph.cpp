/*
 * Looks up music glyph outlines in built-in tables and turns them into boxes or PDF path text. A
 * row gives the start and length of one glyph's run in a single shared segment array, so outline()
 * hands out a view of that array and copies nothing. glyph_bounds() and pdf_path() both go through
 * outline() and return nothing for a code point that has no row.
 */
#include "score_reader/src/patch_engine/glyph.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace score_reader::patch_engine::glyph {

namespace {

struct GlyphRow {
  char32_t code;
  uint16_t first;
  uint16_t count;
};

#include "score_reader/src/patch_engine/glyph_outlines.inc"

// The search needs kRows in ascending order of code. lower_bound may stop at the next higher code,
// so the equality test is what turns a gap in the table into null.
const GlyphRow* row_of(char32_t code) {
  const auto* end = std::end(kRows);
  const auto* r =
      std::lower_bound(std::begin(kRows), end, code, [](const GlyphRow& a, char32_t c) { return a.code < c; });
  return r != end && r->code == code ? r : nullptr;
}

// Three decimals, rounded to nearest, the sign kept (a small negative value reads -0.000).
void point(std::string& out, float x, float y) { fmt::format_to(std::back_inserter(out), "{:.3f} {:.3f}", x, y); }

}  // namespace

std::optional<std::span<const Seg>> outline(char32_t code) {
  const GlyphRow* r = row_of(code);
  if (!r) return std::nullopt;
  return std::span<const Seg>(kSegs + r->first, r->count);
}

std::optional<Bounds> glyph_bounds(char32_t code) {
  auto segs = outline(code);
  if (!segs) return std::nullopt;
  const float big = std::numeric_limits<float>::max();
  // Starts inside out so that the first point replaces both corners.
  Bounds b{{big, big}, {-big, -big}};
  auto take = [&b](int16_t x, int16_t y) {
    const float fx = float(x) / 250.0f, fy = float(y) / 250.0f;
    b.min = {std::min(b.min.first, fx), std::min(b.min.second, fy)};
    b.max = {std::max(b.max.first, fx), std::max(b.max.second, fy)};
  };
  for (const Seg& s : *segs) {
    if (s.kind == Seg::kClose) continue;
    const int points = s.kind == Seg::kCurve ? 3 : 1;
    for (int i = 0; i < points; ++i) take(s.v[2 * i], s.v[2 * i + 1]);
  }
  return b;
}

std::optional<std::string> pdf_path(char32_t code, float x, float y, float size) {
  auto segs = outline(code);
  if (!segs) return std::nullopt;
  // Font units to user space: a size of 10 gives 0.04, so 250 units become 10. Both systems have y
  // upwards, so nothing is flipped.
  const float s = size / 250.0f;
  std::string out;
  auto at = [&](int i, const Seg& g) { point(out, x + s * float(g.v[2 * i]), y + s * float(g.v[2 * i + 1])); };
  bool first = true;
  for (const Seg& g : *segs) {
    if (!first) out += '\n';
    first = false;
    switch (g.kind) {
      case Seg::kMove:
        at(0, g);
        out += " m";
        break;
      case Seg::kLine:
        at(0, g);
        out += " l";
        break;
      case Seg::kCurve:
        at(0, g);
        out += ' ';
        at(1, g);
        out += ' ';
        at(2, g);
        out += " c";
        break;
      case Seg::kClose: out += 'h'; break;
    }
  }
  return out;
}

}  // namespace score_reader::patch_engine::glyph
