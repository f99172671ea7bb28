#pragma once
// The names fonts are known by when their BaseFont hides the typeface ("TT1A2Bt00", "F31",
// "font00001234", no name at all), found from the glyph names, widths and characters they carry.
#include <string_view>

#include "score_reader/src/pdf/fonts/font_info.hpp"

namespace score_reader::pdf::fonts {

// The renaming rules of a font whose Widths and FirstChar have been read.
void rename_font(FontInfo& font, std::string_view subtype);
// A Type 3 font without a name, once its code maps are read; `hscale` is its horizontal
// FontMatrix scale (a bitmap font's em may change the size scale).
void name_type3(FontInfo& font, float hscale);
// capella fonts that number their glyphs in the second order get " (glyph order B)".
void mark_capella_order(FontInfo& font);

// A TrueType font without Differences or Encoding whose glyph measures are NoteWorthy's is named
// "NWCV15", read as music, and its codes get NoteWorthy's characters.
void recognise_noteworthy_outlines(FontInfo& font, std::string_view subtype);

// A name "TT", hexadecimal digits, "t00" or "o00".
bool tt_name(std::string_view name);

}  // namespace score_reader::pdf::fonts
