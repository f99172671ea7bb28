/*
 * Finds the SMuFL code point of a glyph from three sources in order of preference, with the
 * parsing of "uni" names as the last resort.
 */
#include "score_reader/src/staff_marks/common.hpp"

#include "score_reader/src/symbols/classify.hpp"

namespace score_reader::marks_common {

std::optional<char32_t> uni_name(const std::string& name) {
  if (name.size() < 3 || name.compare(0, 3, "uni") != 0) return std::nullopt;
  std::size_t i = 3;
  if (i < name.size() && name[i] == '+') ++i;
  if (i >= name.size()) return std::nullopt;
  uint64_t v = 0;
  for (; i < name.size(); ++i) {
    char c = name[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    v = v * 16 + uint64_t(d);
    // Testing after each digit keeps v small enough that the next multiplication cannot overflow
    // 64 bits, however long the name is.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  // Surrogates and values past the Unicode range are not characters.
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(v);
}

std::optional<char32_t> smufl_code(const primitives::MusicGlyph& g) {
  bool pua = g.unicode >= 0xE000 && g.unicode <= 0xF8FF;
  if (!g.name) {
    if (pua) return static_cast<char32_t>(g.unicode);
    return std::nullopt;
  }
  // The renaming table goes first, so it overrides a private use character the glyph also carries.
  if (auto r = symbols::smufl_renamed(g.font, g.name, g.unicode)) return r;
  if (pua) return static_cast<char32_t>(g.unicode);
  return uni_name(*g.name);
}

}  // namespace score_reader::marks_common
