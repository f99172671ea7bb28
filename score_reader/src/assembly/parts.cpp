#include "score_reader/src/assembly/parts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "score_reader/src/assembly/hidden.hpp"
#include "score_reader/src/assembly/marks.hpp"
#include "score_reader/src/assembly/played.hpp"
#include "score_reader/src/movements/movements.hpp"
#include "score_reader/src/musicxml/quality.hpp"

namespace score_reader::assembly {

using notation::Measure;
using notation::MeasureMusic;
using notation::PageNotation;

namespace {

float overlap(const Measure& a, const Measure& b) { return std::fmin(a.x1, b.x1) - std::fmax(a.x0, b.x0); }

}  // namespace

std::vector<At> staff_bars(const PageNotation& page, std::size_t page_index, std::size_t staff) {
  std::vector<At> out;
  for (std::size_t i = 0; i < page.measures.size(); ++i)
    if (page.measures[i].staff == staff && !page.not_a_bar(i)) out.push_back({&page.measures[i], page_index, staff, i});
  return out;
}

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

Systems systems(const Pages& pages, std::optional<std::size_t> main) {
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
        for (std::size_t i = 0; i < staves.size(); ++i)
          if (!out.names[i]) out.names[i] = page.staves[staves[i]].name;
      }
      System sys;
      sys.bars = std::move(bars);
      sys.page = p;
      sys.top = staves.front();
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

std::vector<Frac> unprinted_meters(const std::vector<System>& systems) {
  std::map<Frac, std::size_t, FracLess> count;
  std::size_t total = 0;
  for (const System& s : systems) {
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

std::vector<std::pair<bool, std::size_t>> ties_into(const MeasureMusic& prev, const notation::NoteEvent& held) {
  std::vector<std::pair<bool, std::size_t>> out;
  for (std::size_t i = 0; i < prev.notes.size(); ++i)
    if (prev.notes[i].midi == held.midi && prev.notes[i].onset + prev.notes[i].dur == prev.length)
      out.push_back({false, i});
  for (std::size_t i = 0; i < prev.held.size(); ++i)
    if (prev.held[i].midi == held.midi && prev.held[i].onset + prev.held[i].dur == prev.length)
      out.push_back({true, i});
  if (out.size() >= 2) {
    std::vector<std::pair<bool, std::size_t>> same;
    for (const auto& c : out)
      if ((c.first ? prev.held[c.second] : prev.notes[c.second]).voice == held.voice) same.push_back(c);
    out = std::move(same);
  }
  return out;
}

std::map<std::size_t, std::size_t> bars_by_staff_count(const Pages& pages) {
  std::map<std::size_t, std::size_t> out;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (const auto& staves : page_systems(pages[p])) {
      std::size_t total = 0;
      for (const auto& l : system_bars(pages[p], p, staves)) total += l.size();
      if (total > 0) out[staves.size()] += total;
    }
  return out;
}

std::optional<std::size_t> main_of(const std::map<std::size_t, std::size_t>& totals) {
  std::optional<std::size_t> best;
  for (const auto& [k, n] : totals)
    if (!best || n > totals.at(*best)) best = k;
  return best;
}

std::optional<std::size_t> main_layout(const Pages& pages) {
  auto totals = bars_by_staff_count(pages);
  auto main = main_of(totals);
  if (!main) return std::nullopt;
  std::size_t main_score = totals[*main] + hidden_matched_bars(pages, *main);
  std::optional<std::size_t> best;
  std::size_t best_score = 0;
  for (const auto& [k, n] : totals) {
    if (k <= *main) continue;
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
    if (!best || score > best_score) {
      best = k;
      best_score = score;
    }
  }
  return best ? best : main;
}

std::optional<int32_t> fifths_of(const notation::Key& key) {
  constexpr int sharps[7] = {3, 0, 4, 1, 5, 2, 6};
  constexpr int flats[7] = {6, 2, 5, 1, 4, 0, 3};
  for (int n = 0; n <= 7; ++n)
    for (int sign : {1, -1}) {
      if (n == 0 && sign == -1) continue;
      notation::Key k{};
      for (int i = 0; i < n; ++i) k[sign > 0 ? sharps[i] : flats[i]] = sign;
      if (k == key) return sign * n;
    }
  return std::nullopt;
}

musicxml::StaffLayout layout(const Pages& pages) {
  musicxml::StaffLayout out;
  out.staves = main_of(bars_by_staff_count(pages));
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (const auto& staves : page_systems(pages[p])) {
      auto bars = system_bars(pages[p], p, staves);
      std::size_t total = 0;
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

namespace {

struct Time {
  uint32_t beats = 4;
  uint32_t beat_type = 4;
  bool cut = false;
  bool unprinted = false;
};

struct Attrs {
  std::optional<int32_t> key;
  Time time;
  Frac length;
  std::optional<notation::ClefOnLine> clef;
};

bool empty_for_attrs(const MeasureMusic& r) { return r.notes.empty() && r.held.empty() && r.graces.empty(); }
bool content_free(const MeasureMusic& r) { return empty_for_attrs(r) && r.tied.empty(); }

// The clef in force at the end of a bar.
std::optional<notation::ClefOnLine> end_clef(const At& a, const std::optional<Attrs>& attrs) {
  const MeasureMusic* r = notation::reading_of(a.measure->music);
  if (r && !r->written.clef && !r->written.clef_changes.empty()) return r->written.clef_changes.back().second;
  return attrs ? attrs->clef : std::nullopt;
}

std::optional<Time> time_of(uint64_t beats_num, uint64_t beats_den, uint32_t beat_type, bool cut) {
  if (beats_den == 0 || beats_num % beats_den != 0) return std::nullopt;
  uint64_t beats = beats_num / beats_den;
  if (beats == 0 || beats > UINT32_MAX) return std::nullopt;
  return Time{uint32_t(beats), beat_type, cut, false};
}

std::optional<Time> time_from(Frac len) {
  if (len.den >= 5) return Time{len.num, len.den, false, false};
  return time_of(uint64_t(4) * len.num, len.den, 4, false);
}

// The state of one assembly call.
struct Run {
  const Pages& pages;
  const Filter* filter;
  const Marks& marks;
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

  const At& at(std::size_t k, std::size_t j) const { return bars[k][j]; }
  const MeasureMusic* music(std::size_t k, std::size_t j) const {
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
    const PageNotation& page = pages[a.page];
    std::vector<std::size_t> out;
    if (a.staff >= page.staves.size()) return out;
    for (std::size_t s = 0; s < page.staves.size(); ++s)
      if (page.staves[s].system == page.staves[a.staff].system) out.push_back(s);
    return out;
  }
};

enum class Checked : uint8_t { Clean, Again, Failed };

std::optional<Attrs> attrs_of(Run& run, std::size_t k, std::size_t j, const std::vector<Frac>& candidates) {
  const Measure& m = *run.at(k, j).measure;
  auto fail = [&](Why w) -> std::optional<Attrs> {
    run.block(k, j, w);
    return std::nullopt;
  };
  if (m.music.index() == 1) {
    Why w = why(WhyKind::Unread);
    w.reason = std::get<notation::Err>(m.music).reason;
    return fail(w);
  }
  const MeasureMusic& r = std::get<notation::Ok>(m.music).music;
  const notation::Written& w = r.written;
  if (!w.complete) return fail(why(WhyKind::Unspelled));
  Attrs a;
  bool has_notes = !r.notes.empty() || !r.held.empty();
  if (w.key) {
    a.key = fifths_of(*w.key);
    if (!a.key) return fail(why(WhyKind::KeyUnknown));
  } else if (has_notes || !r.graces.empty()) {
    return fail(why(WhyKind::KeyUnknown));
  }
  if (!w.clef_changes.empty())
    a.clef = w.clef ? *w.clef : w.clef_changes.front().second;
  else if (w.clef)
    a.clef = *w.clef;
  else if (!empty_for_attrs(r))
    return fail(why(WhyKind::ClefUnknown));
  std::optional<Time> t;
  if (w.meter) {
    const notation::WrittenMeter& mt = *w.meter;
    if (mt.cut) {
      Frac len = r.length == Frac::make(2, 1) ? Frac::make(2, 1) : mt.len;
      t = time_of(uint64_t(2) * len.num, len.den, 2, true);
    } else if (mt.in_threes) {
      if (mt.in_threes->num != 1) return fail(why(WhyKind::TimeUnknown));
      uint32_t u = mt.in_threes->den;
      t = time_of(uint64_t(mt.len.num) * u, mt.len.den, u, false);
    } else {
      t = time_from(mt.len);
    }
  } else if (!empty_for_attrs(r) && std::find(candidates.begin(), candidates.end(), r.length) != candidates.end()) {
    t = time_from(r.length);
    if (t) t->unprinted = true;
  } else if (!empty_for_attrs(r) && m.expected && m.expected->num != 0) {
    // A reading that names no meter still knows the length the time signature in force asks
    // for; the signature itself stays unwritten, as its grouping is not known.
    t = time_from(*m.expected);
    if (t) t->unprinted = true;
  }
  if (!t || t->beat_type == 0) return fail(why(WhyKind::TimeUnknown));
  a.time = *t;
  a.length = Frac::make(t->beats, t->beat_type);
  return a;
}

// Fills the attributes of bars that say nothing from their neighbours; false when some stay
// unknown.
bool fill_attrs(Run& run) {
  for (std::size_t k = 0; k < run.positions; ++k) {
    auto& list = run.attrs[k];
    for (std::size_t j = 1; j < run.nbars; ++j)
      if (!list[j] && list[j - 1]) {
        Attrs a = *list[j - 1];
        a.clef = end_clef(run.at(k, j - 1), list[j - 1]);
        list[j] = a;
      }
    for (std::size_t j = run.nbars; j-- > 1;)
      if (!list[j - 1] && list[j]) list[j - 1] = list[j];
    std::optional<int32_t> key;
    for (std::size_t j = 0; j < run.nbars; ++j) {
      if (!list[j]) continue;
      if (list[j]->key)
        key = list[j]->key;
      else
        list[j]->key = key;
    }
    for (std::size_t j = run.nbars; j-- > 1;)
      if (list[j - 1] && !list[j - 1]->key && list[j]) list[j - 1]->key = list[j]->key;
    for (std::size_t j = 1; j < run.nbars; ++j)
      if (list[j] && !list[j]->clef) list[j]->clef = end_clef(run.at(k, j - 1), list[j - 1]);
    for (std::size_t j = run.nbars; j-- > 1;)
      if (list[j - 1] && !list[j - 1]->clef && list[j]) list[j - 1]->clef = list[j]->clef;
  }
  if (run.filter)
    for (std::size_t k = 0; k < run.positions; ++k) {
      auto& list = run.attrs[k];
      if (std::any_of(list.begin(), list.end(), [](const auto& a) { return a.has_value(); })) continue;
      for (std::size_t j = 0; j < run.nbars; ++j)
        for (std::size_t o = 0; o < run.positions; ++o)
          if (o != k && run.attrs[o][j]) {
            Attrs a;
            a.time = run.attrs[o][j]->time;
            a.length = run.attrs[o][j]->length;
            list[j] = a;
            break;
          }
    }
  for (std::size_t k = 0; k < run.positions; ++k)
    for (std::size_t j = 0; j < run.nbars; ++j)
      if (!run.attrs[k][j]) {
        // A bar whose time nothing can give: a real blocker at the first such bar, never an
        // empty list of places.
        const At& a = run.at(k, j);
        run.blockers.push_back({a.page, a.staff, a.measure->x0, why(WhyKind::TimeUnknown)});
        return false;
      }
  return true;
}

bool near_repeat(const Run& run, const At& a, float x, bool end_only) {
  const PageNotation& page = run.pages[a.page];
  auto staves = run.staves_of_system(a);
  for (const auto& r : page.form.repeats)
    if ((!end_only || r.end) && std::find(staves.begin(), staves.end(), r.staff) != staves.end() &&
        std::fabs(r.x - x) < 0.01f)
      return true;
  return false;
}

bool exempt(const Run& run, std::size_t k, std::size_t j, Frac read, Frac nominal) {
  const At& a = run.at(k, j);
  const Measure& m = *a.measure;
  if (near_repeat(run, a, m.x0, false) || near_repeat(run, a, m.x1, false)) return true;
  auto staves = run.staves_of_system(a);
  for (const auto& v : run.pages[a.page].form.voltas)
    if (std::find(staves.begin(), staves.end(), v.staff) != staves.end() &&
        std::fmin(v.x1, m.x1) - std::fmax(v.x0, m.x0) > 0.5f * (m.x1 - m.x0))
      return true;
  auto other = [&](std::size_t i) -> std::optional<std::pair<Frac, Frac>> {
    const MeasureMusic* r = run.music(k, i);
    if (!r || !run.attrs[k][i]) return std::nullopt;
    return std::pair{r->length, run.attrs[k][i]->length};
  };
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

void length_rules(Run& run) {
  for (std::size_t k = 0; k < run.positions; ++k)
    for (std::size_t j = 0; j < run.nbars; ++j) {
      if (run.is_dropped(k, j)) continue;
      const MeasureMusic* r = run.music(k, j);
      if (!r) continue;
      Frac read = r->length, nominal = run.attrs[k][j]->length;
      if (read == nominal) continue;
      if (read > nominal) {
        run.block(k, j, why(WhyKind::BarLength));
        continue;
      }
      if (exempt(run, k, j, read, nominal)) continue;
      if (j == 0 || j + 1 == run.nbars) continue;
      if (run.filter && read.num != 0 && r->tied_out.empty()) {
        run.padded[{k, j}] = read;
        continue;
      }
      run.block(k, j, why(WhyKind::BarLength));
    }
  for (const auto& [at, len] : run.padded) run.overrides[at] = run.attrs[at.first][at.second]->length;
  auto live = [&](std::size_t k, std::size_t j) { return !run.is_dropped(k, j) && !run.blocked.count({k, j}); };
  auto len_of = [&](std::size_t k, std::size_t j) {
    auto it = run.overrides.find({k, j});
    if (it != run.overrides.end()) return it->second;
    const MeasureMusic* r = run.music(k, j);
    return r ? r->length : run.attrs[k][j]->length;
  };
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
      std::map<Frac, std::size_t, FracLess> count;
      for (std::size_t k = 0; k < run.positions; ++k)
        if (live(k, j)) ++count[len_of(k, j)];
      if (count.empty()) continue;
      std::vector<std::pair<Frac, std::size_t>> order(count.begin(), count.end());
      std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
      if (order[0].second < 2 || (order.size() > 1 && order[1].second >= order[0].second)) continue;
      Frac M = order[0].first;
      bool fits = true;
      std::vector<std::size_t> minority;
      for (std::size_t k = 0; k < run.positions; ++k) {
        if (!live(k, j)) continue;
        Frac l = len_of(k, j);
        if (l == M) continue;
        const MeasureMusic* r = run.music(k, j);
        if (l < M && (!r || r->tied_out.empty()))
          minority.push_back(k);
        else
          fits = false;
      }
      if (!fits) continue;
      for (std::size_t k : minority) {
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
    for (std::size_t k = 0; k < run.positions; ++k)
      if (!run.is_dropped(k, j)) run.blocked.insert({k, j});
  }
}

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

void connect_ties(Run& run) {
  run.ties.assign(run.positions, std::vector<TiesOut>(run.nbars));
  for (std::size_t k = 0; k < run.positions; ++k)
    for (std::size_t j = 0; j < run.nbars; ++j) {
      if (run.is_dropped(k, j)) continue;
      if (const MeasureMusic* r = run.music(k, j)) {
        run.ties[k][j].notes.assign(r->notes.size(), false);
        run.ties[k][j].held.assign(r->held.size(), false);
      }
    }
  for (std::size_t k = 0; k < run.positions; ++k)
    for (std::size_t j = 0; j < run.nbars; ++j) {
      if (run.is_dropped(k, j)) continue;
      const MeasureMusic* r = run.music(k, j);
      if (!r) continue;
      bool in_ok = true;
      if (j == 0) {
        in_ok = r->held.empty();
      } else if (!(run.filter && run.is_dropped(k, j - 1))) {
        const MeasureMusic* p = run.music(k, j - 1);
        for (const notation::NoteEvent& h : r->held) {
          if (!p) {
            in_ok = false;
            break;
          }
          auto c = ties_into(*p, h);
          if (c.size() != 1) {
            in_ok = false;
            break;
          }
          auto& flags = c[0].first ? run.ties[k][j - 1].held : run.ties[k][j - 1].notes;
          if (c[0].second >= flags.size() || flags[c[0].second]) {
            in_ok = false;
            break;
          }
          flags[c[0].second] = true;
        }
      }
      bool out_ok = true;
      if (!r->tied_out.empty() && j + 1 < run.nbars && !run.is_dropped(k, j + 1)) {
        const MeasureMusic* n = run.music(k, j + 1);
        for (const notation::NoteEvent& t : r->tied_out) {
          bool meets =
              n && std::any_of(n->held.begin(), n->held.end(), [&](const auto& h) { return h.midi == t.midi; });
          if (!meets) out_ok = false;
        }
      }
      if (!out_ok && in_ok) {
        if (!run.filter)
          run.block(k, j, why(WhyKind::Tie));
        else
          run.flagged.insert({k, j});
        continue;
      }
      if (!in_ok) {
        if (!run.filter) {
          run.block(k, j, why(WhyKind::Tie));
        } else {
          if (j > 0) {
            auto& t = run.ties[k][j - 1];
            std::fill(t.notes.begin(), t.notes.end(), false);
            std::fill(t.held.begin(), t.held.end(), false);
          }
          run.no_ties_in.insert({k, j});
          run.flagged.insert({k, j});
        }
      }
    }
}

void write_bars(Run& run, const PlacedMarks& placed) {
  run.parts.clear();
  bool pickup = run.nbars > 0 && run.bar_length[0] < run.attrs[0][0]->length;
  for (std::size_t k = 0; k < run.positions; ++k) {
    musicxml::Part part;
    part.name = run.names.size() > k ? run.names[k] : std::nullopt;
    for (std::size_t j = 0; j < run.nbars; ++j) {
      musicxml::PartBar b;
      const Attrs& a = *run.attrs[k][j];
      if (run.is_dropped(k, j)) {
        b.voices = {musicxml::Voice{whole_bar_rest(run.bar_length[j])}};
      } else {
        const MeasureMusic* r = run.music(k, j);
        if (!r) continue;  // blocked already
        MeasureMusic music = *r;
        if (auto it = run.overrides.find({k, j}); it != run.overrides.end()) music.length = it->second;
        bool alone = run.filter && ((j > 0 && run.is_dropped(k, j - 1)) || run.no_ties_in.count({k, j}));
        const BarMarks* bm = placed.at(k, j);
        static const BarMarks none;
        auto v = voices(music, run.ties[k][j], bm ? *bm : none, alone);
        if (v.index() == 1 && run.filter && is(std::get<1>(v), WhyKind::Overlap)) {
          MeasureMusic copy = music;
          musicxml::revoiced_beside(copy.notes, copy.held);
          auto again = voices(copy, run.ties[k][j], bm ? *bm : none, alone);
          if (again.index() == 0) {
            run.flagged.insert({k, j});
            v = std::move(again);
          }
        }
        if (v.index() == 1) {
          run.block(k, j, std::get<1>(v));
          continue;
        }
        b.voices = std::move(std::get<0>(v));
        const notation::Written& w = r->written;
        if (!w.clef && w.clef_changes.size() >= 2)
          for (std::size_t c = 1; c < w.clef_changes.size(); ++c)
            b.clef_changes.push_back(
                {w.clef_changes[c].first, w.clef_changes[c].second.first, w.clef_changes[c].second.second});
      }
      b.key = a.key;
      b.beats = a.time.beats;
      b.beat_type = a.time.beat_type;
      b.cut_time = a.time.cut;
      b.hidden_time = a.time.unprinted;
      if (a.clef) {
        b.clef = a.clef->first;
        b.clef_line = a.clef->second;
      }
      b.length = run.bar_length[j];
      b.number = pickup ? j : j + 1;
      b.implicit = j == 0 && pickup;
      if (run.line_starts.count(j)) {
        b.new_system = true;
        std::size_t s = run.system_of[j];
        b.new_page = s > 0 && run.systems[s].page != run.systems[s - 1].page;
      }
      if (auto it = placed.wedge_ends.find({k, j}); it != placed.wedge_ends.end()) b.wedges = it->second;
      part.bars.push_back(std::move(b));
    }
    run.parts.push_back(std::move(part));
  }
}

void transpositions(Run& run) {
  std::vector<std::optional<int32_t>> keys;
  for (const musicxml::Part& p : run.parts) {
    std::optional<int32_t> key;
    for (const musicxml::PartBar& b : p.bars)
      if (b.key) {
        key = b.key;
        break;
      }
    keys.push_back(key);
  }
  auto decisions = decide(
      run.names.size() >= run.parts.size()
          ? std::vector<std::optional<std::string>>(run.names.begin(), run.names.begin() + long(run.parts.size()))
          : run.names,
      keys);
  auto engraver = run.pages.empty() ? notation::SlurEngraver::Other : run.pages[0].slur_engraver;
  bool trusted = engraver == notation::SlurEngraver::MuseScore || engraver == notation::SlurEngraver::Finale ||
                 engraver == notation::SlurEngraver::Sibelius;
  for (std::size_t i = 0; i < decisions.size() && i < run.parts.size(); ++i) {
    Decision d = decisions[i];
    if (d.kind == Named::Kind::Shifted && !trusted) d = Named::undetermined();
    if (d.kind == Named::Kind::Shifted)
      run.parts[i].transposition = musicxml::Transposition{d.shift.diatonic, d.shift.chromatic, d.shift.octave};
    run.parts[i].transposition_unknown = d.kind == Named::Kind::Undetermined;
  }
}

// Which jumps the form of a page shows over a bar.
void form_signs(Run& run) {
  for (std::size_t k = 0; k < run.parts.size(); ++k) {
    auto& bars = run.parts[k].bars;
    std::optional<std::string> open_ending;
    for (std::size_t j = 0; j < bars.size(); ++j) {
      musicxml::PartBar& b = bars[j];
      b.final_bar = j + 1 == bars.size();
      const At& a = run.at(k, j);
      const PageNotation& page = run.pages[a.page];
      const Measure& m = *a.measure;
      auto staves = run.staves_of_system(a);
      auto in_system = [&](uint64_t s) { return std::find(staves.begin(), staves.end(), s) != staves.end(); };
      using E = notation::SlurEngraver;
      bool repeats =
          page.slur_engraver != E::Capella && page.slur_engraver != E::Sibelius && page.slur_engraver != E::LilyPond;
      for (const auto& jm : page.form.jumps) {
        if (!in_system(jm.staff)) continue;
        float mid = (jm.x0 + jm.x1) * 0.5f;
        if (mid < m.x0 || mid >= m.x1) continue;
        using musicxml::Jump;
        using musicxml::JumpUntil;
        auto until = [](notation::Until u) {
          return u == notation::Until::Fine   ? JumpUntil::Fine
                 : u == notation::Until::Coda ? JumpUntil::Coda
                                              : JumpUntil::None;
        };
        std::visit(
            [&](const auto& v) {
              using T = std::decay_t<decltype(v)>;
              if constexpr (std::is_same_v<T, notation::Segno>)
                b.jumps.push_back({Jump::Segno, JumpUntil::None});
              else if constexpr (std::is_same_v<T, notation::Coda>)
                b.jumps.push_back({Jump::Coda, JumpUntil::None});
              else if constexpr (std::is_same_v<T, notation::ToCoda>)
                b.jumps.push_back({Jump::ToCoda, JumpUntil::None});
              else if constexpr (std::is_same_v<T, notation::Fine>)
                b.jumps.push_back({Jump::Fine, JumpUntil::None});
              else if constexpr (std::is_same_v<T, notation::DaCapo>)
                b.jumps.push_back({Jump::DaCapo, until(v.until)});
              else
                b.jumps.push_back({Jump::DalSegno, until(v.until)});
            },
            jm.jump);
      }
      if (!repeats) {
        open_ending.reset();
        continue;
      }
      for (const auto& r : page.form.repeats) {
        if (!in_system(r.staff)) continue;
        if (r.start && std::fabs(r.x - m.x0) < 0.01f) b.repeat_start = true;
        if (r.end && std::fabs(r.x - m.x1) < 0.01f) b.repeat_end = true;
      }
      for (const auto& v : page.form.voltas) {
        if (!in_system(v.staff) || !(std::fmin(v.x1, m.x1) - std::fmax(v.x0, m.x0) > 0.5f * (m.x1 - m.x0))) continue;
        std::string text;
        for (uint8_t p : v.passes) {
          b.endings_read.push_back(std::to_string(p));
          text += (text.empty() ? "" : ", ") + std::to_string(p);
        }
        // Only Finale's endings are placed well enough to write where they start and stop.
        if (page.slur_engraver != E::Finale) break;
        if (open_ending != text) {
          b.ending_start = text;
          open_ending = text;
        }
        if (v.x1 <= m.x1 + 0.01f) {
          b.ending_stop = musicxml::EndingStop{text, !(v.closed || b.repeat_end)};
          open_ending.reset();
        }
        break;
      }
      if (b.endings_read.empty()) open_ending.reset();
    }
  }
}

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
    if (!at) continue;
    bool ours = std::any_of(run.blocked.begin(), run.blocked.end(), [&](const Position& p) { return p.second == *at; });
    if (ours) run.why.try_emplace(*at, bl.why);
  }
  run.dropped.insert(run.blocked.begin(), run.blocked.end());
  return Checked::Again;
}

}  // namespace

std::variant<Built, std::vector<Blocker>> assemble(const Pages& pages, const std::vector<std::size_t>& original_staves,
                                                   const Filter* filter, const Marks& marks) {
  std::optional<std::size_t> main = filter ? main_layout(pages) : std::nullopt;
  Systems found = systems(pages, main);
  Run run{pages, filter, marks};
  run.systems = std::move(found.systems);
  run.names = std::move(found.names);
  for (const movements::MovementStart& m : movements::movement_starts(pages))
    run.movement_starts.insert({m.page, m.top_staff});
  std::vector<Blocker> early = std::move(found.blockers);
  for (const System& s : run.systems) {
    std::size_t top = s.bars[0].size();
    for (std::size_t i = 1; i < s.bars.size(); ++i)
      if (s.bars[i].size() != top) {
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
  for (std::size_t s = 0; s < run.systems.size(); ++s) {
    run.system_first.push_back(run.bars[0].size());
    if (s > 0) run.line_starts.insert(run.bars[0].size());
    for (std::size_t k = 0; k < run.positions; ++k)
      for (const At& a : run.systems[s].bars[k]) run.bars[k].push_back(a);
    run.system_of.resize(run.bars[0].size(), s);
  }
  run.line_starts.erase(0);
  run.nbars = run.bars[0].size();
  run.bar_keys.assign(run.nbars, std::vector<BarKey>(run.positions));
  for (std::size_t j = 0; j < run.nbars; ++j)
    for (std::size_t k = 0; k < run.positions; ++k) {
      const At& a = run.at(k, j);
      run.bar_keys[j][k] = BarKey{a.page, a.staff, a.measure->x0};
      if (filter && !(*filter)(run.bar_keys[j][k])) run.dropped.insert({k, j});
    }
  auto unprinted = unprinted_meters(run.systems);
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
    PlacedMarks placed = place_marks(pages, run.bars, run.dropped, run.blocked, marks);
    write_bars(run, placed);
    transpositions(run);
    c = checkpoint(run);
    if (c == Checked::Failed) return run.blockers;
    if (c == Checked::Again) continue;
    break;
  }
  std::vector<Frac> lengths;
  for (const musicxml::Part& p : run.parts)
    for (const musicxml::PartBar& b : p.bars) {
      lengths.push_back(b.length);
      for (const musicxml::Voice& v : b.voices)
        for (const musicxml::Event& e : v) lengths.push_back(e.duration);
    }
  auto div = divisions(lengths);
  if (!div) {
    const At& a = run.at(0, 0);
    return std::vector<Blocker>{{a.page, a.staff, a.measure->x0, why(WhyKind::Length, Frac{0, 1})}};
  }
  Built out;
  out.model.divisions = *div;
  for (const musicxml::StaffRange& g : run.systems[0].groups) {
    bool everywhere = std::all_of(run.systems.begin(), run.systems.end(), [&](const System& s) {
      return std::find(s.groups.begin(), s.groups.end(), g) != s.groups.end();
    });
    if (everywhere) out.model.groups.push_back(g);
  }
  for (const Position& p : run.dropped) out.dropped_bars.push_back(p.second);
  std::sort(out.dropped_bars.begin(), out.dropped_bars.end());
  out.dropped_bars.erase(std::unique(out.dropped_bars.begin(), out.dropped_bars.end()), out.dropped_bars.end());
  for (std::size_t j = 0; j < run.nbars; ++j)
    for (std::size_t k = 0; k < run.positions; ++k) {
      const BarKey& key = run.bar_keys[j][k];
      if (key.page < original_staves.size() && key.staff >= original_staves[key.page]) out.hidden.push_back({k, j});
    }
  form_signs(run);
  {
    std::vector<Column> columns(run.nbars);
    for (std::size_t j = 0; j < run.nbars; ++j)
      for (std::size_t k = 0; k < run.positions; ++k) columns[j].push_back({run.at(k, j).page, run.at(k, j).index});
    std::vector<std::size_t> played = played_columns(run.pages, columns);
    for (musicxml::Part& p : run.parts) p.played = played;
  }
  out.staff_places.resize(run.positions);
  for (std::size_t k = 0; k < run.positions; ++k) {
    std::set<std::pair<std::size_t, std::size_t>> seen;
    for (const At& a : run.bars[k])
      if (seen.insert({a.page, a.staff}).second) out.staff_places[k].push_back({a.page, a.staff});
  }
  out.model.parts = std::move(run.parts);
  out.bar_keys = std::move(run.bar_keys);
  out.dropped = std::move(run.dropped);
  out.why = std::move(run.why);
  out.flagged = std::move(run.flagged);
  out.padded = std::move(run.padded);
  return out;
}

}  // namespace score_reader::assembly
