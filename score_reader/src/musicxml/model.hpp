#pragma once
// The written score the export prints: parts of bars, each bar a set of voices of events that fill
// it, with everything the MusicXML and MIDI writers read. The assembly of the reading into this
// model builds it; the export only reads it, apart from the bar notes it adds (doubts, words,
// rehearsal numbers, page breaks, headings, metronome marks).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "score_reader/src/frac.hpp"
#include "score_reader/src/symbols/symbol.hpp"

namespace score_reader::musicxml {

using symbols::Clef;
using symbols::Notehead;
using symbols::Ornament;

enum class Jump : uint8_t { Segno, Coda, ToCoda, Fine, DaCapo, DalSegno };
enum class JumpUntil : uint8_t { None, Fine, Coda };

// Written note values, breve to 128th.
enum class NoteValue : uint8_t { Breve, Whole, Half, Quarter, Eighth, N16th, N32nd, N64th, N128th };
enum class WrittenKind : uint8_t { Plain, Tuplet, None };
enum class TupletBracket : uint8_t { None, Start, Stop, StartStop };
enum class FingeringKind : uint8_t { LeftHand, RightHand, StringNumber };
enum class Syllabic : uint8_t { Single, Begin, Middle, End };

struct GraceNote {
  int32_t step_number = 0;
  uint8_t midi = 60;
  bool after = false;
};

struct SlurEnd {
  bool start = true;
  bool above = true;
  uint8_t number = 1;
};

struct OrnamentMark {
  bool delayed = false;
  Ornament kind = Ornament::Trill;
  uint8_t upper = 0;
  uint8_t lower = 0;
};

struct WedgeMark {
  std::string kind;  // a wedge type: crescendo, diminuendo, stop
  bool above = false;
  friend bool operator==(const WedgeMark&, const WedgeMark&) = default;
};

struct LyricMark {
  std::string text;
  Syllabic syllabic = Syllabic::Single;
  bool extend = false;
  uint8_t verse = 1;
};

// A chord symbol read above the staff: root letter and alteration, kind (a MusicXML kind value
// and the text printed for it), optional bass.
enum class DegreeType : uint8_t { Add, Alter, Subtract };

// A degree the printed chord adds to, alters in or removes from its kind.
struct ChordDegree {
  uint8_t value = 0;  // 9 for a ninth
  int8_t alter = 0;   // semitones
  DegreeType type = DegreeType::Add;
  friend bool operator==(const ChordDegree&, const ChordDegree&) = default;
};

struct Chord {
  char root_step = 'C';
  int8_t root_alter = 0;
  std::string kind = "major";
  std::string kind_text;
  std::optional<std::pair<char, int8_t>> bass;
  std::vector<ChordDegree> degrees;
  friend bool operator==(const Chord&, const Chord&) = default;
};

struct Sounding {
  int32_t step_number = 28;
  uint8_t midi = 60;
  std::optional<Notehead> notehead;  // present exactly for unpitched notes
  bool tie_stop = false;
  bool tie_start = false;
  std::vector<GraceNote> graces;
  std::vector<SlurEnd> slurs;
  std::optional<OrnamentMark> ornament;
  std::vector<std::pair<FingeringKind, std::string>> fingerings;
  std::vector<std::string> articulations;
  std::optional<std::string> dynamic;
  std::optional<Chord> chord;
  // Chords printed over the note as it is held, by their time after its onset, earliest first.
  std::vector<std::pair<Frac, Chord>> held_chords;
  std::vector<WedgeMark> wedges;
  std::vector<LyricMark> lyrics;
};

struct Event {
  std::vector<Sounding> notes;  // empty for a rest
  NoteValue value = NoteValue::Quarter;
  WrittenKind written = WrittenKind::Plain;
  uint32_t actual_notes = 0;
  uint32_t normal_notes = 0;
  uint8_t dots = 0;
  Frac onset;
  Frac duration;
  bool measure_rest = false;
  TupletBracket tuplet_bracket = TupletBracket::None;
  // Cue notes, printed small and not played; a cue event without notes is the time between them,
  // written as a forward instead of a rest.
  bool cue = false;
};

using Voice = std::vector<Event>;

struct Metronome {
  std::string beat_unit;  // a note type name: "quarter"
  uint8_t dots = 0;
  uint32_t per_minute = 0;
};

struct PartBar;

struct BarTempo {
  std::string text;
  std::optional<Metronome> metronome;
};

// Quarter notes a minute at a metronome mark (a dotted quarter at 60 is 90 quarters); nothing
// when its beat unit names no note value or it counts no beats.
std::optional<double> quarters_per_minute(const Metronome& m);
// The first metronome mark of a bar, in quarter notes a minute.
std::optional<double> bar_tempo(const PartBar& b);

struct ClefChange {
  Frac onset;
  Clef clef = Clef::G;
  uint8_t line = 2;
};

struct EndingStop {
  std::string number;
  bool discontinue = false;  // "discontinue" in place of "stop"
};

struct PartBar {
  uint64_t number = 1;
  bool implicit = false;
  bool new_system = false;
  bool new_page = false;
  bool in_doubt = false;
  bool repeat_start = false;
  bool repeat_end = false;
  bool final_bar = false;
  bool unchecked_chords = false;
  std::vector<std::pair<Jump, JumpUntil>> jumps;
  std::optional<std::string> ending_start;
  std::optional<EndingStop> ending_stop;
  // Ending numbers read on the page, whether or not an ending is written.
  std::vector<std::string> endings_read;
  std::optional<int32_t> key;
  // A key of no standard fifths: the alteration of each letter, C first (`key` holds 0).
  std::optional<std::array<int8_t, 7>> key_alters;
  uint32_t beats = 4;
  uint32_t beat_type = 4;
  bool cut_time = false;
  bool hidden_time = false;
  std::optional<Clef> clef;
  uint8_t clef_line = 2;
  std::vector<ClefChange> clef_changes;
  std::optional<std::string> words;
  std::optional<uint32_t> rehearsal;
  std::optional<std::string> heading;
  std::vector<BarTempo> tempos;
  std::vector<WedgeMark> wedges;
  Frac length;
  std::optional<Frac> padded_from;
  std::vector<std::string> doubts;
  std::vector<Voice> voices;
};

// Diatonic steps, chromatic steps and octave change from the written to the sounding pitch.
struct Transposition {
  int8_t diatonic = 0;
  int8_t chromatic = 0;
  int8_t octave = 0;
};

struct Part {
  std::vector<PartBar> bars;
  std::optional<std::string> name;
  std::optional<Transposition> transposition;
  bool transposition_unknown = false;
  // Bar indices in played order (repeats, endings, jumps and movement starts played out, the same
  // for every part); empty: the order the bars' own signs give.
  std::vector<std::size_t> played;

  // Whether any note of the part is a drum head (a sound named by its head, not its pitch).
  bool has_drum_heads() const {
    for (const PartBar& b : bars)
      for (const Voice& v : b.voices)
        for (const Event& e : v)
          for (const Sounding& s : e.notes)
            if (s.notehead) return true;
    return false;
  }
};

// A half-open range of staff indices.
struct StaffRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const StaffRange&, const StaffRange&) = default;
};

struct Model {
  std::vector<Part> parts;
  std::vector<StaffRange> groups;
  std::optional<std::string> movement_title;
  // The title printed over the first system, which names the work in place of the file's name.
  std::optional<std::string> work_title;
  uint32_t divisions = 1;
  bool lucky = false;
};

// A part's bars in played order: the order the assembly recorded, else the bars' own repeat,
// ending and jump signs played out.
std::vector<std::size_t> played_order(const Part& part);

}  // namespace score_reader::musicxml
