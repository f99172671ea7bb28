/*
 * Gathers the measurements of one printed page into a PagePrint. page_print() builds a scene from
 * the page's primitives, takes staff glyphs and digits from its marks, and fills the remaining
 * fields from the primitives and the patch_engine readers. page_print_of() wraps it for a loaded
 * score and then tightens the digit boxes with a second reading of the same page. Glyph indices
 * tie the steps together: a digit remembers its place in the glyph list, and the blobs are looked
 * up by that number.
 */
#include "shared/src/score_transpose/print.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/page_scene.hpp"

namespace shared::score_transpose {

namespace sym = score_reader::symbols;
namespace prim = score_reader::primitives;

std::optional<float> LineWeights::of(std::vector<float> thicknesses, float height) {
  // The negated test also removes NaN, which a plain v <= 0 would let through and which would
  // break the ordering that the sort needs.
  std::erase_if(thicknesses, [](float v) { return !(v > 0); });
  if (thicknesses.empty()) return std::nullopt;
  std::sort(thicknesses.begin(), thicknesses.end());
  // Four sorted values 1, 2, 3, 4 give index 2, so the 3 is taken. The floor of 1 on the height
  // keeps a zero page height from dividing by zero.
  return thicknesses[thicknesses.size() / 2] / std::max(height, 1.0f);
}

LineWeights LineWeights::measured(const std::vector<std::pair<float, float>>& horizontal,
                                  const std::vector<std::pair<float, float>>& vertical, float page_height) {
  std::vector<float> staff, ledger, stem;
  for (const auto& [length, thickness] : horizontal) {
    // Horizontal strokes from 0.03 to 0.3 of the width count for neither weight, since their
    // length does not tell a staff line from a ledger line.
    if (length > 0.3f) staff.push_back(thickness);
    if (length < 0.03f) ledger.push_back(thickness);
  }
  for (const auto& [length, thickness] : vertical)
    if (length >= 0.01f && length < 0.06f) stem.push_back(thickness);
  const float h = std::max(page_height, 1.0f);
  return {of(std::move(staff), h), of(std::move(ledger), h), of(std::move(stem), h)};
}

std::vector<Rect> rings_of(const prim::PagePrimitives& prims) {
  std::vector<std::pair<float, float>> centres;
  // A ring number may be printed as a music glyph or as text, so centres are collected from both.
  // For a glyph the centre is estimated at 0.3 of its size above its y; a text run must be exactly
  // one character, so "12" gives no centre.
  for (const prim::MusicGlyph& g : prims.glyphs)
    if (g.unicode >= '1' && g.unicode <= '6') centres.emplace_back(g.x + 0.5f * g.width, g.y - 0.3f * g.size);
  for (const prim::TextRun& t : prims.texts)
    if (t.text.size() == 1 && t.text[0] >= '1' && t.text[0] <= '6')
      centres.emplace_back((t.left + t.right) / 2, (t.top + t.bottom) / 2);
  std::vector<Rect> out;
  for (const score_reader::Rect& r : prims.enclosures) {
    const bool holds = std::any_of(centres.begin(), centres.end(), [&](const auto& c) {
      return r.left < c.first && c.first < r.right && r.top < c.second && c.second < r.bottom;
    });
    if (holds) out.push_back({r.left, r.top, r.right, r.bottom});
  }
  return out;
}

PagePrint page_print(const prim::PagePrimitives& prims) {
  namespace pe = score_reader::patch_engine;
  const score_reader::page::PageScene scene = score_reader::page::PageScene::build(prims);
  PagePrint out;
  for (const score_reader::page::Mark& m : scene.marks) {
    // The index check guards the lookup below. A digit that passes is recorded twice, among the
    // staff glyphs and again in the digits.
    if (!m.staff || m.glyph >= prims.glyphs.size() || m.symbol.is(sym::SymbolKind::Unknown)) continue;
    const prim::MusicGlyph& g = prims.glyphs[m.glyph];
    out.staff_glyphs.push_back({*m.staff, g.x, g.x + g.width, g.y, m.symbol, g.size});
    if (!m.symbol.is(sym::SymbolKind::Digit)) continue;
    // Estimated box for a digit without a blob: with y = 0.5 and size 0.01 it reaches from 0.4928
    // down to 0.5. A blob, where there is one, replaces it whole.
    Rect box{g.x, g.y - 0.72f * g.size, g.x + g.width, g.y};
    if (m.glyph < prims.glyph_blobs.size() && prims.glyph_blobs[m.glyph]) {
      const prim::Blob& b = *prims.glyph_blobs[m.glyph];
      box = {b.left, b.top, b.right, b.bottom};
    }
    out.digits.push_back({m.symbol.digit_value(), m.glyph, box});
  }
  // strong_order ranks every float, NaN included, so the comparison stays valid for the sort.
  // Glyphs with the same left keep the order of the scene's marks. The digits are not sorted and
  // stay in mark order.
  std::stable_sort(out.staff_glyphs.begin(), out.staff_glyphs.end(), [](const StaffGlyph& a, const StaffGlyph& b) {
    return std::strong_order(a.left, b.left) < 0;
  });
  const auto [width, height] = prims.page_size;
  out.weights = LineWeights::measured(prims.hline_sizes, prims.vline_sizes, height);
  out.rings = rings_of(prims);
  out.aspect = height > 0 ? width / height : 1.0f;
  out.lines = pe::page_lines(prims);
  out.accidentals = pe::page_accidentals(prims);
  out.note_parts = pe::note_parts::page_note_parts(prims);
  out.hollow_heads = pe::page_hollow_heads(prims);
  out.text_runs = prims.texts;
  out.arcs.reserve(prims.arcs.size());
  for (std::size_t i = 0; i < prims.arcs.size(); ++i) {
    PrintedArc a{prims.arcs[i], {}};
    // Bands belong to arcs by index, so they are used only when there are at least as many bands
    // as arcs; otherwise every arc is kept with no samples.
    if (prims.arc_bands.size() >= prims.arcs.size())
      for (const auto& [x, top, bottom] : prims.arc_bands[i]) a.samples.push_back({x, top, bottom});
    out.arcs.push_back(std::move(a));
  }
  return out;
}

PagePrint page_print_of(const score_reader::pdf::ScorePdf& score, std::size_t index) {
  const prim::PagePrimitives prims = score.page(index);
  PagePrint out = page_print(prims);
  // The second reading serves only the digit boxes, so a page without digits skips it.
  if (out.digits.empty()) return out;
  const prim::PagePrimitives blind = score.page_shaped(index, true);
  // Digits are looked up in the blind reading by their index from the first one. With a different
  // number of glyphs those indices could point at other glyphs, so the first boxes stand. A digit
  // whose blind blob is absent also keeps its first box.
  if (blind.glyphs.size() != prims.glyphs.size()) return out;
  for (PrintedDigit& d : out.digits)
    if (d.glyph < blind.glyph_blobs.size() && blind.glyph_blobs[d.glyph]) {
      const prim::Blob& b = *blind.glyph_blobs[d.glyph];
      d.box = {b.left, b.top, b.right, b.bottom};
    }
  return out;
}

}  // namespace shared::score_transpose
