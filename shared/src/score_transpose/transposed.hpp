#pragma once
// The redrawn ink of one printed page in a new key: what is painted white over the printed page
// and what is drawn on top of it, so that the page reads in the new key. The steps that build it
// only ever append to its lists; once built it is shared read-only by the canvas and the export.
//
// Positions are page fractions (x of the width, y of the height, y downwards); lengths that are
// not tied to an axis (staff space, glyph size, line width) are fractions of the page height.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/patch_engine/flatten.hpp"

namespace shared::score_transpose {

using Rect = score_reader::patch_engine::flatten::Rect;
using Quad = score_reader::patch_engine::flatten::Quad;  // four corners (x, y)
using Line = score_reader::patch_engine::flatten::InkLine;
using Outline = std::vector<std::pair<float, float>>;

// A music-font glyph: its origin at the glyph's left edge on the note's y; one staff space of
// the font measures `size` × `scale` on the page.
struct PlacedGlyph {
  uint32_t code = 0;
  float x = 0, y = 0;
  float size = 0;
  float scale = 1;
  bool operator==(const PlacedGlyph&) const = default;
};

struct PlacedText {
  std::string text;
  float x = 0, y = 0, size = 0;
  bool operator==(const PlacedText&) const = default;
};

enum StemDirection : uint8_t { kStemDown = 0, kStemUp = 1, kNoStem = 2 };

// One redrawn note: where its head was drawn before the move, its printed x, its new y, the x of
// its stem (or half the head width without one) and the stem's direction.
struct DrawnNote {
  float x = 0, y = 0;
  float printed_x = 0, new_y = 0;
  float stem = 0;
  uint8_t direction = kNoStem;
  bool operator==(const DrawnNote&) const = default;
};

struct TransposedPage {
  std::vector<Rect> whiteouts;
  std::vector<Line> lines;
  std::vector<PlacedGlyph> glyphs;
  std::vector<PlacedText> texts;
  std::vector<Quad> whiteout_polygons;
  std::vector<Quad> filled_polygons;
  std::vector<Outline> curves;  // closed: one edge, then the other edge in reverse order
  std::vector<DrawnNote> drawn_notes;
  std::vector<Rect> tints;  // bars left as printed
  std::vector<std::size_t> moved_bars;
  std::vector<std::array<float, 4>> moved_heads;  // printed x, printed y, printed x, new y

  // The whole-page ink of the export; the notes' records stay out of it.
  score_reader::patch_engine::flatten::PageInk to_ink(std::size_t page_index) const;
  // The curves cut into four-cornered strips, for a painter without polygon filling.
  std::vector<Quad> curve_strips() const;
  bool operator==(const TransposedPage&) const = default;
};

}  // namespace shared::score_transpose
