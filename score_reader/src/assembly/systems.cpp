/*
 * Groups the measures of each page into systems of parallel staves and finds which staff count
 * dominates. page_systems orders the staves and system_bars lists their bars; systems keeps the
 * systems that fit one layout, while main_layout and layout compare staff counts by the bars they
 * hold. Separate helpers deal with meters, ties and key signatures. The At entries point into the
 * pages' measures, so the pages must outlive them unchanged.
 */
#include "score_reader/src/assembly/parts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "score_reader/src/assembly/hidden.hpp"

namespace score_reader::assembly {

using notation::Measure;
using notation::MeasureMusic;
using notation::PageNotation;

namespace {

// The shared width of two measures, negative when they lie apart.
float overlap(const Measure& a, const Measure& b) { return std::fmin(a.x1, b.x1) - std::fmax(a.x0, b.x0); }

}  // namespace

std::vector<At> staff_bars(const PageNotation& page, std::size_t page_index, std::size_t staff) {
  std::vector<At> out;
  auto counts = [&](std::size_t i) { return page.measures[i].staff == staff && !page.not_a_bar(i); };
  std::size_t count = 0;
  for (std::size_t i = 0; i < page.measures.size(); ++i) count += counts(i) ? 1 : 0;
  out.reserve(count);
  for (std::size_t i = 0; i < page.measures.size(); ++i)
    if (counts(i)) out.push_back({&page.measures[i], page_index, staff, i});
  return out;
}

// When the staves disagree on their number of bars, a second pass takes back measures marked as no
// bar if a bar of another staff stands at the same place. The counts may still differ afterwards,
// so callers that need even systems check for themselves.
std::vector<std::vector<At>> system_bars(const PageNotation& page, std::size_t page_index,
                                         const std::vector<std::size_t>& staves) {
  std::vector<std::vector<At>> first;
  for (std::size_t s : staves) first.push_back(staff_bars(page, page_index, s));
  bool same = std::all_of(first.begin(), first.end(), [&](const auto& l) { return l.size() == first[0].size(); });
  if (first.empty() || same) return first;
  std::vector<std::vector<At>> second;
  for (std::size_t si = 0; si < staves.size(); ++si) {
    std::vector<At> list;
    for (std::size_t i = 0; i < page.measures.size(); ++i) {
      const Measure& m = page.measures[i];
      if (m.staff != staves[si]) continue;
      bool take = !page.not_a_bar(i);
      for (std::size_t o = 0; !take && o < first.size(); ++o) {
        if (o == si) continue;
        for (const At& b : first[o]) {
          float narrower = std::fmin(m.x1 - m.x0, b.measure->x1 - b.measure->x0);
          // Half of the narrower width decides: a measure over 100 to 200 and a bar over 140 to
          // 300 share 60, more than 50, so the measure is taken.
          if (overlap(m, *b.measure) > 0.5f * narrower) {
            take = true;
            break;
          }
        }
      }
      if (take) list.push_back({&m, page_index, staves[si], i});
    }
    second.push_back(std::move(list));
  }
  return second;
}

// Systems come out by ascending system number, each with its staves from top to bottom; staves
// with equal tops keep their page order.
std::vector<std::vector<std::size_t>> page_systems(const PageNotation& page) {
  std::map<uint64_t, std::vector<std::size_t>> by;
  for (std::size_t s = 0; s < page.staves.size(); ++s) by[page.staves[s].system].push_back(s);
  std::vector<std::vector<std::size_t>> out;
  for (auto& [n, staves] : by) {
    std::stable_sort(staves.begin(), staves.end(), [&](std::size_t a, std::size_t b) {
      float ta = page.staves[a].top, tb = page.staves[b].top;
      // A total order on floats: NaN last.
      if (std::isnan(ta) || std::isnan(tb)) return !std::isnan(ta) && std::isnan(tb);
      return ta < tb;
    });
    out.push_back(std::move(staves));
  }
  return out;
}

// With `main` given, systems of another staff count are skipped silently. Without it the first
// system that has bars sets the count, and a later one that differs becomes a blocker instead of a
// system.
Systems systems(PagesView pages, std::optional<std::size_t> main) {
  Systems out;
  bool named = false;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const PageNotation& page = pages[p];
    for (const auto& staves : page_systems(page)) {
      auto bars = system_bars(page, p, staves);
      if (std::all_of(bars.begin(), bars.end(), [](const auto& l) { return l.empty(); })) continue;
      if (main && staves.size() != *main) continue;
      if (!named) {
        for (std::size_t s : staves) out.names.push_back(page.staves[s].name);
        named = true;
      } else if (staves.size() != out.names.size()) {
        out.blockers.push_back({p, staves.front(), page.staves[staves.front()].x0, why(WhyKind::Staves)});
        continue;
      } else {
        // A part's name is the first one printed for it, so a later system only fills the gaps.
        for (std::size_t i = 0; i < staves.size(); ++i)
          if (!out.names[i]) out.names[i] = page.staves[staves[i]].name;
      }
      System sys;
      sys.bars = std::move(bars);
      sys.page = p;
      sys.top = staves.front();
      // Groups are ranges of page staff indexes with the end excluded, turned here into positions
      // within the system. With staves 4, 5, 6 the range 5 to 7 gives j = 1 and e = 3, and is kept
      // because staves[2] is 6.
      for (const notation::IndexRange& g : page.groups) {
        if (g.end <= g.start || g.end > page.staves.size()) continue;  // a range that points nowhere
        auto it = std::find(staves.begin(), staves.end(), g.start);
        if (it == staves.end()) continue;
        std::size_t j = std::size_t(it - staves.begin());
        std::size_t e = j + std::size_t(g.end - g.start);
        if (e - 1 < staves.size() && staves[e - 1] == g.end - 1) sys.groups.push_back({j, e});
      }
      out.systems.push_back(std::move(sys));
    }
  }
  return out;
}

// Counts the lengths of bars that sound something but print no meter, and returns those making up
// more than a quarter of them. Of 100 such bars a length needs 26, so at most three lengths can
// pass.
std::vector<Frac> unprinted_meters(const std::vector<System>& systems) {
  std::map<Frac, std::size_t, FracLess> count;
  std::size_t total = 0;
  for (const System& s : systems) {
    // A system where no staff has two bars says too little about the usual length and is left out.
    if (std::none_of(s.bars.begin(), s.bars.end(), [](const auto& l) { return l.size() >= 2; })) continue;
    for (const auto& staff : s.bars)
      for (const At& a : staff) {
        const MeasureMusic* r = notation::reading_of(a.measure->music);
        if (!r || r->written.meter || (r->notes.empty() && r->held.empty() && r->graces.empty())) continue;
        ++count[r->length];
        ++total;
      }
  }
  std::vector<Frac> out;
  for (const auto& [len, n] : count)
    if (n * 4 > total) out.push_back(len);
  return out;
}

// Finds what a held note can continue: notes, or held notes (first = true), of the same pitch that
// last exactly to the end of the bar before. At length 1, a note at 3/4 lasting 1/4 qualifies.
std::vector<std::pair<bool, std::size_t>> ties_into(const MeasureMusic& prev, const notation::NoteEvent& held) {
  std::vector<std::pair<bool, std::size_t>> out;
  for (std::size_t i = 0; i < prev.notes.size(); ++i)
    if (prev.notes[i].midi == held.midi && prev.notes[i].onset + prev.notes[i].dur == prev.length)
      out.push_back({false, i});
  for (std::size_t i = 0; i < prev.held.size(); ++i)
    if (prev.held[i].midi == held.midi && prev.held[i].onset + prev.held[i].dur == prev.length)
      out.push_back({true, i});
  // Voice is used only to choose between several candidates; a single one counts whatever its
  // voice. The filter may leave none or still several, which the caller has to handle.
  if (out.size() >= 2) {
    std::vector<std::pair<bool, std::size_t>> same;
    for (const auto& c : out)
      if ((c.first ? prev.held[c.second] : prev.notes[c.second]).voice == held.voice) same.push_back(c);
    out = std::move(same);
  }
  return out;
}

std::map<std::size_t, std::size_t> bars_by_staff_count(PagesView pages) {
  std::map<std::size_t, std::size_t> out;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (const auto& staves : page_systems(pages[p])) {
      std::size_t total = 0;
      for (const auto& l : system_bars(pages[p], p, staves)) total += l.size();
      if (total > 0) out[staves.size()] += total;
    }
  return out;
}

// The map runs by ascending staff count and only a greater total replaces the best, so a draw goes
// to the smaller count. Empty totals give nothing.
std::optional<std::size_t> main_of(const std::map<std::size_t, std::size_t>& totals) {
  std::optional<std::size_t> best;
  for (const auto& [k, n] : totals)
    if (!best || n > totals.at(*best)) best = k;
  return best;
}

// Starts from the staff count with the most bars and lets a larger one win if its own bars plus
// its hidden matched bars score strictly higher. Smaller counts are not tried.
std::optional<std::size_t> main_layout(PagesView pages) {
  auto totals = bars_by_staff_count(pages);
  auto main = main_of(totals);
  if (!main) return std::nullopt;
  std::size_t main_score = totals[*main] + hidden_matched_bars(pages, *main);
  std::optional<std::size_t> best;
  std::size_t best_score = 0;
  for (const auto& [k, n] : totals) {
    if (k <= *main) continue;
    // A larger layout is ruled out as soon as one of its systems has staves with differing numbers
    // of bars.
    bool even = true;
    for (std::size_t p = 0; p < pages.size() && even; ++p)
      for (const auto& staves : page_systems(pages[p])) {
        if (staves.size() != k) continue;
        auto bars = system_bars(pages[p], p, staves);
        if (!std::all_of(bars.begin(), bars.end(), [&](const auto& l) { return l.size() == bars[0].size(); }))
          even = false;
      }
    if (!even) continue;
    std::size_t score = n + hidden_matched_bars(pages, k);
    if (score <= main_score) continue;
    // Among larger layouts with equal scores the one with fewer staves stays, as it was met first.
    if (!best || score > best_score) {
      best = k;
      best_score = score;
    }
  }
  return best ? best : main;
}

// Builds each standard signature and compares it whole. F and C raised match two sharps and give
// 2; C raised alone matches none and gives nothing. Flats come out negative, and no alteration
// gives 0.
std::optional<int32_t> fifths_of(const notation::Key& key) {
  constexpr int sharps[7] = {3, 0, 4, 1, 5, 2, 6};
  constexpr int flats[7] = {6, 2, 5, 1, 4, 0, 3};
  for (int n = 0; n <= 7; ++n)
    for (int sign : {1, -1}) {
      // Zero flats would be the same key as zero sharps.
      if (n == 0 && sign == -1) continue;
      notation::Key k{};
      for (int i = 0; i < n; ++i) k[sign > 0 ? sharps[i] : flats[i]] = sign;
      if (k == key) return sign * n;
    }
  return std::nullopt;
}

// The staff count comes from the bar totals alone; systems of another count that hold bars are
// listed as dropped, with their top staff, bar total and left edge.
musicxml::StaffLayout layout(PagesView pages) {
  musicxml::StaffLayout out;
  out.staves = main_of(bars_by_staff_count(pages));
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (const auto& staves : page_systems(pages[p])) {
      auto bars = system_bars(pages[p], p, staves);
      std::size_t total = 0;
      // Infinity lets the first bar's edge win the minimum; it cannot reach the output, since a
      // system without bars is skipped below.
      float x = std::numeric_limits<float>::infinity();
      for (const auto& l : bars) {
        total += l.size();
        for (const At& a : l) x = std::fmin(x, a.measure->x0);
      }
      if (total == 0 || (out.staves && staves.size() == *out.staves)) continue;
      out.dropped.push_back({p, staves.front(), staves.size(), total, x});
    }
  return out;
}

}  // namespace score_reader::assembly
