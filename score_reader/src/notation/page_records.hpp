/*
 * Defines the plain value records that hang off a page reading, each comparable member by member
 * and described to the field macros for storage. They refer to staves, bars and notes by index,
 * never by pointer, so a copied page needs no links repaired, but reordering a list breaks the
 * indexes that point into it. PageNotation holds the lists of these records, and its validate,
 * which the page readers in json_pages.cpp run after parsing, checks the indexes. A link that may
 * be missing is an optional, because index 0 is a real entry.
 */
#pragma once
// Records nested in a page reading that the marks, form and slur readers fill: tablature,
// fingerings, lyrics, tempo, articulations, dynamics, chord symbols, hairpins, repeats, voltas,
// jumps, slurs and system cues.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "score_reader/src/frac.hpp"
#include "score_reader/src/geometry.hpp"
#include "score_reader/src/static_names.hpp"

namespace score_reader::notation {

using static_names::Name;

// Names a note by its bar's index in the page and its own index within that bar. A default one is
// not "no note": it points at the first note of the first bar, so users hold an optional of it.
struct NoteRef {
  uint64_t measure = 0;
  uint64_t note = 0;
  TESSALINE_RECORD(NoteRef, measure, note)
  friend bool operator==(const NoteRef&, const NoteRef&) = default;
};

struct TabStaff {
  float top = 0;
  float bottom = 0;
  float x0 = 0;
  float x1 = 0;
  uint64_t staff = 0;
  TESSALINE_RECORD(TabStaff, top, bottom, x0, x1, staff)
  friend bool operator==(const TabStaff&, const TabStaff&) = default;
};

// The macro below names the values one by one, so a new value has to be added in both places; the
// same goes for the other enums here.
enum class FingeringCategory : uint8_t { LeftHand, RightHand, StringNumber };
TESSALINE_ENUM(FingeringCategory, LeftHand, RightHand, StringNumber)

// Declared in the order of its stored JSON keys.
struct DetectedFingering {
  FingeringCategory category = FingeringCategory::LeftHand;
  Rect rect;
  std::string text;
  uint64_t staff_index = 0;
  // A member left out of this list would still count in ==, which the language builds from all
  // members, while the macro would know nothing of it.
  TESSALINE_RECORD(DetectedFingering, category, rect, text, staff_index)
  friend bool operator==(const DetectedFingering&, const DetectedFingering&) = default;
};

struct PageFingerings {
  std::vector<DetectedFingering> fingerings;
  TESSALINE_RECORD(PageFingerings, fingerings)
  friend bool operator==(const PageFingerings&, const PageFingerings&) = default;
};

enum class Syllabic : uint8_t { Single, Begin, Middle, End };
TESSALINE_ENUM(Syllabic, Single, Begin, Middle, End)

struct Syllable {
  uint64_t staff = 0;
  uint8_t verse = 0;
  std::string text;
  Syllabic syllabic = Syllabic::Single;
  bool extend = false;
  float left = 0;
  float right = 0;
  float base = 0;
  // Empty when the syllable is tied to no note; its staff and position still stand.
  std::optional<NoteRef> note;
  TESSALINE_RECORD(Syllable, staff, verse, text, syllabic, extend, left, right, base, note)
  friend bool operator==(const Syllable&, const Syllable&) = default;
};

// A dotted quarter at 60 is unit "quarter", dots 1, per_minute 60.
struct Metronome {
  // Reading a stored name fails if static_names::intern refuses the text, so a new unit must be
  // known there before readings that hold it can be loaded.
  Name unit;  // "quarter", "eighth", ... interned
  uint8_t dots = 0;
  uint32_t per_minute = 0;
  TESSALINE_RECORD(Metronome, unit, dots, per_minute)
  friend bool operator==(const Metronome&, const Metronome&) = default;
};

struct TempoMark {
  uint64_t staff = 0;
  float x = 0;
  std::string words;
  // Empty for a mark of words alone, which keeps "no metronome" apart from a per_minute of 0.
  std::optional<Metronome> metronome;
  TESSALINE_RECORD(TempoMark, staff, x, words, metronome)
  friend bool operator==(const TempoMark&, const TempoMark&) = default;
};

struct Articulation {
  uint64_t staff = 0;
  // A list, since one mark can carry several kinds at once; a single name that cannot be interned
  // fails the read.
  std::vector<Name> kinds;  // interned
  float x = 0;
  float y = 0;
  std::optional<NoteRef> note;
  TESSALINE_RECORD(Articulation, staff, kinds, x, y, note)
  friend bool operator==(const Articulation&, const Articulation&) = default;
};

struct Dynamic {
  uint64_t staff = 0;
  std::string text;
  float x = 0;
  float y = 0;
  std::optional<NoteRef> note;
  TESSALINE_RECORD(Dynamic, staff, text, x, y, note)
  friend bool operator==(const Dynamic&, const Dynamic&) = default;
};

// A chord root or bass: the letter "A".."G" as a one-character string, and its alteration.
struct Pitch {
  // Empty in a default Pitch, which is then no valid letter; a chord without a separate bass
  // therefore leaves bass unset and does not store a blank Pitch.
  std::string step;
  int8_t alter = 0;
  TESSALINE_RECORD(Pitch, step, alter)
  friend bool operator==(const Pitch&, const Pitch&) = default;
};

enum class DegreeType : uint8_t { Add, Alter, Subtract };
TESSALINE_ENUM(DegreeType, Add, Alter, Subtract)

struct Degree {
  uint8_t value = 0;
  int8_t alter = 0;
  DegreeType kind = DegreeType::Add;
  TESSALINE_RECORD(Degree, value, alter, kind)
  friend bool operator==(const Degree&, const Degree&) = default;
};

// C over E has root "C" and bass "E"; a plain C has root "C" and no bass.
struct Chord {
  Pitch root;
  Name kind;  // one of the chord kind names; other texts are interned
  std::string text;
  std::vector<Degree> degrees;
  std::optional<Pitch> bass;
  TESSALINE_RECORD(Chord, root, kind, text, degrees, bass)
  friend bool operator==(const Chord&, const Chord&) = default;
};

// Position in time comes from note, plus offset when that is set: with a held note starting at 1/4
// and the chord printed at 3/4, note names the held note and offset is 1/2.
struct ChordSymbol {
  uint64_t staff = 0;
  float x = 0;
  float y = 0;
  Chord chord;
  std::optional<NoteRef> note;
  // A chord printed over a held note, where no note starts: its time after the note's onset.
  std::optional<Frac> offset;
  TESSALINE_RECORD(ChordSymbol, staff, x, y, chord, note, offset)
  TESSALINE_FIELD_OPTIONS(base::omitted_when_absent("offset"))
  friend bool operator==(const ChordSymbol&, const ChordSymbol&) = default;
};

enum class Wedge : uint8_t { Crescendo, Diminuendo };
TESSALINE_ENUM(Wedge, Crescendo, Diminuendo)

struct Stop {
  uint64_t measure = 0;
  // A time within the bar, not a note index, so a hairpin can stop where no note starts.
  Frac onset;
  TESSALINE_RECORD(Stop, measure, onset)
  friend bool operator==(const Stop&, const Stop&) = default;
};

struct Hairpin {
  uint64_t staff = 0;
  Wedge wedge = Wedge::Crescendo;
  float x0 = 0;
  float x1 = 0;
  float y = 0;
  std::optional<NoteRef> start;
  std::optional<Stop> stop;
  bool runs_on = false;
  bool comes_in = false;
  // Unset when there is no partner; 0 would be a usable index.
  std::optional<uint64_t> joined;
  TESSALINE_RECORD(Hairpin, staff, wedge, x0, x1, y, start, stop, runs_on, comes_in, joined)
  friend bool operator==(const Hairpin&, const Hairpin&) = default;
};

struct RepeatBar {
  uint64_t staff = 0;
  float x = 0;
  // Independent of end: one bar line can close a repeat and open the next, with both flags true.
  bool start = false;
  bool end = false;
  TESSALINE_RECORD(RepeatBar, staff, x, start, end)
  friend bool operator==(const RepeatBar&, const RepeatBar&) = default;
};

struct VoltaMark {
  uint64_t staff = 0;
  float x0 = 0;
  float x1 = 0;
  // A list because one bracket can serve several passes: "1, 2" is held as 1 and 2. Each number
  // must fit in 0 to 255.
  std::vector<uint8_t> passes;
  bool closed = false;
  TESSALINE_RECORD(VoltaMark, staff, x0, x1, passes, closed)
  friend bool operator==(const VoltaMark&, const VoltaMark&) = default;
};

// Scoped, so its Fine and Coda do not clash with the structs of the same names below. D.C. al Fine
// is a DaCapo holding Until::Fine; a plain D.C. keeps End.
enum class Until : uint8_t { End, Fine, Coda };
TESSALINE_ENUM(Until, End, Fine, Coda)

// The jump signs; unit variants are empty records, D.C. and D.S. carry how far they play.
struct Segno {
  // Without fields two of these are always equal, so comparing Jumps that hold such signs comes
  // down to which sign each one is.
  TESSALINE_RECORD(Segno) friend bool operator==(const Segno&, const Segno&) = default;
};
struct Coda {
  TESSALINE_RECORD(Coda) friend bool operator==(const Coda&, const Coda&) = default;
};
struct ToCoda {
  TESSALINE_RECORD(ToCoda) friend bool operator==(const ToCoda&, const ToCoda&) = default;
};
struct Fine {
  TESSALINE_RECORD(Fine) friend bool operator==(const Fine&, const Fine&) = default;
};
struct DaCapo {
  Until until = Until::End;
  // A newtype wraps its one value without a field name of its own, as Ok and Err do for a bar's
  // music.
  TESSALINE_NEWTYPE(DaCapo, until)
  friend bool operator==(const DaCapo&, const DaCapo&) = default;
};
struct DalSegno {
  Until until = Until::End;
  TESSALINE_NEWTYPE(DalSegno, until)
  friend bool operator==(const DalSegno&, const DalSegno&) = default;
};
using Jump = std::variant<Segno, Coda, ToCoda, Fine, DaCapo, DalSegno>;

struct JumpMark {
  uint64_t staff = 0;
  float x0 = 0;
  float x1 = 0;
  // A default variant holds its first alternative, so a fresh JumpMark already says Segno until
  // jump is set.
  Jump jump;
  TESSALINE_RECORD(JumpMark, staff, x0, x1, jump)
  friend bool operator==(const JumpMark&, const JumpMark&) = default;
};

struct PageForm {
  std::vector<RepeatBar> repeats;
  std::vector<VoltaMark> voltas;
  std::vector<JumpMark> jumps;
  TESSALINE_RECORD(PageForm, repeats, voltas, jumps)
  friend bool operator==(const PageForm&, const PageForm&) = default;
};

struct Slur {
  uint64_t staff = 0;
  // Either end can be empty on its own, so check both before following them to a bar.
  std::optional<NoteRef> from;
  std::optional<NoteRef> to;
  bool above = false;
  std::optional<uint64_t> joined;
  TESSALINE_RECORD(Slur, staff, from, to, above, joined)
  friend bool operator==(const Slur&, const Slur&) = default;
};

enum class Why : uint8_t {
  Tie,
  Tuplet,
  OneNote,
  Rest,
  Grace,
  Between,
  Nowhere,
  RefusedBar,
  NotANote,
  RefusedStaff,
  TwoStaves,
  Unpaired,
  PageTurn,
};
TESSALINE_ENUM(Why, Tie, Tuplet, OneNote, Rest, Grace, Between, Nowhere, RefusedBar, NotANote, RefusedStaff, TwoStaves,
               Unpaired, PageTurn)

struct SlurSkip {
  uint64_t staff = 0;
  // Tie is merely the first value, not a neutral one; whoever records a skip has to set the
  // reason.
  Why why = Why::Tie;
  TESSALINE_RECORD(SlurSkip, staff, why)
  friend bool operator==(const SlurSkip&, const SlurSkip&) = default;
};

// Other comes last, so a zero-initialised value would name a particular engraver; PageNotation
// therefore sets Other explicitly as its default.
enum class SlurEngraver : uint8_t { MuseScore, Finale, Dorico, Capella, Sibelius, LilyPond, Other };
TESSALINE_ENUM(SlurEngraver, MuseScore, Finale, Dorico, Capella, Sibelius, LilyPond, Other)

struct SystemCues {
  // Unset differs from an empty string here, as an unset bar_number differs from bar 0.
  std::optional<std::string> heading;
  std::optional<uint32_t> bar_number;
  uint64_t top_staff = 0;
  float x0 = 0;
  bool ends_final = false;
  TESSALINE_RECORD(SystemCues, heading, bar_number, top_staff, x0, ends_final)
  friend bool operator==(const SystemCues&, const SystemCues&) = default;
};

}  // namespace score_reader::notation
