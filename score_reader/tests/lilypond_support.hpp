#pragma once
// Music engraved by LilyPond for the tests that hold our reading to its layout and its MIDI file:
// a score of one music expression, with no tagline, written to a scratch folder of this process.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lilypond_test {

struct Engraved {
  std::vector<uint8_t> pdf;
  std::vector<uint8_t> midi;  // empty unless asked for
};

// Engraves `music` (a LilyPond music expression) under the file name `name`. The engraving is
// kept in the build tree and made again only when the music changes.
Engraved engrave(const std::string& name, const std::string& music, bool with_midi = false);

// Engraves each {name, music} pair, the ones not kept already in one run of LilyPond.
std::vector<Engraved> engrave_all(const std::vector<std::pair<std::string, std::string>>& named_music,
                                  bool with_midi = false);

}  // namespace lilypond_test
