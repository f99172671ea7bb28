#pragma once
// The glyph tables of the two families whose identities follow a published scheme: SMuFL fonts,
// by private-use code point or SMuFL glyph name, and LilyPond's Feta/Emmentaler, by glyph name.
#include <cstdint>
#include <string_view>

#include "score_reader/src/symbols/symbol.hpp"

namespace score_reader::symbols {

// The SMuFL code-point table; Unknown outside it.
Symbol smufl(uint32_t code_point);
// Code points private to Bravura, Petaluma and Leland (by the lower-cased font name).
Symbol smufl_private(std::string_view font, uint32_t code_point);
// A SMuFL glyph name ("noteheadBlack", "gClef.ss01", "fClefLegacy", "articStaccatoAbove").
Symbol smufl_name(std::string_view name);
// A LilyPond glyph name ("noteheads.s2", "rests.3", "fattened.seven.alt").
Symbol feta(std::string_view name);

}  // namespace score_reader::symbols
