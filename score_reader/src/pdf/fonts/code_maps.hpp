#pragma once
// The characters a font's codes stand for beyond its ToUnicode map: a Type 0 font's glyph names
// in its CFF program, the private-use and SMuFL glyph names of simple music fonts, Opus and
// Helsinki characters given as Latin-1 where Mac Roman was meant, and symbolic TrueType fonts.
#include <string_view>

#include "score_reader/src/pdf/fonts/font_info.hpp"

namespace score_reader::pdf::fonts {

// Completes `unicode` (Type 0) or `byte_unicode` (simple fonts) once the name and the music
// decision are known.
void fill_code_maps(FontInfo& font, std::string_view subtype);

}  // namespace score_reader::pdf::fonts
