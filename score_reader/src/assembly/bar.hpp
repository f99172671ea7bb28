#pragma once
// One staff's bar as read, turned into its written voices: chords and rests of writable values
// that fill the bar, ties in and out, tuplet brackets, grace notes and the marks placed on its
// notes. A bar that cannot be written this way gives the reason instead.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "score_reader/src/assembly/values.hpp"
#include "score_reader/src/musicxml/model.hpp"
#include "score_reader/src/musicxml/why.hpp"
#include "score_reader/src/notation/measure.hpp"

namespace score_reader::assembly {

using musicxml::Why;

// The kinds of reasons, as the export words them.
enum class WhyKind : uint8_t {
  NoMusic,
  Unread,
  Unspelled,
  TimeUnknown,
  KeyUnknown,
  ClefUnknown,
  Staves,
  LineUp,
  BarLength,
  Length,
  Overlap,
  Tie,
  Tuplet
};
inline Why why(WhyKind k, Frac length = {}) { return Why{uint8_t(k), notation::Unplayable::UnknownGlyph, length}; }
inline bool is(const Why& w, WhyKind k) { return w.tag == uint8_t(k); }

// Which notes of a bar carry their tie on into the next bar (a flag a note). One is held for every
// bar of every part while the score is assembled: each list is a pointer wide, nothing when empty.
struct TiesOut {
  base::SlimList<uint8_t> notes;
  base::SlimList<uint8_t> held;
};

// The marks placed on the notes of one bar, by note index.
struct BarMarks {
  std::map<std::size_t, std::vector<std::pair<musicxml::FingeringKind, std::string>>> fingerings;
  std::map<std::size_t, std::vector<musicxml::SlurEnd>> slurs;
  std::map<std::size_t, std::vector<musicxml::LyricMark>> lyrics;
  std::map<std::size_t, std::vector<std::string>> articulations;
  std::map<std::size_t, std::string> dynamics;
  std::map<std::size_t, musicxml::Chord> chords;
  // Chords over a note as it is held, by their time after its onset, earliest first.
  std::map<std::size_t, std::vector<std::pair<Frac, musicxml::Chord>>> held_chords;
  std::map<std::size_t, std::vector<musicxml::WedgeMark>> wedges;
};

// The written voices of a bar, lowest voice number first, or why it cannot be written.
std::variant<std::vector<musicxml::Voice>, Why> voices(const notation::MeasureMusic& music, const TiesOut& ties_out,
                                                       const BarMarks& marks, bool alone);
// The bar's cue notes as a voice of their own, the time between them as cue events without notes;
// nothing when a cue note has no writable value or the notes of one onset differ in length.
std::optional<musicxml::Voice> cue_voice(const notation::MeasureMusic& music, const notation::Key& key);
// The bar taken alone: no ties across its edges, no marks.
std::optional<Why> unwritable_alone(const notation::MeasureMusic& music);
// The one whole-bar rest of a bar of this length.
musicxml::Event whole_bar_rest(Frac length);
// The bar with onsets and ends snapped to 1/32 and values cut to writable ones, when that makes
// it writable on its own.
std::optional<notation::MeasureMusic> rounded(const notation::MeasureMusic& music);

// Fills an event's written value.
void set_value(musicxml::Event& e, const std::optional<Value>& v);

}  // namespace score_reader::assembly
