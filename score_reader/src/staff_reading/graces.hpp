#pragma once
// Grace notes: small stemmed chords taken out of the staff's items and hung on the notes they
// lead into (or follow).
#include <optional>
#include <utility>
#include <vector>

#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/staff_reading/voices.hpp"

namespace score_reader::staff_reading {

// The small chords kept among a staff's items by `take`: those with every head between `top` and
// `bottom` that stand in the column of a full-size chord stemmed the other way or of a full-size
// rest (their new indices in `items`, and for each whether it stands beside a chord's notes).
struct InColumn {
  float top = 0, bottom = 0;
  std::vector<std::size_t> items;
  std::vector<bool> beside_notes;
};

// Removes the grace items (stemmed chords with a head smaller than 0.8 of the reference size)
// and renumbers the index lists; returns the grace items in their order. With `in_column`, a small
// chord standing in the column of a full-size chord or rest stays among the items, its new index
// listed there: the bar loop reads it as a note of the bar, or as a grace note when the bar does
// not read with it.
std::vector<Item> take(std::vector<Item>& items, std::span<const G> glyphs, float reference_size,
                       std::vector<std::pair<std::size_t, std::size_t>>& chord_beams,
                       std::vector<std::size_t>& alternative_items, InColumn* in_column = nullptr);

// Small chords read as one line of cue notes over a bar read without them: each starts where the
// one before it ends, the first with the last of the bar's notes at or left of it; a chord whose
// head the page timed (`timed`, a run beamed in from the other staff) takes that onset and value.
// Nothing when two share a column, a head has no pitch, the line runs past the bar, or the line
// is timed only in part or by a run whose time is not known.
// Over a bar of rests only, `rests` (each rest's x, divided by the page scale, and its onset, the
// bar's one line of rests) times the line instead: it enters with the rest nearest its first chord.
std::optional<std::vector<notation::Cue>> cue_line(std::span<const Item> smalls, const notation::MeasureMusic& bar,
                                                   const PitchMap& pitch, const HeadPos& pos, float line_spacing,
                                                   float page_scale, std::span<const TimedCue> timed = {},
                                                   std::span<const std::pair<float, Frac>> rests = {});

struct GraceBar {
  notation::Music& music;
  base::Boxed<notation::MeasureMusic>& partial;
  std::optional<float>& culprit_x;
  base::SlimList<notation::Point>& left_out;
};

// Hangs the bar's grace items on its notes, or reads them as cue notes where they cannot be grace
// notes (a grace of half a bar or longer, more than four before one note, a head in the column of
// one of the bar's notes, a bar of rests only whose one line of rests `rests` gives). On a failure
// the bar becomes `GraceOrCue`; returns whether the reason it replaced was `DoesNotFill`.
bool settle(GraceBar bar, std::span<const Item> graces, const PitchMap& pitch, const HeadPos& pos, float line_spacing,
            float page_scale, std::span<const TimedCue> timed = {},
            std::span<const std::pair<float, Frac>> rests = {});

struct Played {
  base::SlimList<NoteEvent> notes;
  std::vector<std::pair<NoteEvent, notation::Point>> graces;
};
// The bar's notes as they sound with their grace notes played.
Played played(const notation::MeasureMusic& m);

}  // namespace score_reader::staff_reading
