#pragma once
// A chord symbol: root, kind, alterations, an optional mode and an optional bass; the facts of
// each kind, the rules of which alterations go with which kind, the chord builder's edits, and
// the placed chord stamp.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "shared/src/mark_point/mark_point.hpp"

namespace shared::chord_symbol {

enum class Letter { C, D, E, F, G, A, B };
TESSALINE_ENUM(Letter, C, D, E, F, G, A, B)
constexpr bool tessaline_enum_names_only(Letter) { return true; }  // JSON: the name as a string

enum class Accidental { Natural, Sharp, Flat };
TESSALINE_ENUM(Accidental, Natural, Sharp, Flat)
constexpr bool tessaline_enum_names_only(Accidental) { return true; }  // JSON: the name as a string

// The letter for an upper-case "A" to "G"; none for anything else.
std::optional<Letter> from_char(char32_t c);

struct Pitch {
  Letter letter = Letter::C;
  Accidental accidental = Accidental::Natural;
  TESSALINE_RECORD(Pitch, letter, accidental)
  bool operator==(const Pitch&) const = default;

  // 0..11; B sharp and C share 0, C flat and B share 11.
  std::uint8_t pitch_class() const;
};

enum class ChordKind {
  Major,
  Minor,
  Diminished,
  Augmented,
  Sus2,
  Sus4,
  Power5,
  Major6,
  Minor6,
  SixNine,
  Dominant7,
  Major7,
  Minor7,
  MinorMajor7,
  Diminished7,
  HalfDiminished7,
  Augmented7,
  Dominant7Sus4,
  Dominant9,
  Major9,
  Minor9,
  Dominant11,
  Minor11,
  Dominant13,
  Major13,
  Minor13,
  Add9,
  MinorAdd9,
  Add11
};
TESSALINE_ENUM(ChordKind, Major, Minor, Diminished, Augmented, Sus2, Sus4, Power5, Major6, Minor6, SixNine, Dominant7,
               Major7, Minor7, MinorMajor7, Diminished7, HalfDiminished7, Augmented7, Dominant7Sus4, Dominant9, Major9,
               Minor9, Dominant11, Minor11, Dominant13, Major13, Minor13, Add9, MinorAdd9, Add11)
constexpr bool tessaline_enum_names_only(ChordKind) { return true; }  // JSON: the name as a string

// The facts of one kind: semitones above the root (root included, in order), the builder chip's
// label, the kind `with_seventh` gives, the kind of the plain-triad button, and the kind's text in
// the standard and the symbolic style.
struct KindFacts {
  std::span<const std::uint8_t> intervals;
  std::string_view chip_label;
  ChordKind seventh;
  ChordKind triad;
  std::string_view standard_text;
  std::string_view symbolic_text;
};
const KindFacts& facts(ChordKind kind);
std::string_view chip_label(ChordKind kind);
ChordKind with_seventh(ChordKind kind);

enum class Alteration { Flat5, Sharp5, Flat9, Sharp9, Sharp11, Flat13, Alt, No3, No5 };
TESSALINE_ENUM(Alteration, Flat5, Sharp5, Flat9, Sharp9, Sharp11, Flat13, Alt, No3, No5)
constexpr bool tessaline_enum_names_only(Alteration) { return true; }  // JSON: the name as a string
std::string_view alteration_text(Alteration a);

enum class ChordMode { Phrygian, PhrygianDominant };
TESSALINE_ENUM(ChordMode, Phrygian, PhrygianDominant)
constexpr bool tessaline_enum_names_only(ChordMode) { return true; }  // JSON: the name as a string

// How chord texts are written: letters ("maj7") or symbols ("Δ7").
enum class NotationStyle { Standard, Symbolic };
TESSALINE_ENUM(NotationStyle, Standard, Symbolic)
constexpr bool tessaline_enum_names_only(NotationStyle) { return true; }  // JSON: the name as a string

// Why a typed chord or an edit is refused, one alternative each, in this order: nothing but white
// space was typed; the text does not begin with a root letter; the text after the bass slash is
// not exactly one pitch; the alterations repeat, do not go with the kind or clash; text was left
// unread (it carries that text).
namespace chord_error {
struct Empty {
  bool operator==(const Empty&) const = default;
};
struct NoRoot {
  bool operator==(const NoRoot&) const = default;
};
struct BadBass {
  bool operator==(const BadBass&) const = default;
};
struct Clash {
  bool operator==(const Clash&) const = default;
};
struct Unread {
  std::string text;
  bool operator==(const Unread&) const = default;
};
}  // namespace chord_error
using ChordError =
    std::variant<chord_error::Empty, chord_error::NoRoot, chord_error::BadBass, chord_error::Clash, chord_error::Unread>;

// Whether the alteration may go with the kind.
bool allows(ChordKind kind, Alteration a);

struct Chord {
  Pitch root;
  ChordKind kind = ChordKind::Major;
  std::vector<Alteration> alterations;
  std::optional<ChordMode> mode;
  std::optional<Pitch> bass;
  TESSALINE_RECORD(Chord, root, kind, alterations, mode, bass)
  bool operator==(const Chord&) const = default;

  // Alterations sorted by tag without repeats; a bass of the root's pitch class removed.
  Chord cleaned() const;
  // The alteration switched on or off; none when the result is refused by `validate`.
  std::optional<Chord> toggled(Alteration a) const;
  // The new kind, keeping only the alterations it allows.
  Chord with_kind(ChordKind k) const;
};

// Success, or a `Clash` when alterations repeat, are not allowed on the kind, or clash.
std::optional<ChordError> validate(const Chord& chord);

enum class QuickChord {
  MajorTriad,
  MinorTriad,
  PlainTriad,
  DiminishedTriad,
  DominantSeventh,
  AddSeventh,
  PhrygianMinor
};
TESSALINE_ENUM(QuickChord, MajorTriad, MinorTriad, PlainTriad, DiminishedTriad, DominantSeventh, AddSeventh,
               PhrygianMinor)
Chord apply(QuickChord button, const Chord& chord);

enum class ChordSize { Small, Medium, Large };
TESSALINE_ENUM(ChordSize, Small, Medium, Large)
float points(ChordSize size);  // 14, 20, 30
// The size nearest to a text size; ties go to the smaller size.
ChordSize nearest(float size);

struct ChordStampData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::array<float, 2> pos = {0.0f, 0.0f};
  Chord chord;
  NotationStyle style = NotationStyle::Standard;
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
  float size = 20.0f;
  TESSALINE_RECORD(ChordStampData, id, author, page_index, pos, chord, style, color, size)
  TESSALINE_FIELD_OPTIONS(base::defaulted("style"))
  bool operator==(const ChordStampData&) const = default;

  // The stamp's text: its chord written in its style (defined beside `format`).
  std::string label() const;

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(pos, f);
  }
};

}  // namespace shared::chord_symbol
