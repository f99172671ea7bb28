#pragma once
// Tempo marks above the systems of a page: tempo words (allegro, rit., a tempo) and metronome
// marks (a note symbol, dots, "=", an optional circa and a two- or three-digit number).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/primitives.hpp"

namespace score_reader::tempo {

using notation::Metronome;
using notation::TempoMark;

std::vector<TempoMark> page_tempos(const primitives::PagePrimitives& prims, const std::vector<notation::Staff>& staves);

// The mark with the byte offsets of its note symbol and just after its number.
std::optional<std::tuple<Metronome, std::size_t, std::size_t>> parse_metronome(std::string_view text);

// Whether a whole word of the text, lower-cased and with its ligatures spelled out, is a tempo word.
bool has_tempo_word(std::string_view text);

std::string expand_ligatures(std::string_view text);

// The real bar of the staff that carries a mark at x: the first whose right edge lies right of x,
// else the last; none when the staff has no real bar.
std::optional<std::size_t> bar_under(const notation::PageNotation& page, std::size_t staff, float x);

}  // namespace score_reader::tempo
