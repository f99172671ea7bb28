#pragma once
// The page readings of a score assembled into parts and bars: one part per staff position of the
// score's main layout, each bar with its written voices, key, time, clef, length, number and
// layout breaks, and the bookkeeping of which bars are left out and why.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "score_reader/src/assembly/bar.hpp"
#include "score_reader/src/assembly/cleanup.hpp"
#include "score_reader/src/assembly/transpose.hpp"
#include "score_reader/src/musicxml/assembly.hpp"

namespace score_reader::assembly {

using musicxml::BarKey;

// One bar of one staff on a page.
struct At {
  const notation::Measure* measure = nullptr;
  std::size_t page = 0;
  std::size_t staff = 0;
  std::size_t index = 0;  // in the page's measures
};

struct System {
  std::vector<std::vector<At>> bars;  // per staff position, top first
  std::vector<musicxml::StaffRange> groups;
  std::size_t page = 0;
  std::size_t top = 0;  // staff index of the top staff
};

// A place that keeps the score from being written.
struct Blocker {
  std::size_t page = 0;
  std::size_t staff = 0;
  float x = 0;
  Why why;
};

using Position = std::pair<std::size_t, std::size_t>;  // (staff position, bar index)

struct Built {
  musicxml::Model model;
  std::vector<std::size_t> dropped_bars;
  std::vector<std::vector<BarKey>> bar_keys;  // per bar index, per position
  std::set<Position> dropped;
  std::map<std::size_t, Why> why;
  std::set<Position> flagged;
  std::map<Position, Frac> padded;
  std::vector<Position> hidden;
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> staff_places;  // per part: (page, staff)
};

using Filter = std::function<bool(const BarKey&)>;

// Marks anchored to notes, placed by the assembly.
struct Marks {
  bool fingerings = false;
  bool anchored = false;  // slurs, articulations, dynamics, lyrics, chords and hairpins of the pages
};

// The bars of a staff: its measures that are real bars, in measure order.
std::vector<At> staff_bars(const notation::PageNotation& page, std::size_t page_index, std::size_t staff);
// The bars of a system's staves, realigned through overlaps when their counts differ.
std::vector<std::vector<At>> system_bars(const notation::PageNotation& page, std::size_t page_index,
                                         const std::vector<std::size_t>& staves);
// The staves of each system of a page, ordered by their top edge; systems by number.
std::vector<std::vector<std::size_t>> page_systems(const notation::PageNotation& page);

struct Systems {
  std::vector<System> systems;
  std::vector<std::optional<std::string>> names;
  std::vector<Blocker> blockers;
};
Systems systems(PagesView pages, std::optional<std::size_t> main);

// Bar lengths of a score without printed time signatures: those of more than a quarter of the bars.
std::vector<Frac> unprinted_meters(const std::vector<System>& systems);
// The notes of the previous bar that a held note may continue: (from held, index).
std::vector<std::pair<bool, std::size_t>> ties_into(const notation::MeasureMusic& previous,
                                                    const notation::NoteEvent& held);

std::map<std::size_t, std::size_t> bars_by_staff_count(PagesView pages);
std::optional<std::size_t> main_of(const std::map<std::size_t, std::size_t>& totals);
std::optional<std::size_t> main_layout(PagesView pages);

// The fifths of a key signature given as seven alterations, when it is a standard one.
std::optional<int32_t> fifths_of(const notation::Key& key);

// The systems whose staff count is not the main one.
musicxml::StaffLayout layout(PagesView prepared);

// Assembles the prepared pages. `original_staves` holds each page's staff count before hidden
// staves were added (empty: none were).
std::variant<Built, std::vector<Blocker>> assemble(PagesView pages, const std::vector<std::size_t>& original_staves,
                                                   const Filter* filter, const Marks& marks);
// The parts `assemble` finds (names, transpositions) and their staff places, or its blockers,
// holding no written bar: the model's parts have none, and nothing else of the model is made.
std::variant<Built, std::vector<Blocker>> parts_of(PagesView pages, const std::vector<std::size_t>& original_staves,
                                                   const Filter* filter, const Marks& marks);
// What `assemble` answers of whether the pages can be written (nothing when they can, else the
// same places), without holding the written score: each bar's voices go once their lengths are known.
std::optional<std::vector<Blocker>> blockers(PagesView pages, const std::vector<std::size_t>& original_staves,
                                             const Filter* filter, const Marks& marks);

}  // namespace score_reader::assembly
