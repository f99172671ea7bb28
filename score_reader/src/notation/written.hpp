#pragma once
// How a bar is written: staff steps of its heads, key, meter, clef and clef changes, drum heads.
#include <array>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "base/src/boxed.hpp"
#include "base/src/fields.hpp"
#include "base/src/slim_list.hpp"
#include "score_reader/src/frac.hpp"
#include "score_reader/src/symbols/symbol.hpp"

namespace score_reader::notation {

using symbols::Clef;
using symbols::Notehead;

// A clef with the staff line it sits on (1 bottom to 5 top).
using ClefOnLine = std::pair<Clef, uint8_t>;
// Seven alterations in semitones, for C D E F G A B (a key signature alters a letter by a
// semitone or two: bytes keep the key that every bar holds small).
using Key = std::array<int8_t, 7>;

struct WrittenMeter {
  Frac len;
  std::optional<Frac> in_threes;
  bool cut = false;
  // The lower number the signature prints (2 for 2/2, where `len` is a whole); none when it
  // prints a symbol or its number is not known. Written only when known, so that readings
  // stored before it was kept read the same.
  std::optional<uint32_t> beat_type;
  TESSALINE_RECORD(WrittenMeter, len, in_threes, cut, beat_type)
  TESSALINE_FIELD_OPTIONS(base::omitted_when_absent("beat_type"))
  friend bool operator==(const WrittenMeter&, const WrittenMeter&) = default;
};

struct Written {
  base::SlimList<int32_t> steps;
  base::SlimList<int32_t> held_steps;
  base::SlimList<int32_t> tied_steps;
  std::optional<Key> key;
  // Written where a time signature is printed, a few bars in a hundred: kept out of line.
  base::Boxed<WrittenMeter> meter;
  std::optional<ClefOnLine> clef;
  base::SlimList<std::pair<Frac, ClefOnLine>> clef_changes;
  bool unbarred = false;
  bool complete = false;
  // The heads of a percussion staff's bar; few staves are one, so the list is kept out of line.
  base::Boxed<std::vector<std::tuple<float, float, Notehead>>> drums;
  TESSALINE_RECORD(Written, steps, held_steps, tied_steps, key, meter, clef, clef_changes, unbarred, complete, drums)
  friend bool operator==(const Written&, const Written&) = default;
};

// A clef found inside a bar: its onset and (reference line position in steps above the bottom
// line, clef, two numbers the result does not use).
using FoundClef = std::pair<Frac, std::tuple<uint32_t, Clef, std::pair<int32_t, int32_t>>>;

// The clef changes of a bar, ordered by onset (stable); nothing when a clef is off the lines.
std::optional<std::vector<std::pair<Frac, ClefOnLine>>> clef_changes(std::vector<FoundClef> found);

// Staff step of the top line under a clef (38 = F5 for treble clefs).
int32_t top_line_step(Clef c);
// Octave shift of the sound under a clef, in semitones.
int32_t clef_shift(Clef c);

}  // namespace score_reader::notation
