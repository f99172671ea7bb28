#pragma once
// The classified drawing of one PDF page: rules, filled shapes, beams, wedges, arcs, text runs and
// music glyphs, as plain lists in the order found. Positions are normalised to the shown page:
// x from the left edge in units of its width, y from the top edge in units of its height.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "score_reader/src/geometry.hpp"

namespace score_reader::primitives {

using Pt = std::pair<float, float>;
using Quad = std::array<Pt, 4>;
using Triangle = std::array<Pt, 3>;

// A 128-bit ink bitmap of 16 rows by 8 columns: bit row * 8 + column, rows 0..7 in `lo`.
struct Ink {
  uint64_t lo = 0;
  uint64_t hi = 0;
  bool bit(int row, int col) const {
    int k = row * 8 + col;
    return k < 64 ? ((lo >> k) & 1) != 0 : ((hi >> (k - 64)) & 1) != 0;
  }
  void set(int row, int col) {
    int k = row * 8 + col;
    if (k < 64)
      lo |= uint64_t(1) << k;
    else
      hi |= uint64_t(1) << (k - 64);
  }
  int count() const { return __builtin_popcountll(lo) + __builtin_popcountll(hi); }
  friend bool operator==(const Ink&, const Ink&) = default;
};

struct HLine {
  float y = 0, x0 = 0, x1 = 0;
  friend bool operator==(const HLine&, const HLine&) = default;
};
struct VLine {
  float x = 0, y0 = 0, y1 = 0;
  friend bool operator==(const VLine&, const VLine&) = default;
};
struct Blob {
  float left = 0, top = 0, right = 0, bottom = 0;
  Ink ink;
  int32_t subpaths = 0;
  bool curved = false;
  friend bool operator==(const Blob&, const Blob&) = default;
};
struct Hook {
  float y = 0, x0 = 0, x1 = 0, tip_x = 0, tip_y = 0;
  friend bool operator==(const Hook&, const Hook&) = default;
};
struct Arc {
  float left = 0, top = 0, right = 0, bottom = 0;
  float left_tip_y = 0, right_tip_y = 0, start_y = 0;
  friend bool operator==(const Arc&, const Arc&) = default;
};
struct MusicGlyph {
  std::string font;
  std::optional<std::string> name;
  uint32_t unicode = 0xFFFFFFFFu;  // all bits set: stands for no character
  uint32_t code = 0;
  float advance = 0;   // glyph space, thousandths of the text size
  float x = 0, y = 0;  // origin on the baseline
  float size = 0;      // text size / page height
  float width = 0;     // advance on the page / page width
  uint32_t string_index = 0;
  friend bool operator==(const MusicGlyph&, const MusicGlyph&) = default;
};
struct TextRun {
  std::string text;
  float left = 0, top = 0, right = 0, bottom = 0;
  float size = 0;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// The user's system edits: split system `system` after bar `after`, or merge it with the next.
struct SplitSystem {
  uint64_t system = 0;
  uint64_t after = 0;
  friend bool operator==(const SplitSystem&, const SplitSystem&) = default;
};
struct MergeSystem {
  uint64_t system = 0;
  friend bool operator==(const MergeSystem&, const MergeSystem&) = default;
};
using SystemEdit = std::variant<SplitSystem, MergeSystem>;

struct PagePrimitives {
  std::vector<HLine> hlines;
  std::vector<VLine> vlines;
  std::vector<std::pair<VLine, float>> vline_widths;
  std::vector<std::pair<float, float>> hline_sizes;
  std::vector<std::pair<float, float>> vline_sizes;
  std::vector<Rect> round_shapes;
  std::vector<Rect> tall_curves;
  std::vector<Arc> arcs;
  std::vector<std::vector<std::tuple<float, float, float>>> arc_bands;
  std::vector<Rect> enclosures;
  std::vector<TextRun> texts;
  std::vector<std::pair<std::string, Rect>> string_boxes;
  std::vector<bool> text_italic;
  std::vector<bool> text_unmapped;
  std::vector<std::vector<std::pair<float, float>>> word_spans;
  std::vector<Quad> beams;
  std::vector<Quad> painted_out;
  std::vector<MusicGlyph> glyphs;
  std::vector<std::optional<Blob>> glyph_blobs;
  std::vector<std::optional<uint64_t>> glyph_prints;
  std::vector<SystemEdit> system_edits;
  std::vector<std::pair<std::string, Blob>> outlined_glyphs;
  std::vector<uint64_t> outline_prints;
  std::string producer;
  std::vector<Blob> blobs;
  std::vector<Hook> hooks;
  std::vector<Triangle> filled_wedges;
  std::vector<Quad> wedges;
  std::pair<float, float> page_size{0.0f, 0.0f};
  uint32_t image_count = 0;
  bool read_unknown_shapes = false;
  bool blind = false;
  // Defined in primitives.cpp: a page's drawing holds some thirty lists, and a file that copies,
  // moves or destroys one would otherwise compile that code for each of them.
  PagePrimitives();
  PagePrimitives(const PagePrimitives&);
  PagePrimitives(PagePrimitives&&) noexcept;
  PagePrimitives& operator=(const PagePrimitives&);
  PagePrimitives& operator=(PagePrimitives&&) noexcept;
  ~PagePrimitives();
};

}  // namespace score_reader::primitives
