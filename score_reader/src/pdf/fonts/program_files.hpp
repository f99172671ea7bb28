#pragma once
// The embedded font programs that font facts are read from (not those glyphs are drawn from):
// a Type 0 font's first descendant's TrueType or CFF program, and a simple font's TrueType one.
#include <cstdint>
#include <optional>
#include <vector>

#include "score_reader/src/pdf/qpdf_util.hpp"

namespace score_reader::pdf::fonts {

// FontFile2, else FontFile3, of the first descendant; none when its CIDToGIDMap is not Identity.
std::optional<std::vector<uint8_t>> descendant_file(Handle type0_font);
// The FontFile2 of a simple font.
std::optional<std::vector<uint8_t>> truetype_file(Handle font);

}  // namespace score_reader::pdf::fonts
