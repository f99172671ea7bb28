/*
 * Turns a finished run into the score model and the records that go with it. It first finds
 * divisions that fit all the lengths, since without them there is nothing to return but a blocker.
 * It then derives what needs the whole run, such as the groups, the hidden bars and the playing
 * order, and last moves the parts and records out. The run is therefore spent after a successful
 * full build.
 */
#include "score_reader/src/assembly/run.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "score_reader/src/assembly/played.hpp"
#include "score_reader/src/assembly/values.hpp"

namespace score_reader::assembly::stages {

// Feeds in every length that must come out whole in divisions, including the offsets of chord
// symbols that change while a note is held.
void add_lengths(const musicxml::PartBar& b, Divisions& d) {
  d.add(b.length);
  for (const musicxml::Voice& v : b.voices)
    for (const musicxml::Event& e : v) {
      d.add(e.duration);
      for (const musicxml::Sounding& s : e.notes)
        for (const auto& [offset, chord] : s.held_chords) d.add(offset);
    }
}

namespace {

// Per part, the (page, staff) places its bars lie on, in the order first met.
std::vector<std::vector<std::pair<std::size_t, std::size_t>>> places_of(const Run& run) {
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> out(run.positions);
  for (std::size_t k = 0; k < run.positions; ++k) {
    // The set only filters repeats; the order comes from the push into out.
    std::set<std::pair<std::size_t, std::size_t>> seen;
    for (const At& a : run.bars[k])
      if (seen.insert({a.page, a.staff}).second) out[k].push_back({a.page, a.staff});
  }
  return out;
}

}  // namespace

std::variant<Built, std::vector<Blocker>> built(Run& run, const std::vector<std::size_t>& original_staves) {
  // The bars let go were written in this same order, parts first, so the fold sees the lengths
  // as it would from the kept bars.
  Divisions lengths = run.written_lengths;
  for (const musicxml::Part& p : run.parts)
    for (const musicxml::PartBar& b : p.bars) add_lengths(b, lengths);
  auto div = lengths.result();
  if (!div) {
    // No one bar is to blame, so the blocker points at the first bar of the first position.
    const At& a = run.at(0, 0);
    return std::vector<Blocker>{{a.page, a.staff, a.measure->x0, why(WhyKind::Length, Frac{0, 1})}};
  }
  Built out;
  out.model.divisions = *div;
  // The short answer still carries the divisions, and the parts with their places if they are to
  // be kept.
  if (run.answer_only) {
    if (run.keep_parts) {
      out.staff_places = places_of(run);
      out.model.parts = std::move(run.parts);
    }
    return out;
  }
  // A group is kept only if every system has the same range, so one bracketed on some lines alone
  // is left out. Reads the first system, so there must be one.
  for (const musicxml::StaffRange& g : run.systems[0].groups) {
    bool everywhere = std::all_of(run.systems.begin(), run.systems.end(), [&](const System& s) {
      return std::find(s.groups.begin(), s.groups.end(), g) != s.groups.end();
    });
    if (everywhere) out.model.groups.push_back(g);
  }
  // Several positions can drop the same bar, so bar numbers are sorted and made unique: positions
  // (0,4), (1,4) and (0,2) give 2, 4.
  for (const Position& p : run.dropped) out.dropped_bars.push_back(p.second);
  std::sort(out.dropped_bars.begin(), out.dropped_bars.end());
  out.dropped_bars.erase(std::unique(out.dropped_bars.begin(), out.dropped_bars.end()), out.dropped_bars.end());
  for (std::size_t j = 0; j < run.nbars; ++j)
    for (std::size_t k = 0; k < run.positions; ++k) {
      // bar_keys is indexed by bar and then part, the reverse of the pairs put in hidden. On a
      // page with 4 original staves, staff 4 or above marks the bar as hidden.
      const BarKey& key = run.bar_keys[j][k];
      if (key.page < original_staves.size() && key.staff >= original_staves[key.page]) out.hidden.push_back({k, j});
    }
  // Has to run while the run still owns its parts, which are moved out below.
  form_signs(run);
  {
    // Each column names the measure of every position in one bar. The playing order is worked out
    // once from the columns and copied to all parts, so they repeat together.
    std::vector<Column> columns(run.nbars);
    for (std::size_t j = 0; j < run.nbars; ++j)
      for (std::size_t k = 0; k < run.positions; ++k) columns[j].push_back({run.at(k, j).page, run.at(k, j).index});
    std::vector<std::size_t> played = played_columns(run.pages, columns);
    for (musicxml::Part& p : run.parts) p.played = played;
  }
  out.staff_places = places_of(run);
  // From here the run's members are emptied, so anything that reads them belongs above.
  out.model.parts = std::move(run.parts);
  out.bar_keys = std::move(run.bar_keys);
  out.dropped = std::move(run.dropped);
  out.why = std::move(run.why);
  out.flagged = std::move(run.flagged);
  out.padded = std::move(run.padded);
  return out;
}

}  // namespace score_reader::assembly::stages
