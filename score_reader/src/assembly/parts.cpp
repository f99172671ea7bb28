/*
 * Takes a score's pages through the whole assembly: staves are lined up into systems, flattened
 * into one bar list per staff position, and passed through stages that share one Run. Between
 * stages a checkpoint reads the blockers collected so far and lets the work go on, ends it, or
 * drops the blocked bars and starts the stages again. The public functions differ in the flags
 * they pass and in how much of the result they hand back.
 */
#include "score_reader/src/assembly/parts.hpp"

#include <algorithm>

#include "score_reader/src/assembly/run.hpp"
#include "score_reader/src/movements/movements.hpp"

namespace score_reader::assembly {

using stages::Attrs;
using stages::Run;

namespace {

// Clean lets the stages go on, Again restarts them with the blocked bars dropped, and Failed ends
// the assembly with the run's blockers.
enum class Checked : uint8_t { Clean, Again, Failed };

// Without a filter a single blocker is enough to fail. With one, each blocker is traced to the
// first bar index that has a key near its place, so that the reason can be kept for that bar, and
// the blocked positions are then dropped.
Checked checkpoint(Run& run) {
  if (run.blockers.empty()) return Checked::Clean;
  if (!run.filter) return Checked::Failed;
  for (const Blocker& bl : run.blockers) {
    std::optional<std::size_t> at;
    for (std::size_t j = 0; j < run.bar_keys.size() && !at; ++j)
      for (const BarKey& key : run.bar_keys[j])
        if (key.near(bl.page, bl.staff, bl.x)) {
          at = j;
          break;
        }
    // A blocker near no bar records no reason, but the restart still happens.
    if (!at) continue;
    bool ours = std::any_of(run.blocked.begin(), run.blocked.end(), [&](const Position& p) { return p.second == *at; });
    // A bar that already has a reason keeps it, including one from an earlier attempt.
    if (ours) run.why.try_emplace(*at, bl.why);
  }
  run.dropped.insert(run.blocked.begin(), run.blocked.end());
  return Checked::Again;
}

std::variant<Built, std::vector<Blocker>> assembled(PagesView pages, const std::vector<std::size_t>& original_staves,
                                                    const Filter* filter, const Marks& marks, bool answer_only,
                                                    bool keep_parts = false) {
  std::optional<std::size_t> main = filter ? main_layout(pages) : std::nullopt;
  Systems found = systems(pages, main);
  Run run{pages, filter, marks};
  run.answer_only = answer_only;
  run.keep_parts = keep_parts;
  run.systems = std::move(found.systems);
  run.names = std::move(found.names);
  for (const movements::MovementStart& m : movements::movement_starts(pages))
    run.movement_starts.insert({m.page, m.top_staff});
  std::vector<Blocker> early = std::move(found.blockers);
  for (const System& s : run.systems) {
    std::size_t top = s.bars[0].size();
    for (std::size_t i = 1; i < s.bars.size(); ++i)
      if (s.bars[i].size() != top) {
        // The blocker points at the first bar of the staff that differs. If that staff has no
        // bars, the top staff must have some, as the counts differ, and its first bar is used. One
        // blocker per system is enough.
        const At* first = !s.bars[i].empty() ? &s.bars[i][0] : top > 0 ? &s.bars[0][0] : nullptr;
        if (first) early.push_back({first->page, first->staff, first->measure->x0, why(WhyKind::LineUp)});
        break;
      }
  }
  if (run.systems.empty()) {
    early.push_back({0, 0, 0, why(WhyKind::NoMusic)});
    return early;
  }
  // Staves that disagree on their bars cannot be laid side by side: the score stops here with or
  // without a filter.
  if (!early.empty()) return early;
  run.positions = run.names.size();
  run.bars.assign(run.positions, {});
  // Each part's list of bars made at its length: a long score's would otherwise hold up to twice.
  for (std::size_t k = 0; k < run.positions; ++k) {
    std::size_t count = 0;
    for (const System& s : run.systems) count += s.bars[k].size();
    run.bars[k].reserve(count);
  }
  for (std::size_t s = 0; s < run.systems.size(); ++s) {
    // Systems of 4 and 3 bars give first indices 0 and 4, a line start at 4, and a system_of list
    // of four 0s and three 1s.
    run.system_first.push_back(run.bars[0].size());
    if (s > 0) run.line_starts.insert(run.bars[0].size());
    for (std::size_t k = 0; k < run.positions; ++k)
      for (const At& a : run.systems[s].bars[k]) run.bars[k].push_back(a);
    run.system_of.resize(run.bars[0].size(), s);
  }
  // A first system without bars would let the second one start at index 0 as well, and the score's
  // opening is not a line start.
  run.line_starts.erase(0);
  run.nbars = run.bars[0].size();
  run.bar_keys.assign(run.nbars, std::vector<BarKey>(run.positions));
  for (std::size_t j = 0; j < run.nbars; ++j)
    for (std::size_t k = 0; k < run.positions; ++k) {
      const At& a = run.at(k, j);
      run.bar_keys[j][k] = BarKey{a.page, a.staff, a.measure->x0};
      // The filter answers true for bars to keep; a refused bar is dropped at its own staff
      // position only.
      if (filter && !(*filter)(run.bar_keys[j][k])) run.dropped.insert({k, j});
    }
  auto unprinted = unprinted_meters(run.systems);
  // Each attempt starts from cleared working state, while the dropped bars and their reasons carry
  // over. That is what makes a restart differ from the attempt before it.
  for (;;) {
    run.blockers.clear();
    run.blocked.clear();
    run.padded.clear();
    run.overrides.clear();
    run.no_ties_in.clear();
    run.flagged.clear();
    run.attrs.assign(run.positions, std::vector<std::optional<Attrs>>(run.nbars));
    for (std::size_t s = 0; s < run.systems.size(); ++s) {
      std::size_t end = s + 1 < run.systems.size() ? run.system_first[s + 1] : run.nbars;
      for (std::size_t k = 0; k < run.positions; ++k)
        for (std::size_t j = run.system_first[s]; j < end; ++j) run.attrs[k][j] = attrs_of(run, k, j, unprinted);
    }
    Checked c = checkpoint(run);
    if (c == Checked::Failed) return run.blockers;
    if (c == Checked::Again) continue;
    // A failure here ends the assembly even with a filter, as it does not go through the
    // checkpoint.
    if (!fill_attrs(run)) return run.blockers;
    length_rules(run);
    c = checkpoint(run);
    if (c == Checked::Failed) return run.blockers;
    if (c == Checked::Again) continue;
    bar_lengths(run);
    connect_ties(run);
    c = checkpoint(run);
    if (c == Checked::Failed) return run.blockers;
    if (c == Checked::Again) continue;
    write_marked_bars(run);
    // The keys are looked up in the bars of the run's parts, so this step comes after the bars are
    // written.
    transpositions(run);
    c = checkpoint(run);
    if (c == Checked::Failed) return run.blockers;
    if (c == Checked::Again) continue;
    break;
  }
  return built(run, original_staves);
}

}  // namespace

std::variant<Built, std::vector<Blocker>> assemble(PagesView pages, const std::vector<std::size_t>& original_staves,
                                                   const Filter* filter, const Marks& marks) {
  return assembled(pages, original_staves, filter, marks, false);
}

std::variant<Built, std::vector<Blocker>> parts_of(PagesView pages, const std::vector<std::size_t>& original_staves,
                                                   const Filter* filter, const Marks& marks) {
  // The second flag asks for the parts to be kept, which sets this apart from the plain yes-or-no
  // run in blockers.
  return assembled(pages, original_staves, filter, marks, true, true);
}

std::optional<std::vector<Blocker>> blockers(PagesView pages, const std::vector<std::size_t>& original_staves,
                                             const Filter* filter, const Marks& marks) {
  auto r = assembled(pages, original_staves, filter, marks, true);
  // Index 0 is the built score, which is discarded: the caller only learns that nothing blocks it.
  if (r.index() == 0) return std::nullopt;
  return std::move(std::get<1>(r));
}

}  // namespace score_reader::assembly
