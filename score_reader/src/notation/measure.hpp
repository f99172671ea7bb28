#pragma once
// The bars of a page reading: played notes, the music of a bar or the reason it was refused.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/boxed.hpp"
#include "base/src/fields.hpp"
#include "base/src/slim_list.hpp"
#include "score_reader/src/frac.hpp"
#include "score_reader/src/notation/records.hpp"
#include "score_reader/src/notation/written.hpp"
#include "score_reader/src/symbols/symbol.hpp"

namespace score_reader::notation {

struct NoteEvent {
  uint8_t midi = 0;
  Frac onset;
  Frac dur;
  uint8_t voice = 0;
  TESSALINE_RECORD(NoteEvent, midi, onset, dur, voice)
  friend bool operator==(const NoteEvent&, const NoteEvent&) = default;
};

struct Ornamentation {
  symbols::Ornament kind = symbols::Ornament::Trill;
  bool delayed = false;
  uint8_t upper = 0;
  uint8_t lower = 0;
  TESSALINE_RECORD(Ornamentation, kind, delayed, upper, lower)
  friend bool operator==(const Ornamentation&, const Ornamentation&) = default;
};

struct Grace {
  uint64_t note = 0;
  uint8_t midi = 0;
  bool after = false;
  Point head{};
  TESSALINE_RECORD(Grace, note, midi, after, head)
  friend bool operator==(const Grace&, const Grace&) = default;
};

// A cue note: printed small, in time with the bar but not the player's own; it takes no part in
// the bar's length and is not played.
struct Cue {
  uint8_t midi = 0;
  Frac onset;
  Frac dur;
  Point head{};
  TESSALINE_RECORD(Cue, midi, onset, dur, head)
  friend bool operator==(const Cue&, const Cue&) = default;
};

struct MeasureMusic {
  Frac length;
  base::SlimList<NoteEvent> notes;
  base::SlimList<NoteEvent> held;
  base::SlimList<NoteEvent> tied;
  base::SlimList<NoteEvent> tied_out;
  base::SlimList<std::pair<uint64_t, Ornamentation>> ornaments;
  base::SlimList<Point> heads;
  base::SlimList<Point> held_heads;
  base::SlimList<Grace> graces;
  base::SlimList<Cue> cues;
  Written written;
  TESSALINE_RECORD(MeasureMusic, length, notes, held, tied, tied_out, ornaments, heads, held_heads, graces, cues,
                   written)
  // Readings stored before cue notes were read have none.
  TESSALINE_FIELD_OPTIONS(base::defaulted("cues"))
  // Defined in measure.cpp, so that the files that copy, destroy or compare a bar's music do not
  // each compile that code for its nine lists.
  MeasureMusic();
  MeasureMusic(const MeasureMusic&);
  MeasureMusic(MeasureMusic&&) noexcept;
  MeasureMusic& operator=(const MeasureMusic&);
  MeasureMusic& operator=(MeasureMusic&&) noexcept;
  ~MeasureMusic();
  friend bool operator==(const MeasureMusic&, const MeasureMusic&);
};

enum class Unplayable : uint8_t {
  UnknownGlyph,
  GraceOrCue,
  Harmonic,
  NoClef,
  StrayAccidental,
  UnreadNote,
  Tuplet,
  Ottava,
  DoesNotFill,
  Ambiguous,
  Empty,
  TabDisagrees,
  Unpitched,
};
TESSALINE_ENUM(Unplayable, UnknownGlyph, GraceOrCue, Harmonic, NoClef, StrayAccidental, UnreadNote, Tuplet, Ottava,
               DoesNotFill, Ambiguous, Empty, TabDisagrees, Unpitched)

// The two sides of a bar's music: {"Ok": reading} or {"Err": reason}.
struct Ok {
  MeasureMusic music;
  TESSALINE_NEWTYPE(Ok, music)
  friend bool operator==(const Ok&, const Ok&) = default;
};
struct Err {
  Unplayable reason = Unplayable::Empty;
  TESSALINE_NEWTYPE(Err, reason)
  friend bool operator==(const Err&, const Err&) = default;
};
using Music = std::variant<Ok, Err>;

inline Music refusal(Unplayable why) { return Err{why}; }
inline bool is_refusal(const Music& m, Unplayable why) { return m.index() == 1 && std::get<1>(m).reason == why; }
inline const MeasureMusic* reading_of(const Music& m) { return m.index() == 0 ? &std::get<0>(m).music : nullptr; }

struct Measure {
  uint64_t staff = 0;
  float x0 = 0;
  float x1 = 0;
  std::optional<symbols::Clef> clef;
  Music music = Err{Unplayable::Empty};
  std::optional<float> culprit_x;
  std::optional<Frac> expected;
  // The notes read of a bar refused as a whole; few bars have one, so it is kept out of line.
  base::Boxed<MeasureMusic> partial;
  base::SlimList<Point> left_out;
  base::SlimList<EyeNote> by_eye;
  base::SlimList<LeftOutNote> left_out_notes;
  base::SlimList<ReadItem> items;
  base::SlimList<MeasureMusic> readings;
  TESSALINE_RECORD(Measure, staff, x0, x1, clef, music, culprit_x, expected, partial, left_out, by_eye, left_out_notes,
                   items, readings)
  // Defined in measure.cpp, as for MeasureMusic.
  Measure();
  Measure(const Measure&);
  Measure(Measure&&) noexcept;
  Measure& operator=(const Measure&);
  Measure& operator=(Measure&&) noexcept;
  ~Measure();
  friend bool operator==(const Measure&, const Measure&);
};

// One glyph group of a staff, in page points.
struct G {
  float x = 0;  // left x
  float width = 0;
  float y = 0;  // vertical centre
  float height = 0;
  float width2 = 0;  // when > 0, x + width2 is a second right edge
  symbols::Symbol symbol;
  bool stand_in = false;  // a rest not printed, standing for a note the staff's beam lends another staff
  int8_t side = 0;        // a stand-in's voice: 1 the upper, -1 the lower, 0 not known
};

// Indexes, in list order, of the groups whose symbol is a note head (a Head or a stemmed Note).
std::vector<std::size_t> heads(std::span<const G> groups);

}  // namespace score_reader::notation
