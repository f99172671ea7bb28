#pragma once
// The characters a font's codes stand for beyond its ToUnicode map: a Type 0 font's glyph names
// in its CFF program, the glyph measures of TrueType programs of known fonts, the private-use and
// SMuFL glyph names of simple music fonts, Opus and Helsinki characters given as Latin-1 where Mac
// Roman was meant, and symbolic TrueType fonts.
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "score_reader/src/pdf/fonts/font_info.hpp"
#include "score_reader/src/symbols/classify.hpp"

namespace score_reader::pdf::fonts {

// Completes `unicode` (Type 0) or `byte_unicode` (simple fonts) once the name and the music
// decision are known.
void fill_code_maps(FontInfo& font, std::string_view subtype);

// The character of a glyph of a named font from its measures (contour count, box, advance).
using OutlineIdentify = std::function<std::optional<char32_t>(std::string_view font, const symbols::OutlineSummary&)>;

// A Type 0 music font whose characters say nothing (every code maps to U+FFFD or to its own
// value, or there are none) and whose descendant carries a TrueType program: each glyph id whose
// measure `identify` knows under the font's name takes that character. Run by `fill_code_maps`
// with the program's own tables.
void type0_outline_unicode(FontInfo& font, const OutlineIdentify& identify);

// A simple TrueType font whose ToUnicode covers none of its codes: each byte code whose glyph
// measure equals one of `exact`'s rows for the font's name takes that row's character (the first
// such row). Run by `font_info` with the program's own rows before the other rules.
void truetype_outline_unicode(FontInfo& font, std::string_view subtype, const std::vector<symbols::OutlineRow>& exact);

}  // namespace score_reader::pdf::fonts
