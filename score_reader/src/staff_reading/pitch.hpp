#pragma once
// Staff steps, the key in force, accidentals and the MIDI pitch of a head.
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "score_reader/src/notation/written.hpp"
#include "score_reader/src/staff_reading/model.hpp"

namespace score_reader::staff_reading {

using Key = notation::Key;

// Semitones of an accidental.
int32_t alteration(symbols::Accidental a);

// Degree 0..6 (C..B) of a staff step, counted from C of MIDI octave 0.
int32_t degree_of(int32_t step);

// MIDI pitch of a step with an alteration and an ottava shift in octaves; nothing when the result
// falls outside 0..255 (it must not wrap in a byte).
std::optional<uint8_t> midi_pitch(int32_t step, int32_t alter, int32_t octaves);

// The sounding step of a head at y under a clef: steps counted up from the bottom line in half
// spaces, an octave clef moving the step by seven.
int32_t head_step(float y, const Frame& f, symbols::Clef c);

// A clef of the staff, from its x on.
struct ClefAt {
  float x = 0;
  std::optional<symbols::Clef> clef;
};
// The clef in force at x: the last clef whose x is less than x.
std::optional<symbols::Clef> clef_before(std::span<const ClefAt> clefs, float x);

struct KeyAt {
  float x = std::numeric_limits<float>::lowest();
  Key alter{};
};
// The key in force at x: the last entry whose x is at most x.
Key key_at(std::span<const KeyAt> keys, float x);

// What the accidentals of a staff became.
struct Accidentals {
  std::map<std::size_t, int32_t> heads;  // head glyph -> alteration of its own accidental
  std::map<std::size_t, int32_t> signs;  // head glyph -> alteration printed over or under it
  std::vector<KeyAt> keys;               // key list, the signature at the lowest float first
  std::vector<std::size_t> used;         // accidental glyphs taken
  std::vector<Fault> faults;             // stray accidentals
};

// Sorts the staff's accidental glyphs into heads' accidentals, key signature and key changes,
// signs over or under notes, and strays. `ornament_taken` lists accidentals an ornament owns;
// `key_or_ornament` those an ornament would own that stand before any note of their bar: they
// may be signs of a key signature or a key change, and are otherwise left to the ornament (never
// a note's accidental, a sign over a note or a stray). `small` leaves cue-sized accidentals out
// of keys.
Accidentals read_accidentals(std::span<const G> glyphs, const Frame& f, std::span<const ClefAt> clefs,
                             std::span<const float> bar_lines, std::span<const float> item_xs,
                             std::span<const std::size_t> ornament_taken,
                             std::span<const std::size_t> key_or_ornament, bool capella);

// The head an accidental belongs to, by the attachment rule; nothing when none is close.
std::optional<std::size_t> accidental_head(std::span<const G> glyphs, std::size_t acc, float sp);

// The pitches of one bar's heads, visited chord by chord.
struct BarPitches {
  std::map<std::size_t, uint8_t> midi;
  std::map<std::size_t, int32_t> step;
  bool no_pitch = false;              // some head had no clef in force or an impossible pitch
  bool ambiguous = false;             // a head stood on the step of an editorial sign without its own accidental
  std::map<int32_t, int32_t> memory;  // the bar's accidental memory at its end
};

struct PitchContext {
  std::span<const G> glyphs;
  const Frame* frame = nullptr;
  std::span<const ClefAt> clefs;
  std::span<const KeyAt> keys;
  std::span<const OttavaLine> ottavas;
  const Accidentals* acc = nullptr;
  bool unpitched = false;  // drum heads mapped to positions take no alteration
};

// Ottava octaves in force at x.
int32_t ottava_at(std::span<const OttavaLine> lines, float x);

// `chords`: the head lists of the bar's chords in item order. `incoming`: pitches and steps of
// notes held or tied into the bar; a head that continues one keeps its pitch.
BarPitches bar_pitches(const PitchContext& c, std::span<const std::vector<std::size_t>> chords,
                       std::span<const std::pair<uint8_t, std::optional<int32_t>>> incoming = {});

}  // namespace score_reader::staff_reading
