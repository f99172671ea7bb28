#pragma once
// Voice separation of one bar: one voice, then two voices by stem direction with the free items
// (rests and stemless chords) tried in either voice, then three voices, then an exhaustive search
// over voice assignments; and a reading along a time line that decides voices afterwards.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "score_reader/src/staff_reading/voices.hpp"

namespace score_reader::staff_reading {

using Accept = std::function<bool(Frac)>;
using Items = std::span<const Item* const>;

// Printed centre of a head in page points (x, y), for heads printed side by side.
using HeadAt = std::function<notation::Point(std::size_t)>;

// One voice read column by column: a column takes the following items less than `tol` right of
// its first item, and all of them must have the column's value. A bar of a single whole-bar rest
// lasts `override_len`, else `whole_len`, else its own value. Nothing when a head has no pitch,
// the column values differ, or an onset sum does not fit.
std::optional<Reading> column_voice(Items sorted, uint8_t voice, std::optional<Frac> override_len,
                                    std::optional<Frac> whole_len, const PitchMap& pitch, float tol);

// Whether a voice whose last item (before `index`) has the value d, ending at `onset`, would
// reach `target` with one or two more augmentation dots.
bool a_dot_short(Items items, std::size_t index, Frac onset, Frac target);

// Bar readings (length, notes) of two voices: 0 upper, 1 lower. `unstemmed` indexes `items`.
// Modes: 0 equal lengths; 1 the shorter voice enters late; 2 it stops early; 3 equal lengths with
// rests shared by both voices; 4 and 5 as 1 and 2 with stricter order tests and heads printed
// side by side taken as one column.
std::vector<Reading> two_voices(Items items, std::span<const std::size_t> unstemmed, std::optional<Frac> expected,
                                const Accept& accept, float tol, const PitchMap& pitch, uint8_t mode,
                                const HeadAt* heads = nullptr);

// Three voices: some chords not stemmed up form a third voice; variants 0 (voices 0 and 1 equal),
// 1 (voice 1 may enter late) and 2 (voice 1 enters after a rest); with `columns`, stacked rests
// go to different voices and voices do not cross.
std::vector<Reading> three_voices(Items items, std::optional<Frac> expected, const Accept& accept,
                                  const PitchMap& pitch, uint8_t variant, bool columns, float tol, bool option);

// The exhaustive search over voice assignments of items sorted by x, bounded by a step budget
// and a count of results.
struct Search {
  static constexpr uint64_t budget = 200000;
  static constexpr std::size_t most_results = 9;
  struct Voice {
    std::optional<std::size_t> last;
    Frac end;
    std::optional<bool> up;
  };
  std::vector<const Item*> items;
  Frac expected;
  std::size_t most_voices = 2;
  float near = 0, far = 0;
  uint64_t steps = 0;
  std::vector<Frac> onset;
  std::vector<uint8_t> voice_of;
  std::vector<Voice> voices;
  std::vector<std::vector<std::pair<uint8_t, Frac>>> results;

  Search(std::vector<const Item*> sorted, Frac expected, std::size_t most_voices, float tol);
  void go(std::size_t index);
  bool exceeded() const { return steps > budget; }
};

// The readings of the search (two voices first, then three); empty beyond 40 items or when the
// budget ran out.
std::vector<Reading> search_readings(Items sorted, Frac expected, const PitchMap& pitch, float tol);

struct CascadeInput {
  Items items;  // in the caller's order
  std::optional<Frac> expected;
  bool short_bars = false;
  const PitchMap* pitch = nullptr;
  bool search = true;
  bool option = false;
  float sp = 1;
};

struct OneVoice {
  Reading reading;
};
using CascadeOutcome = std::variant<OneVoice, Unplayable, std::vector<Reading>>;

// One voice, two, three, then the search, in a fixed order; the first that finds readings wins.
CascadeOutcome cascade(const CascadeInput& in);

// While one lives on a thread, the bars read there keep what their voices read as: a staff read
// again with a few symbols more reads its other bars from it. What a bar reads as depends only on
// its items, their heads' pitches and the bar's terms, which are what it is kept by, so a bar
// read from it reads as it would again. One at a time a thread; a nested one is the same.
class BarVoiceMemory {
 public:
  BarVoiceMemory();
  ~BarVoiceMemory();
  BarVoiceMemory(const BarVoiceMemory&) = delete;
  BarVoiceMemory& operator=(const BarVoiceMemory&) = delete;
  struct Kept;

 private:
  Kept* kept_ = nullptr;  // null when an outer one keeps the bars
};

// The bar read as voices: one reading, or a refusal (`DoesNotFill`, `Ambiguous`) with the
// readings that disagreed.
VoiceResult separate(const CascadeInput& in);

// Narrower readers: exactly one reading or nothing.
std::optional<Reading> early_stop(Items items, std::optional<Frac> expected, const PitchMap& pitch, const HeadAt& heads,
                                  float sp);
std::optional<Reading> late_entry(Items items, std::optional<Frac> expected, const PitchMap& pitch, const HeadAt& heads,
                                  float sp);
std::optional<Reading> sharing_rests(Items items, std::optional<Frac> expected, const PitchMap& pitch, float sp);

// A rest between an up-stem and a down-stem chord taken out, the rest read as two voices. At
// most `silent_layer_most` free items are tried, so the assignment count stays small.
inline constexpr std::size_t silent_layer_most = 10;
std::optional<Reading> silent_layer(Items items, std::optional<Frac> expected, const PitchMap& pitch, float sp);

// Columns laid on a time line (each starting where the earliest sounding note ends), then dealt
// to voices by continuity; neighbouring columns that may be one are tried both ways, except a
// column of one of the `between_beamed` rests (rests under a beam between two of its notes),
// which stands apart from its neighbours.
std::vector<Reading> timeline(Items items, Frac length, const PitchMap& pitch, float tol, Items between_beamed = {});

// Writes the bar's items to standard error when SCORE_READER_DEBUG is set.
void debug_items(Items items, std::optional<Frac> expected, const PitchMap& pitch);

}  // namespace score_reader::staff_reading
