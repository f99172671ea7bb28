#pragma once
// The parts of the page dump (score_dump.cpp) in files of their own: the codes whose
// characters came from glyph measures (score_dump_fonts.cpp) and the page scene
// (score_dump_scene.cpp).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "score_reader/src/primitives.hpp"

namespace score_dump {

// The codes of a page's two-byte fonts whose characters came from their glyph measures alone
// (neither ToUnicode nor glyph names gave one): font name, code, character.
using Measured = std::set<std::tuple<std::string, uint32_t, uint32_t>>;
// Those of page `page` (from 0) of the PDF file's bytes; none when the file cannot be read.
Measured measured_codes(const std::vector<uint8_t>& bytes, std::size_t page);

// Prints the page scene built from the primitives, and the shapes of a page that draws its music
// as shapes.
void scene(const score_reader::primitives::PagePrimitives& p);

}  // namespace score_dump
