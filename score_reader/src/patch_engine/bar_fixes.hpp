#pragma once
// The pitch a printed place of a bar stands for, and the user's fixes of a bar applied to the
// notes a page plays.
//
// Steps number the diatonic positions from C0 = 0 (7 per octave, C D E F G A B), so middle C is
// 28; a staff's space is a quarter of its height and one step is half a space, y growing
// downwards. Positions are page fractions as the reading holds them; two positions are the same
// point when both coordinates differ by less than 1e-4.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "score_reader/src/hidden/hidden.hpp"
#include "score_reader/src/musicxml/quality.hpp"
#include "score_reader/src/notation/page.hpp"

namespace score_reader::patch_engine {

// How the staff positions of one bar map to pitches: the step of the staff's top line, the
// octave shift between written and sounding pitch, and the key's alteration of each letter.
struct PitchFrame {
  int32_t top = 0;
  int32_t shift = 0;
  notation::Key key{};
  friend bool operator==(const PitchFrame&, const PitchFrame&) = default;

  // The MIDI number of a step without any alteration.
  int32_t plain(int32_t step) const;
};

// The frame of a page's measure: calibrated from the nearest read note of its staff (under the
// same clef), else from the nearest clef; none without either, or for a measure out of range.
std::optional<PitchFrame> pitch_frame(const notation::PageNotation& page, std::size_t measure);

// The alteration a MIDI pitch has when written on a step, from -5 to 6.
int32_t current_alter(int32_t step, int32_t midi);

// The alteration in force on a step at x in the bar: that of the bar's last read note on the same
// line or space at or before x, else the key's.
int32_t alter_in_bar(const notation::Measure& measure, const PitchFrame& frame, int32_t step, float x);

// The pitch of a head printed at (x, y) in a page's measure; none without a frame or outside
// MIDI's range.
std::optional<uint8_t> printed_midi(const notation::PageNotation& page, std::size_t measure, float x, float y);

// A semitone change of the head at (x, y) that carries to the later heads of the same line or
// space up to the right edge of the bar holding it, on the nearest staff within six of its spaces.
// Without such a staff or bar the change holds for that head alone.
musicxml::PitchEdit carried_edit(const notation::PageNotation& page, std::size_t page_index, int8_t semitones, float x,
                                 float y);

// The page's added notes, removals, lengths and pitch changes applied to the notes it plays.
void apply_fixes(std::size_t page_index, const notation::PageNotation& page, hidden::HiddenMusic& music,
                 const std::vector<musicxml::PitchEdit>& edits, const std::vector<musicxml::AddedNote>& added);

}  // namespace score_reader::patch_engine
