#pragma once
// What is printed on one page of an engraved score, measured once so that the redrawn ink of a
// transposed page can match it: its lines, accidentals, note parts, hollow heads, the music
// glyphs on its staves, its text, curves, digits and string-number rings, and how heavy its
// engraver's lines are. Built once per page and read-only after.
//
// Positions are page fractions (x of the width, y of the height, y downwards).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "score_reader/src/patch_engine/hit_test.hpp"
#include "score_reader/src/patch_engine/note_parts.hpp"
#include "score_reader/src/primitives.hpp"
#include "score_reader/src/symbols/symbol.hpp"
#include "shared/src/score_transpose/transposed.hpp"

namespace score_reader::pdf {
class ScorePdf;
}

namespace shared::score_transpose {

// The engraver's line thicknesses, as fractions of the page height; none where nothing was
// measured.
struct LineWeights {
  std::optional<float> staff_line;  // horizontal strokes longer than 0.3 of the page width
  std::optional<float> ledger;      // horizontal strokes shorter than 0.03 of the page width
  std::optional<float> stem;        // vertical strokes from 0.01 to under 0.06 of the page height
  bool operator==(const LineWeights&) const = default;

  // The median thickness (the upper middle of an even count) of the values above 0, in points,
  // over the page height `height` in points; none without such a value.
  static std::optional<float> of(std::vector<float> thicknesses, float height);
  // The three weights from the page's stroke measures: (length, thickness in points) pairs,
  // lengths in page widths for horizontal strokes and page heights for vertical ones.
  static LineWeights measured(const std::vector<std::pair<float, float>>& horizontal,
                              const std::vector<std::pair<float, float>>& vertical, float page_height);
};

// A music glyph placed on a staff.
struct StaffGlyph {
  std::size_t staff = 0;
  float left = 0, right = 0, y = 0;
  score_reader::symbols::Symbol symbol;
  float size = 0;
  bool operator==(const StaffGlyph&) const = default;
};

// A digit glyph placed on a staff: its value, its index in the page's glyphs and its box.
struct PrintedDigit {
  uint8_t value = 0;
  std::size_t glyph = 0;
  Rect box;
  bool operator==(const PrintedDigit&) const = default;
};

// A drawn curve and its samples: (x, top y, bottom y) in order of x.
struct PrintedArc {
  score_reader::primitives::Arc arc;
  std::vector<std::array<float, 3>> samples;
  bool operator==(const PrintedArc&) const = default;
};

struct PagePrint {
  std::vector<std::array<float, 4>> lines;  // x0, y0, x1, y1
  std::vector<score_reader::patch_engine::AccidentalMark> accidentals;
  score_reader::patch_engine::note_parts::NoteParts note_parts;
  std::vector<std::pair<float, float>> hollow_heads;
  std::vector<StaffGlyph> staff_glyphs;  // by left x
  std::vector<score_reader::primitives::TextRun> text_runs;
  std::vector<PrintedArc> arcs;
  std::vector<PrintedDigit> digits;
  std::vector<Rect> rings;
  LineWeights weights;
  float aspect = 1;  // page width over page height
};

// The print of a page from its primitives.
PagePrint page_print(const score_reader::primitives::PagePrimitives& prims);
// The print of page `index` of a loaded score; digit boxes come from the glyphs' drawn outlines
// when the page has digits and a blind reading of it finds the same glyphs.
PagePrint page_print_of(const score_reader::pdf::ScorePdf& score, std::size_t index);
// The ring boxes that hold a string number, 1 to 6, strictly inside them.
std::vector<Rect> rings_of(const score_reader::primitives::PagePrimitives& prims);

}  // namespace shared::score_transpose
