#pragma once
// The played notes of a reading, with the user's fixes in them, as the notes the synthesiser
// plays: the sounding octave of a treble staff set, ornaments written out as their short notes.
// Every player of a reading voices through here: the bar fixer, the audition, score playback.
#include <vector>

#include "score_reader/src/hidden/hidden.hpp"
#include "shared/src/score_audio/score_synth.hpp"

namespace shared::hidden_bars {

using shared::score_audio::ScoreNote;

// Sorted by onset (exact fractions), ties by MIDI number. Without `keep_treble_octave` a note in
// a bar under a plain G clef (and its ornament's auxiliary notes) sounds an octave lower, as on
// the guitar.
std::vector<ScoreNote> voiced(const std::vector<score_reader::hidden::HiddenNote>& played, bool keep_treble_octave);
// The same, letting the played notes go as soon as they are voiced.
std::vector<ScoreNote> voiced(std::vector<score_reader::hidden::HiddenNote>&& played, bool keep_treble_octave);

// The short notes an ornament on `note` stands for; together they fill the note's onset and length.
std::vector<ScoreNote> realize(const ScoreNote& note, score_reader::symbols::Ornament kind, bool delayed,
                               std::uint8_t upper, std::uint8_t lower);

}  // namespace shared::hidden_bars
