#pragma once
// Timing items as voices, the voice reading of a bar, and the services around it (onsets, note
// order, clipping, columns). The voice separation itself is in separation.hpp.
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/staff_reading/model.hpp"

namespace score_reader::staff_reading {

struct Timed {
  NoteEvent ev;
  std::size_t head = 0;
  bool twin = false;  // the second head of a unison printed side by side: a note of its own
  friend bool operator==(const Timed&, const Timed&) = default;
};

// The same note event, whichever head it was read from.
inline constexpr auto same_note = [](const Timed& a, const Timed& b) { return a.ev == b.ev; };

struct Reading {
  Frac length;
  std::vector<Timed> notes;
};

using PitchMap = std::map<std::size_t, uint8_t>;

// The onset of each item of one voice: items within `tol` of the previous item's x share its
// onset; a whole-bar rest lasts the expected length when one is known. Nothing on overflow.
std::optional<std::vector<Frac>> onsets(std::span<const Item* const> items, std::optional<Frac> expected, float tol);

// Times the items as one voice; nothing when a head has no pitch or a sum overflows.
std::optional<Reading> voice_events(std::span<const Item* const> items, uint8_t voice, std::optional<Frac> expected,
                                    const PitchMap& pitch, float tol);

// Orders notes by onset, pitch and voice (stable), dropping a note equal to the one before it
// unless one of the two is a unison twin.
void sort_notes(std::vector<Timed>& notes);

// Runs of items in x order: an item joins while its x is within the tolerance for its kind of the
// run's first item.
std::vector<std::vector<const Item*>> group(std::span<const Item* const> items, float chord_tol, float rest_tol);

// The music cut at L: notes (held and tied ones too) starting at or after L go, notes running
// past L end at L; the length becomes L and the written form is no longer complete.
notation::MeasureMusic clip(notation::MeasureMusic m, std::optional<Frac> L);

// The latest end of the notes and held notes.
Frac read_short(const notation::MeasureMusic& m);

// Head index -> printed centre divided by the page scales.
using HeadPos = std::function<notation::Point(std::size_t)>;

// The finished music of a reading.
notation::MeasureMusic finish(const Reading& r, const HeadPos& pos, const std::map<std::size_t, int32_t>& steps);

// A bar read column by column (items in x order): whole-bar rests left out, each column lasting
// the shortest value of its items and each chord its own value, voice 0 for up stems and 1 for
// the others. In even mode every column but the last standing no farther from the next than
// 1.25 times the shortest column's spacing takes the shortest value. Nothing when a head has no
// pitch or the shortest value stands only in the last column.
std::optional<Reading> columns(std::span<const Item* const> items, bool even, const PitchMap& pitch, float chord_tol,
                               float rest_tol);

// A whole bar read by columns three quarters of a space wide, taken when it has notes and fills
// the expected length (when one is known).
std::optional<notation::MeasureMusic> by_tab_columns(std::span<const Item> items, std::optional<Frac> expected,
                                                     const PitchMap& pitch, const HeadPos& pos,
                                                     const std::map<std::size_t, int32_t>& steps, float sp);

// How far a bar refused for not filling its length was read: the latest end of its partial
// reading's notes, when that is short of the expected length.
std::optional<Frac> read_short(const notation::Measure& m);

struct VoiceInput {
  std::span<const Item> items;
  std::optional<Frac> expected;
  float sp = 1;
  float middle = 0;  // the staff's middle line, for the side a rest stands on
  const PitchMap* pitch = nullptr;
  bool short_bars = false;  // a one-voice reading shorter than the expected length is taken
  bool search = true;       // the exhaustive search is the last resort
  // The second mode, for a bar on a staff that carries one player's line: when several
  // arrangements fit and sound apart, the one of `one_line_reading` is taken.
  bool one_line = false;
};

// Whether two voices of a reading cross: while both sound, the lower-numbered (upper) voice
// plays below the other.
bool voices_cross(const Reading& r);

// Of several arrangements of one bar, the one a single player's line reads as: those whose
// voices cross are set aside, then those of more voices than the fewest left; taken when one
// remains, or when those left all sound alike (same length, pitches, onsets and durations).
std::optional<Reading> one_line_reading(std::span<const Reading> found);

struct VoiceResult {
  std::optional<Reading> reading;  // set when exactly one arrangement fits
  Unplayable refusal = Unplayable::DoesNotFill;
  std::vector<Reading> alternatives;  // the fitting arrangements when more than one fits
};

VoiceResult read_voices(const VoiceInput& in);

namespace upper {

// Every three-voice reading in which some stem-up chords form a middle voice. `falling_silent`
// selects the mode in which the middle voice starts with the bar and may stop early (and stemless
// chords join the bottom voice); otherwise it ends with the bar and may start late.
std::vector<Reading> readings(std::span<const Item* const> items, std::optional<Frac> expected,
                              const std::function<bool(Frac)>& accept, const PitchMap& pitch, bool falling_silent,
                              float u);

// The number of assignments a call would try at most, from its candidate counts.
uint64_t assignment_bound(bool falling_silent);

// How equal readings are found among those kept: through a hash of their notes, or by comparing
// with every reading kept so far (quadratic; kept as the benchmark's reference).
enum class Duplicates : uint8_t { Hashed, Scanned };
std::vector<Reading> readings_with(std::span<const Item* const> items, std::optional<Frac> expected,
                                   const std::function<bool(Frac)>& accept, const PitchMap& pitch, bool falling_silent,
                                   float u, Duplicates duplicates);

}  // namespace upper

}  // namespace score_reader::staff_reading
