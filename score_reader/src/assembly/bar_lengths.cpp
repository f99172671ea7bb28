/*
 * Settles how long each bar of the run is, given the length read from its notes and the nominal
 * length in force. length_rules works in passes that share state in the run: it blocks or pads
 * bars that disagree with their nominal length, gives empty bars the length of their neighbours in
 * the column, and then blocks columns whose positions still differ. Its decisions are left as
 * overrides, padded entries and blocked positions. bar_lengths reads those overrides to pick one
 * length per bar, so it has to come after length_rules.
 */
#include "score_reader/src/assembly/run.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/assembly/bar.hpp"

namespace score_reader::assembly::stages {

using notation::Measure;
using notation::MeasureMusic;
using notation::PageNotation;

namespace {

// A bar with notes tied into it counts as content even when it is otherwise empty, so its length
// is not replaced.
bool content_free(const MeasureMusic& r) { return empty_for_attrs(r) && r.tied.empty(); }

// Looks for a repeat sign within 0.01 of x on a staff of a's system, so a sign found on one staff
// serves the whole system. With end_only, signs that merely start a repeat are passed over.
bool near_repeat(const Run& run, const At& a, float x, bool end_only) {
  const PageNotation& page = run.pages[a.page];
  auto staves = run.staves_of_system(a);
  for (const auto& r : page.form.repeats)
    if ((!end_only || r.end) && std::find(staves.begin(), staves.end(), r.staff) != staves.end() &&
        std::fabs(r.x - x) < 0.01f)
      return true;
  return false;
}

// Whether a bar read shorter than nominal may stay short. Reasons are tried from the page first
// (repeat, volta, line break, movement start), then from the other positions of the same bar.
bool exempt(const Run& run, std::size_t k, std::size_t j, Frac read, Frac nominal) {
  const At& a = run.at(k, j);
  const Measure& m = *a.measure;
  if (near_repeat(run, a, m.x0, false) || near_repeat(run, a, m.x1, false)) return true;
  auto staves = run.staves_of_system(a);
  for (const auto& v : run.pages[a.page].form.voltas)
    if (std::find(staves.begin(), staves.end(), v.staff) != staves.end() &&
        std::fmin(v.x1, m.x1) - std::fmax(v.x0, m.x0) > 0.5f * (m.x1 - m.x0))
      return true;
  // Gives the read and nominal lengths of a neighbouring bar in the same position, or nothing when
  // either is missing.
  auto other = [&](std::size_t i) -> std::optional<std::pair<Frac, Frac>> {
    const MeasureMusic* r = run.music(k, i);
    if (!r || !run.attrs[k][i]) return std::nullopt;
    return std::pair{r->length, run.attrs[k][i]->length};
  };
  // A bar split by a line break: the two pieces must share the nominal length and add up to it
  // exactly. With nominal 1, a bar read as 3/4 is excused when the next line opens with 1/4; the
  // test below does the same from the second piece.
  if (j + 1 < run.nbars && run.line_starts.count(j + 1))
    if (auto o = other(j + 1); o && o->second == nominal && o->first < nominal && read + o->first == nominal)
      return true;
  if (j > 0 && run.line_starts.count(j)) {
    if (auto o = other(j - 1); o && o->second == nominal && o->first < nominal && read + o->first == nominal)
      return true;
    if (near_repeat(run, run.at(k, j - 1), run.at(k, j - 1).measure->x1, true)) return true;
  }
  if (j > 0 && run.line_starts.count(j)) {
    const System& sys = run.systems[run.system_of[j]];
    if (run.movement_starts.count({sys.page, sys.top})) return true;
  }
  // Last resort: at least two positions have a reading here and all of them give the same short
  // length. One reader alone proves nothing.
  std::size_t readers = 0;
  bool all_equal = true;
  for (std::size_t o = 0; o < run.positions; ++o) {
    if (run.is_dropped(o, j)) continue;
    const MeasureMusic* r = run.music(o, j);
    if (!r) continue;
    ++readers;
    if (r->length != read) all_equal = false;
  }
  return readers >= 2 && all_equal;
}

}  // namespace

// The passes depend on their order: padding must be in the overrides before the positions of a bar
// are compared, and the final line-up check must see the results of all the others.
void length_rules(Run& run) {
  for (std::size_t k = 0; k < run.positions; ++k)
    for (std::size_t j = 0; j < run.nbars; ++j) {
      if (run.is_dropped(k, j)) continue;
      const MeasureMusic* r = run.music(k, j);
      if (!r) continue;
      Frac read = r->length, nominal = run.attrs[k][j]->length;
      if (read == nominal) continue;
      // Too long is blocked outright, before any exemption is tried; the exemptions cover short
      // bars alone.
      if (read > nominal) {
        run.block(k, j, why(WhyKind::BarLength));
        continue;
      }
      if (exempt(run, k, j, read, nominal)) continue;
      // The first and last bars may be short without a reason, so an upbeat of 1/4 in a piece of
      // nominal length 1 keeps its 1/4 here.
      if (j == 0 || j + 1 == run.nbars) continue;
      // Padding needs a bar that has some length and ties nothing onward: time added after a tied
      // note would part it from its continuation.
      if (run.filter && read.num != 0 && r->tied_out.empty()) {
        run.padded[{k, j}] = read;
        continue;
      }
      run.block(k, j, why(WhyKind::BarLength));
    }
  // padded keeps the length that was read, overrides the length to write.
  for (const auto& [at, len] : run.padded) run.overrides[at] = run.attrs[at.first][at.second]->length;
  auto live = [&](std::size_t k, std::size_t j) { return !run.is_dropped(k, j) && !run.blocked.count({k, j}); };
  // An override wins over the reading, and the nominal length stands in where there is no reading.
  auto len_of = [&](std::size_t k, std::size_t j) {
    auto it = run.overrides.find({k, j});
    if (it != run.overrides.end()) return it->second;
    const MeasureMusic* r = run.music(k, j);
    return r ? r->length : run.attrs[k][j]->length;
  };
  // When the live positions with content agree on a length, the empty ones take it: beside staves
  // of 3/4, an empty bar read as 1 becomes 3/4. If they disagree, nothing is changed here.
  for (std::size_t j = 0; j < run.nbars; ++j) {
    std::optional<Frac> L;
    bool one = true, any = false;
    for (std::size_t k = 0; k < run.positions; ++k) {
      if (!live(k, j)) continue;
      const MeasureMusic* r = run.music(k, j);
      if (!r || content_free(*r)) continue;
      Frac l = len_of(k, j);
      if (any && *L != l) one = false;
      L = l;
      any = true;
    }
    if (!any || !one) continue;
    for (std::size_t k = 0; k < run.positions; ++k) {
      if (!live(k, j)) continue;
      const MeasureMusic* r = run.music(k, j);
      if (r && content_free(*r) && r->length != *L) run.overrides[{k, j}] = *L;
    }
  }
  if (run.filter)
    for (std::size_t j = 0; j < run.nbars; ++j) {
      // A vote per bar: the most common length wins and shorter positions are padded up to it.
      std::map<Frac, std::size_t, FracLess> count;
      for (std::size_t k = 0; k < run.positions; ++k)
        if (live(k, j)) ++count[len_of(k, j)];
      if (count.empty()) continue;
      std::vector<std::pair<Frac, std::size_t>> order(count.begin(), count.end());
      std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
      // The winner needs two votes and a clear lead: 3 against 1 passes, 2 against 2 does not.
      if (order[0].second < 2 || (order.size() > 1 && order[1].second >= order[0].second)) continue;
      Frac M = order[0].first;
      bool fits = true;
      std::vector<std::size_t> minority;
      for (std::size_t k = 0; k < run.positions; ++k) {
        if (!live(k, j)) continue;
        Frac l = len_of(k, j);
        if (l == M) continue;
        const MeasureMusic* r = run.music(k, j);
        // One position that is longer than M, or that ties a note onward, cancels the padding for
        // the whole bar.
        if (l < M && (!r || r->tied_out.empty()))
          minority.push_back(k);
        else
          fits = false;
      }
      if (!fits) continue;
      for (std::size_t k : minority) {
        // The length is noted before the override goes in, since len_of would return M afterwards.
        run.padded[{k, j}] = len_of(k, j);
        run.overrides[{k, j}] = M;
      }
    }
  for (std::size_t j = 0; j < run.nbars; ++j) {
    std::optional<Frac> first;
    bool differ = false;
    for (std::size_t k = 0; k < run.positions; ++k) {
      if (!live(k, j)) continue;
      Frac l = len_of(k, j);
      if (!first)
        first = l;
      else if (l != *first)
        differ = true;
    }
    if (!differ) continue;
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < run.positions; ++k)
      if (live(k, j)) at.push_back(k);
    for (std::size_t k : at) {
      const At& a = run.at(k, j);
      run.blockers.push_back({a.page, a.staff, a.measure->x0, why(WhyKind::LineUp)});
    }
    // A mismatch does not tell which position is wrong, so every position not dropped is blocked,
    // including those that agreed.
    for (std::size_t k = 0; k < run.positions; ++k)
      if (!run.is_dropped(k, j)) run.blocked.insert({k, j});
  }
}

// Takes each bar's length from its first position that is not dropped; after length_rules, the
// live positions of a bar agree.
void bar_lengths(Run& run) {
  run.bar_length.assign(run.nbars, Frac{});
  for (std::size_t j = 0; j < run.nbars; ++j) {
    bool found = false;
    for (std::size_t k = 0; k < run.positions && !found; ++k) {
      if (run.is_dropped(k, j)) continue;
      auto it = run.overrides.find({k, j});
      const MeasureMusic* r = run.music(k, j);
      run.bar_length[j] = it != run.overrides.end() ? it->second : r ? r->length : run.attrs[k][j]->length;
      found = true;
    }
    if (found) continue;
    // All positions were dropped, so position 0's nominal length is used. A first or last bar may
    // still be short: the first position with a reading decides, and the others are not consulted.
    Frac nominal = run.attrs[0][j]->length;
    run.bar_length[j] = nominal;
    if (j == 0 || j + 1 == run.nbars)
      for (std::size_t k = 0; k < run.positions; ++k)
        if (const MeasureMusic* r = run.music(k, j)) {
          if (r->length < nominal) run.bar_length[j] = r->length;
          break;
        }
  }
}

}  // namespace score_reader::assembly::stages
