#pragma once
// How a chord sounds: MIDI notes in one close position, and those notes as a block chord.
#include <cstdint>
#include <vector>

#include "shared/src/score_audio/score_synth.hpp"
#include "shared/src/chord_symbol/mod.hpp"

namespace shared::chord_symbol::voicing {

// Ascending, without repeats: the chord from MIDI 48 + the root's pitch class, a bass in the
// octave from MIDI 36.
std::vector<std::uint8_t> voicing(const Chord& chord);
// The voicing as a half-note block chord starting at 0.
std::vector<score_audio::ScoreNote> chord_notes(const Chord& chord);

// Score notes of the given MIDI notes, in their order: a half-note block chord starting at 0.
std::vector<score_audio::ScoreNote> block_chord(const std::vector<std::uint8_t>& midis);

}  // namespace shared::chord_symbol::voicing
