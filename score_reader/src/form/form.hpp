#pragma once
// The form signs of a printed page: repeat barlines (from bar lines with repeat dots beside them
// and from repeat glyphs), the volta brackets the scene found, and the jump words and signs
// (segno, coda, To Coda, Fine, D.C., D.S.). Also what stands at one measure of a finished
// reading, for the writers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/scene/layout.hpp"
#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::form {

using notation::Jump;
using notation::JumpMark;
using notation::PageForm;

// The page's form signs, given its scene and its joined bar and system lines (in points).
PageForm read_form(const page::PageScene& scene, const std::vector<layout::Plumb>& plumbs);

// Whether a filled shape is the two dots of a repeat sign drawn as one shape (as abcm2ps draws
// them): two round parts, a dot wide, a space and a dot high, inside staff `staff`.
bool repeat_dots(const page::PageScene& scene, const primitives::Blob& blob, std::size_t staff);

// The jump a phrase of words names ("D.C. al Fine", "To Coda", "Fine", ...); none for other words.
std::optional<Jump> jump_word(std::string_view phrase);

// The jump a music glyph stands for (by its name, its character, or a TablEdit font's code).
std::optional<Jump> jump_glyph(const primitives::MusicGlyph& glyph);

// Removes the Coda and Fine marks that are sung: a syllable of the same word, under a note, in a
// lyric line of at least three syllables, overlapping the mark.
void drop_sung_words(std::vector<JumpMark>& jumps, const std::vector<notation::Syllable>& syllables);

// The volta and repeat barlines that stand at one measure of a page reading.
struct BarVolta {
  std::string label;  // the bracket's passes, "1, 2"
  bool begins = false;
  bool ends = false;
  bool closed = false;
  friend bool operator==(const BarVolta&, const BarVolta&) = default;
};
struct BarForm {
  std::optional<BarVolta> volta;
  bool repeat_start = false;
  bool repeat_end = false;
  friend bool operator==(const BarForm&, const BarForm&) = default;
};
BarForm bar_form(const notation::PageNotation& page, std::size_t measure);

}  // namespace score_reader::form
