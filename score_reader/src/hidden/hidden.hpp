#pragma once
// The music of the part of a page that lies under a rectangle (a strip of masking tape, a
// passage to audition), played bar after bar from the start of the covered passage. Bars whose
// reading was refused are let through according to a tolerance level, and reported.
#include <cstdint>
#include <optional>
#include <tuple>
#include <variant>
#include <vector>

#include "score_reader/src/notation/page.hpp"

namespace score_reader::hidden {

using notation::Measure;
using notation::PageNotation;
using notation::Unplayable;

// A long score's played notes are counted in hundreds of thousands: the staff and the page are
// held in 32 bits, and the one-byte fields stand together (44 bytes a note, not 48).
struct HiddenNote {
  std::uint32_t staff = 0;
  std::uint32_t page = 0;  // 0 here: callers that know the page write it in
  Frac onset;
  Frac dur;
  float x = 0;  // the head, or the bar's left edge and 0 when the head is not known
  float y = 0;
  std::uint8_t midi = 0;
  std::uint8_t voice = 0;
  bool slur_in = false;
  bool slur_out = false;
  std::optional<symbols::Clef> clef;
  std::optional<notation::Ornamentation> ornament;
  friend bool operator==(const HiddenNote&, const HiddenNote&) = default;
};

// A refused bar that was let through.
struct UnverifiedBar {
  std::optional<float> culprit_x;
  std::uint64_t page = 0;
  std::uint64_t staff = 0;
  float x0 = 0;
  float x1 = 0;
  bool silent = false;  // played as silence (else from a partial or by-eye reading, or passed over)
  Unplayable why = Unplayable::Empty;
  friend bool operator==(const UnverifiedBar&, const UnverifiedBar&) = default;
};

struct BarStart {
  std::uint64_t staff = 0;
  Frac onset;
  float x0 = 0;
  friend bool operator==(const BarStart&, const BarStart&) = default;
};

struct HiddenMusic {
  std::vector<HiddenNote> notes;  // by onset, then pitch, then staff
  std::vector<std::uint64_t> staves;
  std::vector<UnverifiedBar> unverified;
  std::vector<BarStart> bar_starts;
  Frac length;
  std::uint64_t bars_read = 0;
};

struct Rectangle {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

// Tolerance levels: 0 refuses any refused bar but an empty one; 1 plays partial readings and
// rests for bars of known length; 2 also plays bars by eye and silences the rest; 3 passes over
// partial readings without sounding them. Above 3 acts as 1.
std::variant<HiddenMusic, Unplayable> hidden_music_with_tolerance(const PageNotation& page, Rectangle rect,
                                                                  std::uint8_t level);

// The length to assume for measure `m` of the page: its expected length, its partial reading's,
// else that of the nearest measure of its staff that gives one.
std::optional<Frac> bar_length(const PageNotation& page, const Measure& m);

}  // namespace score_reader::hidden
