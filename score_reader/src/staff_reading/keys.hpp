#pragma once
// Key signatures at the head of a staff line and key changes inside it.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "score_reader/src/staff_reading/pitch.hpp"

namespace score_reader::staff_reading {

// One accidental glyph that may belong to a key signature.
struct Sign {
  std::size_t glyph = 0;
  int32_t letter = 0;  // 0 = C .. 6 = B
  float left = 0, right = 0;
  symbols::Accidental kind = symbols::Accidental::Sharp;
  bool standalone = true;  // free of notes
};

// The head signature: the first sign's kind decides (sharps or flats); the letters count while
// every letter of the order of sharps (F C G D A E B) or flats (B E A D G C F) has a sign. Returns
// the alterations and the glyphs of the signs on those letters (two octaves give two glyphs).
// The other sharps and flats printed in the same close run alter their letters as well.
std::pair<Key, std::vector<std::size_t>> signature(std::span<const Sign> signs);

// Appends to `keys` the key changes among the candidates: runs of signs less than `gap` apart,
// with as many accidentals around them as they hold, leading naturals cancelling altered letters,
// then sharps or flats in their order. Returns the glyphs of the accepted runs.
std::vector<std::size_t> read_changes(std::vector<KeyAt>& keys, std::span<const Sign> candidates,
                                      std::span<const float> accidental_xs, float gap);

}  // namespace score_reader::staff_reading
