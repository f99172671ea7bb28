/*
 * Converts the finished page for its painters: to_ink() copies the drawing lists into the export's
 * ink, and curve_strips() cuts the closed curves into quads.
 */
#include "shared/src/score_transpose/transposed.hpp"

namespace shared::score_transpose {

score_reader::patch_engine::flatten::PageInk TransposedPage::to_ink(std::size_t page_index) const {
  score_reader::patch_engine::flatten::PageInk ink;
  ink.tints = tints;
  ink.whiteouts = whiteouts;
  ink.whiteout_polygons = whiteout_polygons;
  ink.lines = lines;
  ink.filled_polygons = filled_polygons;
  ink.curves = curves;
  ink.glyphs.reserve(glyphs.size());
  // The ink glyph has a single size, so the scale is multiplied in here.
  for (const PlacedGlyph& g : glyphs) ink.glyphs.push_back({g.code, g.x, g.y, g.size * g.scale});
  ink.texts.reserve(texts.size());
  for (const PlacedText& t : texts) ink.texts.push_back({t.text, t.x, t.y, t.size});
  ink.page_index = page_index;
  return ink;
}

std::vector<Quad> TransposedPage::curve_strips() const {
  std::vector<Quad> out;
  for (const Outline& o : curves) {
    if (o.size() <= 3) continue;
    const std::size_t c = o.size() / 2;
    // With c points per edge, the point opposite i is 2c - 1 - i, because the second edge runs
    // backwards. Six points give c = 3 and the strips 0, 1, 4, 5 and 1, 2, 3, 4; neighbouring
    // strips share a side, which leaves no gap.
    for (std::size_t i = 0; i + 2 <= c; ++i) out.push_back({o[i], o[i + 1], o[2 * c - i - 2], o[2 * c - i - 1]});
  }
  return out;
}

}  // namespace shared::score_transpose
