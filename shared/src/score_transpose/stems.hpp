#pragma once
// The heads of a bar that move to new staff steps, and their stems redrawn to end at the new
// heads: a plain stem keeps its length from the head at its far end and its flag; a stem that
// ends at a beam keeps its tip, moved with the beam.
#include <cstdint>
#include <span>
#include <vector>

#include "score_reader/src/patch_engine/note_parts.hpp"
#include "shared/src/score_transpose/transposed.hpp"

namespace shared::score_transpose {

// One head of a moving bar.
struct Moving {
  bool drawable = true;          // false where the user's replacement supplies glyph and strokes
  float drawn_x = 0, drawn_y = 0;  // where the head is drawn before the move
  float printed_x = 0, printed_y = 0;
  int32_t step = 0;   // staff step of the written pitch, C0 = 0
  int32_t alter = 0;  // the alteration spelling the pitch on that step
  uint8_t from_notes = 0;  // 1 for the bar's notes and grace notes
  uint8_t small = 0;       // 1 for grace notes
  uint8_t dotted = 2;      // 0 undotted, 1 dotted, 2 not known
  bool operator==(const Moving&) const = default;
};

// A head on a stem: where it is drawn and how far it moves (its new y is y + dy).
struct HeadMove {
  float x = 0, y = 0, dy = 0;
  bool operator==(const HeadMove&) const = default;
};

using StemRecord = score_reader::patch_engine::note_parts::StemOf;

// The moves that sit on the stem: |x − stem x| ≤ tolerance and low ≤ y ≤ high, (x, y) the drawn
// place of a drawable move and the printed one otherwise; in the order of the moves.
std::vector<HeadMove> heads_on(std::span<const Moving> moves, std::span<const int32_t> new_steps,
                               const StemRecord& stem, float tolerance, float low, float high, float half_space);

// The flag glyph of a stem with `flags` flags (0 and 1 an eighth, 4 and more a sixty-fourth).
uint32_t flag_code(unsigned flags, bool up);

// Draws the stem to its new heads (`heads` not empty): a beamed stem to its printed tip plus
// `shift`, a plain one to its tip moved with its farthest head, the old tip whited out and its
// flag drawn again. `width` is the line width before `scale`.
void draw_stem(TransposedPage& page, const StemRecord& stem, std::span<const HeadMove> heads, float space,
               float aspect, float scale, float shift, float width);

}  // namespace shared::score_transpose
