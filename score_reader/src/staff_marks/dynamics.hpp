#pragma once
// Dynamic marks (p, mf, sfz ...) of a page, from music-font glyphs and from text, each placed on
// a staff and, where one is near, a note.
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/primitives.hpp"

namespace score_reader::dynamics {

using notation::Dynamic;

// Whether a word is one of the dynamic words.
bool dynamic_word(std::string_view word);

// The letters a music glyph contributes to a dynamic word; empty for other glyphs.
std::string_view glyph_letters(const primitives::MusicGlyph& g);

std::vector<Dynamic> page_dynamics(const primitives::PagePrimitives& prims, const notation::PageNotation& page);

// The note of staff `staff` whose head is nearest x within 2 staff spaces across (r the aspect).
std::optional<std::pair<std::size_t, std::size_t>> note_near(const notation::PageNotation& page, std::size_t staff,
                                                             float x, float r);

}  // namespace score_reader::dynamics
