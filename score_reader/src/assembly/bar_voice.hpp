#pragma once
// The pieces of the voices of a bar, cut from its notes and their ties (bar.cpp), the marks their
// first pieces carry (bar_marks.cpp), and the voices written from them (bar_voice.cpp).
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "score_reader/src/assembly/bar.hpp"

namespace score_reader::assembly::voice_writing {

// One written piece of a note: its onset, its length and the value that writes it.
struct Piece {
  musicxml::Sounding sounding;
  Value value;
  Frac onset;
  Frac length;
  uint8_t voice = 0;
};

// Gives the first piece `s` of note i of the bar its ornament, grace notes and the marks placed on
// the note (bar_marks.cpp).
void mark(musicxml::Sounding& s, const notation::MeasureMusic& music, const BarMarks& marks, std::size_t i,
          const notation::Key& key);

// The voices written from the pieces (moved from), lowest voice number first, each filling a bar
// of length `bar`; or why one cannot be.
std::variant<std::vector<musicxml::Voice>, Why> voices_of(std::vector<Piece>&& pieces, Frac bar);

}  // namespace score_reader::assembly::voice_writing
