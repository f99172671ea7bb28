#pragma once
// CFF font programs (bare, or the "CFF " table of an OpenType font) and their Type 2
// charstrings: glyph choice by code, name or CID, and outlines. Every count and offset is
// checked against the bytes present; a charstring run is bounded in tokens, stack and depth.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score_reader/src/pdf/fonts/outline.hpp"

namespace score_reader::pdf::fonts {

using Range = std::pair<uint32_t, uint32_t>;  // [start, end) in the font's bytes

// A CFF program's font name and its glyph names by glyph id (none where the charset gives none).
struct CffNames {
  std::string font;
  std::vector<std::optional<std::string>> glyphs;
};

class Cff {
 public:
  // The names alone, read without the charstrings: bare CFF or the "CFF " table of OpenType.
  static std::optional<CffNames> names(const std::vector<uint8_t>& bytes);
  static std::optional<Cff> parse(const std::vector<uint8_t>& bytes);

  std::optional<uint16_t> gid_for(uint32_t code, const std::optional<std::string_view>& name) const;
  std::optional<uint16_t> gid_for_cid(uint32_t cid) const;
  std::optional<std::vector<Seg>> outline(uint16_t gid) const;
  // The outline with the font matrix.
  std::optional<GlyphOutline> glyph(uint16_t gid) const;

  const Matrix6& matrix() const { return matrix_; }
  bool cid_keyed() const { return cid_keyed_; }
  size_t glyph_count() const { return charstrings_.size(); }
  // The name of a string id: a standard string or one of the String INDEX.
  std::optional<std::string_view> sid_name(uint16_t sid) const;
  uint16_t charset(uint16_t gid) const { return gid < charset_.size() ? charset_[gid] : 0; }

 private:
  friend struct CffRun;
  std::vector<uint8_t> data_;
  std::vector<Range> charstrings_, gsubrs_, strings_;
  std::vector<std::vector<Range>> lsubrs_;
  std::vector<uint8_t> fd_select_;
  std::vector<uint16_t> charset_;
  std::map<uint8_t, uint16_t> encoding_;
  Matrix6 matrix_ = kThousandth;
  bool cid_keyed_ = false;
};

}  // namespace score_reader::pdf::fonts
