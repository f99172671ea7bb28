#pragma once
// The state one call of the assembly carries through its stages (attributes, lengths, ties,
// written bars, form signs), and the stages themselves, each in a file of its own.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/boxed.hpp"
#include "score_reader/src/assembly/parts.hpp"
#include "score_reader/src/assembly/values.hpp"

namespace score_reader::assembly {
struct PlacedMarks;
}

namespace score_reader::assembly::stages {

struct Time {
  uint32_t beats = 4;
  uint32_t beat_type = 4;
  bool cut = false;
  bool unprinted = false;
};

struct Attrs {
  std::optional<int32_t> key;
  // A key signature of no standard fifths (sharps and flats mixed, or a letter of the order
  // skipped): its alteration of each letter, C first; `key` then holds 0. Few bars have one, and
  // every bar of every part has its attributes while the score is assembled: kept out of line.
  base::Boxed<notation::Key> key_alters;
  Time time;
  Frac length;
  std::optional<notation::ClefOnLine> clef;
};

// The state of one assembly call.
struct Run {
  PagesView pages;
  const Filter* filter;
  const Marks& marks;
  // Only whether the score can be written is asked: each bar's written voices are let go once
  // their lengths are in `written_lengths`, so a long score's written notes are never all held.
  bool answer_only = false;
  // With `answer_only`: the parts are kept, without their bars, with their staff places; each
  // part's first key written is kept in `first_keys`, as the transposition a name implies is
  // told from it.
  bool keep_parts = false;
  std::vector<std::optional<int32_t>> first_keys;  // per part (answer only)
  std::vector<System> systems;
  std::vector<std::optional<std::string>> names;
  std::size_t positions = 0;
  std::size_t nbars = 0;
  std::vector<std::vector<At>> bars;   // per position
  std::vector<std::size_t> system_of;  // per bar index
  std::vector<std::size_t> system_first;
  std::set<std::size_t> line_starts;
  std::set<std::pair<std::size_t, std::size_t>> movement_starts;  // (page, top staff)
  std::vector<std::vector<BarKey>> bar_keys;
  std::set<Position> dropped;
  std::map<std::size_t, Why> why;

  // Per pass.
  std::vector<Blocker> blockers;
  std::set<Position> blocked;
  std::vector<std::vector<std::optional<Attrs>>> attrs;
  std::map<Position, Frac> padded, overrides;
  std::vector<Frac> bar_length;
  std::vector<std::vector<TiesOut>> ties;
  std::set<Position> no_ties_in, flagged;
  std::vector<musicxml::Part> parts;
  Divisions written_lengths;  // of the bars written and let go (answer only)

  const At& at(std::size_t k, std::size_t j) const { return bars[k][j]; }
  const notation::MeasureMusic* music(std::size_t k, std::size_t j) const {
    return notation::reading_of(at(k, j).measure->music);
  }
  bool is_dropped(std::size_t k, std::size_t j) const { return dropped.count({k, j}) > 0; }

  void block(std::size_t k, std::size_t j, Why w) {
    if (is_dropped(k, j) || blocked.count({k, j})) return;
    const At& a = at(k, j);
    blockers.push_back({a.page, a.staff, a.measure->x0, w});
    blocked.insert({k, j});
  }

  std::vector<std::size_t> staves_of_system(const At& a) const {
    const notation::PageNotation& page = pages[a.page];
    std::vector<std::size_t> out;
    if (a.staff >= page.staves.size()) return out;
    for (std::size_t s = 0; s < page.staves.size(); ++s)
      if (page.staves[s].system == page.staves[a.staff].system) out.push_back(s);
    return out;
  }
};

// The attributes a bar reads itself (key, time, clef), or nothing after blocking it.
std::optional<Attrs> attrs_of(Run& run, std::size_t k, std::size_t j, const std::vector<Frac>& candidates);
// Fills the attributes of bars that say nothing from their neighbours; false when some stay
// unknown.
bool fill_attrs(Run& run);
// Checks the lengths read against those the attributes ask for, padding or blocking bars, and
// lines up the bars of one index across the parts.
void length_rules(Run& run);
// The length of each bar index.
void bar_lengths(Run& run);
// Connects the held notes of each bar to the notes of the bar before.
void connect_ties(Run& run);
// The parts' bars written from the readings, the placed marks and the attributes.
void write_bars(Run& run, const PlacedMarks& placed);
// The one whole-bar rest of a bar left out, written into `b`.
void write_rest(const Run& run, std::size_t j, musicxml::PartBar& b);
// The voices and clef changes of bar j of part k written into `b`; false when the bar is left
// unwritten (blocked, before or by this).
bool write_voices(Run& run, const PlacedMarks& placed, std::size_t k, std::size_t j, musicxml::PartBar& b);
// The page marks placed on the notes of the bars, then the parts' bars written with them.
void write_marked_bars(Run& run);
// The transposition of each part, from its name and key.
void transpositions(Run& run);
// Which jumps the form of a page shows over a bar.
void form_signs(Run& run);
// The lengths a written bar needs whole divisions for: its own, its events' and its held chords'.
void add_lengths(const musicxml::PartBar& b, Divisions& d);
// The assembled score of a run whose stages all passed, or the blocker of a bar whose values no
// division writes; asked for the answer only, a score with no more than its divisions.
std::variant<Built, std::vector<Blocker>> built(Run& run, const std::vector<std::size_t>& original_staves);

// A reading with nothing sounding in it: no note, held note or grace.
inline bool empty_for_attrs(const notation::MeasureMusic& r) {
  return r.notes.empty() && r.held.empty() && r.graces.empty();
}

}  // namespace score_reader::assembly::stages
