#pragma once
// Pitches as text: scientific names (C4 is middle C) or solfège (Do4), sharps or a key's flats,
// and typed pitches read back.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shared/src/note_name/note_name_format.hpp"

namespace shared::note_name {

// The sharp name of the pitch class, and the octave (MIDI 60 is 4) when asked: C#4, Do#4, C-1.
std::string format_midi_pitch(std::uint8_t midi, bool solfege, bool with_octave);

// Semitone alterations of the letters C to B as a key signature gives them.
using KeyAlterations = std::array<std::int32_t, 7>;
// The same alterations from a key as the score reader keeps it, one byte a letter (none: none).
std::optional<KeyAlterations> key_alterations(const std::optional<std::array<std::int8_t, 7>>& key);
// Named with the first flat letter of the key that spells the pitch (Bb4, Cb5), else with sharps.
std::string format_midi_pitch_in_key(std::uint8_t midi, bool solfege, bool with_octave,
                                     const std::optional<KeyAlterations>& key);

// A typed pitch (a letter or syllable, any run of "#" and "b", an optional octave; without octave
// the pitch nearest the reference, from 6 below to 5 above): its diatonic number (C4 = 28) and
// MIDI number; none when it does not read or lies outside 0..127.
std::optional<std::pair<std::int32_t, std::uint8_t>> parse_pitch(std::string_view text, std::uint8_t reference);

}  // namespace shared::note_name
