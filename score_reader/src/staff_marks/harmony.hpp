#pragma once
// Chord symbols: the grammar of one printed chord ('Cmaj7', 'F#m7b5', 'Bb7sus4/Ab') and the
// reader that finds chord symbols above the staves of a page.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score_reader/src/notation/page_records.hpp"

// Only the page reader below takes a page, its primitives and its marks, by reference: the files
// that parse or name chords do not need them.
namespace score_reader::notation {
struct PageNotation;
}
namespace score_reader::primitives {
struct PagePrimitives;
}
namespace score_reader::page {
struct Mark;
}

namespace score_reader::harmony {

using notation::Chord;
using notation::ChordSymbol;
using notation::Pitch;

// The chord kinds (MusicXML kind values) with their tones, in semitones above the root mod 12.
struct KindTones {
  std::string_view kind;
  std::vector<int> tones;
};
const std::vector<KindTones>& kinds();
// The table's entry of a kind, or null.
const KindTones* kind_tones(std::string_view kind);

struct PitchRead {
  char step = 'C';
  int alter = 0;
  std::string_view rest;
};
// A root or bass at the start of the text: the letter A..G and its summed accidentals.
std::optional<PitchRead> pitch(std::string_view text);
// The degree number 2..13 at the start of the text.
std::optional<std::pair<uint8_t, std::string_view>> number(std::string_view text);

std::optional<Chord> parse_chord(std::string_view text);

// The chord as printed: root, the stored suffix, "/" and the bass.
std::string name(const Chord& chord);

// Whether a chord's root and bass are letters A..G: a stored reading whose steps are anything
// else is refused before its chords reach a written file.
bool steps_valid(const Chord& chord);

// The signs of the music font (indexes into the page's glyphs) that the page's chord names are
// spelled with, as in the sharp of "D7/F#": they are the chords', no note's.
std::vector<std::size_t> chord_name_signs(const primitives::PagePrimitives& prims, std::span<const page::Mark> marks);

// The chord symbols printed above the staves of one page, ordered by their left x.
std::vector<ChordSymbol> page_chords(const primitives::PagePrimitives& prims, std::span<const page::Mark> marks,
                                     const notation::PageNotation& page);

}  // namespace score_reader::harmony
