#pragma once
// TrueType font programs: the table directory, glyph choice for the codes of a simple font
// (glyph-number names, "post" names, then the cmap subtables), and glyph outlines with their
// quadratic contours turned into cubic segments, composites included.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_reader/src/pdf/fonts/outline.hpp"

namespace score_reader::pdf::fonts {

struct CmapSubtable {
  uint16_t platform = 0, encoding = 0;
  Bytes bytes;
};

class TrueType {
 public:
  static std::optional<TrueType> parse(std::vector<uint8_t> data);

  std::optional<Bytes> table(std::string_view tag) const;
  std::vector<CmapSubtable> cmap_subtables() const;
  std::optional<uint16_t> gid_for(uint32_t code, const std::optional<std::string>& name,
                                  std::optional<char32_t> ch) const;
  // Appends the glyph's segments mapped through the transform; false when the glyph cannot be
  // read. The work per glyph is bounded: composites nest at most 8 deep, and one glyph, all
  // its components together, reads at most 20,000 points and 4,096 components.
  bool draw(uint16_t gid, const Matrix6& transform, int depth, std::vector<Seg>& out) const;
  // The whole glyph with the identity transform and the matrix 1/unitsPerEm.
  std::optional<GlyphOutline> outline(uint16_t gid) const;

  uint16_t units_per_em() const { return upem_; }
  uint32_t glyph_count() const { return glyphs_; }

  // The glyph a cmap subtable gives a code (formats 0, 4, 6 and 12), glyph 0 meaning none.
  static std::optional<uint16_t> cmap_lookup(Bytes sub, uint32_t code);

 private:
  struct Budget {
    uint32_t points = 0, components = 0;
  };
  bool draw_in(uint16_t gid, const Matrix6& t, int depth, std::vector<Seg>& out, Budget& budget) const;
  std::optional<uint16_t> post_gid(std::string_view name) const;

  std::vector<uint8_t> data_;
  std::map<std::string, std::pair<uint32_t, uint32_t>> tables_;
  uint16_t upem_ = 0;
  bool long_offsets_ = false;
  uint32_t glyphs_ = 0;
};

// The 258 names of the standard Macintosh glyph order, by index.
std::string_view mac_glyph_name(uint16_t index);

}  // namespace score_reader::pdf::fonts
