#pragma once
// Music engraved by LilyPond for the tests that hold our reading to its layout and its MIDI file:
// a score of one music expression, with no tagline, written to a scratch folder of this process.
#include <cstdint>
#include <string>
#include <vector>

namespace lilypond_test {

struct Engraved {
  std::vector<uint8_t> pdf;
  std::vector<uint8_t> midi;  // empty unless asked for
};

// Engraves `music` (a LilyPond music expression) under the file name `name`.
Engraved engrave(const std::string& name, const std::string& music, bool with_midi = false);

}  // namespace lilypond_test
