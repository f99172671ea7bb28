#pragma once
// Placing the pages' marks on the notes of the assembled bars: where a mark's note falls among the
// bars, and a step for each kind of mark (fingerings, slurs, lyrics, articulations, dynamics and
// chord symbols, hairpins), each in a file of its own.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "score_reader/src/assembly/marks.hpp"

namespace score_reader::assembly::placing {

struct Located {
  std::size_t part = 0, bar = 0, note = 0;
  Frac onset;
};

// The note of the bars that a note key names, unless its bar is left out or blocked, or two of its
// notes answer.
struct Locator {
  using Address = std::tuple<std::size_t, std::size_t, uint32_t>;  // page, staff, the bar's left edge (bits)
  // Each bar's address and place, sorted by address, the first bar of an address alone (a sorted
  // list: one is made for every bar of a long score).
  std::vector<std::pair<Address, Position>> where;
  const std::vector<std::vector<At>>& bars;
  const std::set<Position>& dropped;
  const std::set<Position>& blocked;

  std::optional<Located> operator()(const NoteKey& k) const;
};

inline bool before(const Located& a, std::size_t bar, Frac onset) {
  return a.bar < bar || (a.bar == bar && a.onset < onset);
}

// Gives each fingering of the pages to the nearest note head of the bars, unless another head is
// nearly as near; two of one kind on a note cancel each other.
void place_fingerings(PagesView pages, const std::vector<std::vector<At>>& bars, const std::set<Position>& dropped,
                      const std::set<Position>& blocked, PlacedMarks& out);
// Slurs: numbers 1 and 2 per part, a stop releasing its number before a start at the same place.
void place_slurs(const Anchored& a, const Locator& locate, PlacedMarks& out);
// Lyrics: a verse given twice on one note is dropped; verses in order.
void place_lyrics(const Anchored& a, const Locator& locate, PlacedMarks& out);
// Articulations: distinct names, in a fixed order after any others.
void place_articulations(const Anchored& a, const Locator& locate, PlacedMarks& out);
// Dynamics and chord symbols: a note keeps one only when every record placed on it agrees.
void place_dynamics_and_chords(const Anchored& a, const Locator& locate, PlacedMarks& out);
// Hairpins: never overlapping within a part.
void place_hairpins(const Anchored& a, const Locator& locate, PlacedMarks& out);

}  // namespace score_reader::assembly::placing
