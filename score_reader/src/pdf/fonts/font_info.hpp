#pragma once
// The facts read from one font resource: name, widths, code maps and scales.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_reader/src/pdf/fonts/encoding.hpp"
#include "score_reader/src/pdf/qpdf_util.hpp"

namespace score_reader::pdf::fonts {

struct FontInfo {
  std::string name;
  std::vector<float> widths;
  int64_t first_char = 0;
  std::optional<Encoding> encoding;
  Handle font_dict;
  std::map<uint32_t, float> cid_widths;
  float default_width = 1000;
  std::map<uint32_t, char32_t> unicode;
  std::map<uint8_t, char32_t> byte_unicode;
  std::map<uint8_t, uint32_t> glyph_codes;
  std::map<uint8_t, std::string> differences;
  float width_scale = 0.001f;
  float size_scale = 1;
  float y_sign = 1;
  float glyph_scale = 1;
  bool music = false;
  bool two_byte = false;
  bool identity_unmapped = false;
  bool by_prints = false;
};

// Most codes one W sub-array or range gives widths to.
inline constexpr std::size_t kMaxWidthRun = 70000;

// Reads one font dictionary; never fails (damaged entries keep their defaults).
FontInfo font_info(Handle font_dict);

// Whether a font is read as a music font: every Type 3 font, and fonts whose name carries a
// music font's word, unless it also says "text" or "lyrics".
bool music_font(std::string_view subtype, std::string_view name);

// The name without subset tags: up to the first '+' dropped, then any "ABCDEF+" prefixes.
std::string without_subset_tags(std::string_view name);

}  // namespace score_reader::pdf::fonts
