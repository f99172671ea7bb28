#pragma once
// What the voice separation's files share: the onsets of a voice's items by column, items in x
// order, and lists of readings kept free of repeats.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "score_reader/src/staff_reading/separation.hpp"

namespace score_reader::staff_reading {

// The onset an item of one voice takes, at the x of its column.
struct Entry {
  float x = 0;
  Frac on;
};

// Whether `a` stands left of `b`.
bool by_x(const Item* a, const Item* b);
// Onset of every item of one voice (sorted by x): an item within `tol` of its column's first item
// shares the column's onset; a whole-bar rest lasts `whole_len` when that is known.
std::optional<std::vector<Entry>> entries_of(Items sorted, std::optional<Frac> whole_len, float tol);
bool shift_by(std::vector<Entry>& entries, std::vector<Timed>& notes, Frac d);
bool coincides(const Entry& e, std::span<const Entry> others, float tol);
// Entries of two voices that stand in one column must start together.
bool columns_agree(Items a, std::span<const Entry> ea, Items b, std::span<const Entry> eb, float tol, bool skip_whole);
std::vector<uint8_t> pitches_of(const Item& it, const PitchMap& pitch);
// The items in x order, ties kept in their given order.
std::vector<const Item*> sorted_copy(Items items);
// Whether two readings have the same notes: pitch, onset and duration.
bool same_events(const std::vector<Timed>& a, const std::vector<Timed>& b);
// Adds the reading unless one of the same length and notes is listed already.
void add_unique(std::vector<Reading>& out, Reading r);
// The indexes of the items that are rests or chords of no known stem direction.
std::vector<std::size_t> unstemmed_of(Items items);

}  // namespace score_reader::staff_reading
