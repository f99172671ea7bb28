/*
 * Plain value types that describe a chord symbol without any text or drawing. A Chord combines a
 * root Pitch with a ChordKind and optional extras, and the same Pitch type serves the slash bass.
 * NotationStyle stays outside the chord, so one chord can be written either way.
 */
#pragma once
// A chord symbol: root, kind, alterations, an optional mode and an optional bass.
#include <optional>
#include <vector>

#include "base/src/fields.hpp"

namespace shared::chord_symbol {

// The order matters: pitch_text uses the value as an index into its table of seven letters.
enum class Letter { C, D, E, F, G, A, B };
TESSALINE_ENUM(Letter, C, D, E, F, G, A, B)

enum class Accidental { Natural, Sharp, Flat };
TESSALINE_ENUM(Accidental, Natural, Sharp, Flat)

struct Pitch {
  Letter letter = Letter::C;
  Accidental accidental = Accidental::Natural;
  TESSALINE_RECORD(Pitch, letter, accidental)
  bool operator==(const Pitch&) const = default;
};

enum class ChordKind {
  Major, Minor, Diminished, Augmented, Sus2, Sus4, Power5, Major6, Minor6, SixNine, Dominant7, Major7, Minor7,
  MinorMajor7, Diminished7, HalfDiminished7, Augmented7, Dominant7Sus4, Dominant9, Major9, Minor9, Dominant11,
  Minor11, Dominant13, Major13, Minor13, Add9, MinorAdd9, Add11
};
TESSALINE_ENUM(ChordKind, Major, Minor, Diminished, Augmented, Sus2, Sus4, Power5, Major6, Minor6, SixNine, Dominant7,
               Major7, Minor7, MinorMajor7, Diminished7, HalfDiminished7, Augmented7, Dominant7Sus4, Dominant9, Major9,
               Minor9, Dominant11, Minor11, Dominant13, Major13, Minor13, Add9, MinorAdd9, Add11)

enum class Alteration { Flat5, Sharp5, Flat9, Sharp9, Sharp11, Flat13, Alt, No3, No5 };
// In the chord text Alt becomes the word "alt" ahead of the others, and No3 and No5 stay in
// parentheses even when alone.
TESSALINE_ENUM(Alteration, Flat5, Sharp5, Flat9, Sharp9, Sharp11, Flat13, Alt, No3, No5)

enum class ChordMode { Phrygian, PhrygianDominant };
TESSALINE_ENUM(ChordMode, Phrygian, PhrygianDominant)

// How chord texts are written: letters ("maj7") or symbols ("Δ7").
enum class NotationStyle { Standard, Symbolic };
TESSALINE_ENUM(NotationStyle, Standard, Symbolic)

struct Chord {
  Pitch root;
  ChordKind kind = ChordKind::Major;
  // Equality compares the order too, so the same alterations listed differently make unequal
  // chords.
  std::vector<Alteration> alterations;
  std::optional<ChordMode> mode;
  // Empty means no slash part.
  std::optional<Pitch> bass;
  TESSALINE_RECORD(Chord, root, kind, alterations, mode, bass)
  bool operator==(const Chord&) const = default;
};

}  // namespace shared::chord_symbol
