#pragma once
// Articulation marks (staccato, staccatissimo, tenuto, accent, marcato, fermata) among the music
// glyphs of a page, each with its staff and the note it sits at. Each family of music fonts
// encodes them its own way: the LilyPond fonts by glyph name, Opus, Helsinki and Maestro by
// character, every other font as SMuFL by code point.
#include <string_view>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/primitives.hpp"

namespace score_reader::articulations {

using notation::Articulation;

// The kinds a glyph spells, and whether they stand only when a note head confirms the dot.
struct GlyphKinds {
  std::vector<std::string_view> kinds;
  bool needs_head = false;
};
GlyphKinds glyph_kinds(const primitives::MusicGlyph& g);

std::vector<Articulation> page_articulations(const primitives::PagePrimitives& prims,
                                             const notation::PageNotation& page);

}  // namespace score_reader::articulations
