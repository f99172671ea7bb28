/*
 * Looks up printed bars by the number a reader would use, and tells in what order they sound.
 * BarIndex::of takes the numbering from assembly and sorts it once; number_of and locate then
 * search that list. signs gathers the form marks of one bar across its staves, and played_runs
 * feeds the signs of all bars to play_order to unfold the repeats. The index stores positions, not
 * measures, so the pages handed to signs and played_runs must be the ones it was built from.
 */
#include "score_reader/src/patch_engine/bar_index.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "score_reader/src/assembly/numbers.hpp"
#include "score_reader/src/form/form.hpp"
#include "score_reader/src/movements/movements.hpp"

namespace score_reader::patch_engine {

namespace {

// An ending's passes as the bracket's text gives them ("1, 2"): each piece that reads as a small
// whole number, a leading "+" allowed; other pieces say nothing.
std::vector<std::uint8_t> volta_numbers(std::string_view text) {
  std::vector<std::uint8_t> out;
  while (true) {
    const auto cut = text.find(", ");
    std::string_view piece = text.substr(0, cut);
    // std::from_chars does not accept a leading plus, so it is taken off first.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    std::uint8_t n = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
    // A piece counts only if it is read to its last character and fits in 8 bits. "1, 2" gives 1
    // and 2, while "1.", "300" and "1,2" without the space give nothing.
    if (!piece.empty() && ec == std::errc() && end == piece.data() + piece.size()) out.push_back(n);
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 2);
  }
  return out;
}

}  // namespace

BarIndex BarIndex::of(const std::vector<notation::PageNotation>& pages) {
  const assembly::BarNumbers numbers = assembly::number_bars(pages);
  BarIndex out;
  out.count = static_cast<std::size_t>(numbers.count);
  out.refs.reserve(numbers.by_place.size());
  for (const auto& [place, number] : numbers.by_place) {
    const auto staff = static_cast<std::size_t>(pages[place.first].measures[place.second].staff);
    out.refs.push_back({place.first, place.second, staff, static_cast<std::size_t>(number)});
  }
  // One staff holds one measure per number, so (number, staff) orders the refs fully.
  std::stable_sort(out.refs.begin(), out.refs.end(), [](const BarRef& a, const BarRef& b) {
    return std::pair(a.number, a.staff) < std::pair(b.number, b.staff);
  });
  return out;
}

std::optional<std::size_t> BarIndex::number_of(std::size_t page, std::size_t measure) const {
  for (const BarRef& r : refs)
    if (r.page == page && r.measure == measure) return r.number;
  return std::nullopt;
}

std::vector<BarRef> BarIndex::locate(std::size_t number) const {
  std::vector<BarRef> out;
  // The refs are sorted by number and then staff, so the matches come out in staff order without
  // another sort.
  for (const BarRef& r : refs)
    if (r.number == number) out.push_back(r);
  return out;
}

play_order::Signs BarIndex::signs(const std::vector<notation::PageNotation>& pages, std::size_t number,
                                  const std::vector<play_order::SectionStart>& section_starts) const {
  play_order::Signs out;
  const std::vector<BarRef> bar = locate(number);
  if (bar.empty()) return out;
  auto measure_of = [&](const BarRef& r) -> const notation::Measure* {
    if (r.page >= pages.size() || r.measure >= pages[r.page].measures.size()) return nullptr;
    return &pages[r.page].measures[r.measure];
  };
  for (const BarRef& r : bar)
    if (const auto* m = measure_of(r))
      for (const auto& s : section_starts)
        if (s.page == r.page && s.staff == r.staff && s.x0 == m->x0) out.section_start = true;
  // An index outside the pages gets the largest float, so it cannot win over a staff that exists.
  auto top_of = [&](const BarRef& r) {
    if (r.page >= pages.size() || r.staff >= pages[r.page].staves.size()) return std::numeric_limits<float>::max();
    return pages[r.page].staves[r.staff].top;
  };
  // Repeats and endings are taken from the topmost staff of the bar alone, the one with the
  // smallest top since y grows downwards.
  const BarRef* reference = &bar.front();
  for (const BarRef& r : bar)
    if (top_of(r) < top_of(*reference)) reference = &r;
  if (!measure_of(*reference)) return out;
  const form::BarForm f = form::bar_form(pages[reference->page], reference->measure);
  if (f.volta) out.volta = volta_numbers(f.volta->label);
  out.repeat_start = f.repeat_start;
  out.repeat_end = f.repeat_end;
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> BarIndex::played_runs(const std::vector<notation::PageNotation>& pages,
                                                                       std::size_t first, std::size_t last) const {
  // A single bar, or a range given backwards, is returned as it stands without unfolding.
  if (first >= last) return {{first, last}};
  const auto starts = movements::section_starts(pages);
  std::vector<play_order::Signs> all;
  all.reserve(count);
  // The list must hold every bar from 1 in order, because the play order refers to bars by
  // position in it: bar n sits at n - 1.
  for (std::size_t n = 1; n <= count; ++n) all.push_back(signs(pages, n, starts));
  const play_order::PlayedOrder order = play_order::unroll(all);
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  const auto from = std::find(order.bars.begin(), order.bars.end(), first - 1);
  for (auto it = from; it != order.bars.end(); ++it) {
    const auto n = static_cast<std::size_t>(*it) + 1;
    // Bars past the end are skipped without stopping, since a repeat may lead back into the
    // passage. Bars before `first` are kept: for 3 to 4 with a repeat of 1 to 4, the runs are 3-4
    // and 1-4.
    if (n > last) continue;
    // A run grows while numbers follow on and a jump starts a new one. Bars 1 to 4 with 1 and 2
    // repeated give 1-2 and 1-4.
    if (!runs.empty() && runs.back().second + 1 == n)
      runs.back().second = n;
    else
      runs.push_back({n, n});
  }
  // When `first` is not in the play order, the passage falls back to its printed form.
  if (runs.empty()) return {{first, last}};
  return runs;
}

}  // namespace score_reader::patch_engine
