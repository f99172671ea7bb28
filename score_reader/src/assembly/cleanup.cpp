#include "score_reader/src/assembly/cleanup.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

#include "score_reader/src/movements/movements.hpp"

namespace score_reader::assembly {

using notation::Measure;
using notation::PageNotation;

namespace {

bool empty_refusal(const Measure& m) { return notation::is_refusal(m.music, notation::Unplayable::Empty); }

void remap_ref(std::optional<notation::NoteRef>& r, const std::vector<std::optional<std::size_t>>& to) {
  if (!r) return;
  if (r->measure >= to.size() || !to[r->measure]) {
    r.reset();
    return;
  }
  r->measure = *to[r->measure];
}

// Every note reference the page's marks hold (a const page gives them to read).
template <typename Page, typename F>
void each_ref(Page& page, F&& f) {
  for (auto* list : {&page.slurs, &page.edge_slurs})
    for (auto& s : *list) {
      f(s.from);
      f(s.to);
    }
  for (auto& s : page.lyrics) f(s.note);
  for (auto& a : page.articulations) f(a.note);
  for (auto& d : page.dynamics) f(d.note);
  for (auto& c : page.chords) f(c.note);
  for (auto& h : page.hairpins) f(h.start);
}

}  // namespace

void remap_measures(PageNotation& page, const std::vector<std::optional<std::size_t>>& to) {
  each_ref(page, [&](std::optional<notation::NoteRef>& r) { remap_ref(r, to); });
  for (auto& h : page.hairpins)
    if (h.stop) {
      if (h.stop->measure >= to.size() || !to[h.stop->measure])
        h.stop.reset();
      else
        h.stop->measure = *to[h.stop->measure];
    }
}

void follow_measures(const PageNotation& before, PageNotation& after) {
  std::vector<std::optional<std::size_t>> to(before.measures.size());
  std::vector<bool> taken(after.measures.size(), false);
  bool moved = before.measures.size() != after.measures.size();
  for (std::size_t i = 0; i < before.measures.size(); ++i) {
    const Measure& m = before.measures[i];
    for (std::size_t j = 0; j < after.measures.size(); ++j) {
      const Measure& n = after.measures[j];
      if (taken[j] || n.staff != m.staff || std::bit_cast<uint32_t>(n.x0) != std::bit_cast<uint32_t>(m.x0) ||
          std::bit_cast<uint32_t>(n.x1) != std::bit_cast<uint32_t>(m.x1))
        continue;
      taken[j] = true;
      to[i] = j;
      moved = moved || j != i;
      break;
    }
    moved = moved || !to[i];
  }
  if (moved) remap_measures(after, to);
}

std::set<std::size_t> slivers(const PageNotation& page) {
  std::set<std::size_t> out;
  std::map<uint64_t, std::vector<std::size_t>> systems;
  for (std::size_t s = 0; s < page.staves.size(); ++s) systems[page.staves[s].system].push_back(s);
  for (const auto& [number, staves] : systems) {
    std::vector<std::size_t> top;
    for (std::size_t i = 0; i < page.measures.size(); ++i)
      if (page.measures[i].staff == staves.front()) top.push_back(i);
    for (std::size_t j = 0; j < top.size(); ++j) {
      const Measure& bar = page.measures[top[j]];
      if (!empty_refusal(bar)) continue;
      std::vector<std::size_t> column;
      bool whole = true;
      for (std::size_t s : staves) {
        std::optional<std::size_t> hit;
        for (std::size_t i = 0; i < page.measures.size(); ++i) {
          const Measure& m = page.measures[i];
          if (m.staff == s && std::fabs(m.x0 - bar.x0) < 0.01f && std::fabs(m.x1 - bar.x1) < 0.01f &&
              empty_refusal(m)) {
            hit = i;
            break;
          }
        }
        if (!hit) {
          whole = false;
          break;
        }
        column.push_back(*hit);
      }
      if (!whole) continue;
      float width = bar.x1 - bar.x0;
      bool at_repeat = false;
      for (const auto& r : page.form.repeats) {
        bool in_system = false;
        for (std::size_t s : staves) in_system = in_system || r.staff == s;
        if (in_system && (std::fabs(r.x - bar.x0) < 0.01f || std::fabs(r.x - bar.x1) < 0.01f)) at_repeat = true;
      }
      if ((at_repeat && width < 0.06f) || (j + 1 == top.size() && width < 0.03f))
        out.insert(column.begin(), column.end());
    }
  }
  return out;
}

namespace {

// The page without the measures `gone`, the marks pointing into its bars following them.
void drop_measures(PageNotation& page, const std::set<std::size_t>& gone) {
  std::vector<Measure> kept;
  std::vector<std::optional<std::size_t>> to(page.measures.size());
  for (std::size_t i = 0; i < page.measures.size(); ++i) {
    if (gone.count(i)) continue;
    to[i] = kept.size();
    kept.push_back(std::move(page.measures[i]));
  }
  page.measures = std::move(kept);
  remap_measures(page, to);
}

}  // namespace

std::optional<Pages> without_slivers(const Pages& pages) {
  EditedPages out(pages);
  if (!drop_slivers(out)) return std::nullopt;
  return out.view().copied();
}

bool drop_slivers(EditedPages& pages) {
  bool any = false;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::set<std::size_t> gone = slivers(pages[p]);
    if (gone.empty()) continue;
    any = true;
    drop_measures(pages.edit(p), gone);
  }
  return any;
}

namespace {

std::optional<Frac> bar_length_of(const Measure& m) {
  const notation::MeasureMusic* r = notation::reading_of(m.music);
  if (r && r->written.meter) return r->written.meter->len;
  return m.expected;
}

}  // namespace

std::optional<uint32_t> multirest_count(const Measure& m) {
  const notation::MeasureMusic* r = notation::reading_of(m.music);
  if (!r || !r->notes.empty() || !r->held.empty() || !r->tied.empty() || !r->graces.empty()) return std::nullopt;
  if (r->written.complete) return std::nullopt;
  // The bar length is the written time signature's, else the one the bar's context expects: the
  // staff reader gives a multi-bar rest the length of its count of bars in force without
  // writing the time signature into it.
  auto len = bar_length_of(m);
  if (!len) return std::nullopt;
  Frac L = *len, M = r->length;
  if (L.num == 0 || L.den == 0 || M.den == 0 || !(M > L)) return std::nullopt;
  // M / L in 64 bits: whole, at least two, and within the cap.
  uint64_t n = uint64_t(M.num) * L.den, d = uint64_t(M.den) * L.num;
  if (d == 0 || n % d != 0) return std::nullopt;
  uint64_t count = n / d;
  if (count < 2 || count > kMaxRestBars) return std::nullopt;
  return static_cast<uint32_t>(count);
}

PageNotation expand_page(const PageNotation& page) {
  PageNotation out = page;
  out.measures.clear();
  std::vector<std::optional<std::size_t>> to(page.measures.size());
  bool moved = false;
  for (std::size_t i = 0; i < page.measures.size(); ++i) {
    const Measure& m = page.measures[i];
    to[i] = out.measures.size();
    auto n = multirest_count(m);
    if (!n) {
      out.measures.push_back(m);
      continue;
    }
    moved = true;
    Frac L = *bar_length_of(m);
    float w = (m.x1 - m.x0) / float(*n);
    for (uint32_t k = 0; k < *n; ++k) {
      Measure b = m;
      b.x0 = k == 0 ? m.x0 : m.x0 + float(k) * w;
      b.x1 = k + 1 == *n ? m.x1 : m.x0 + float(k + 1) * w;
      auto& music = std::get<notation::Ok>(b.music).music;
      music.length = L;
      music.written.complete = true;
      b.expected = L;
      out.measures.push_back(std::move(b));
    }
  }
  if (moved) remap_measures(out, to);
  return out;
}

namespace {

// Whether `first` and `second` are the two pieces of one bar cut by a line's end.
bool cut_pair(const Measure& first, const Measure& second) {
  const notation::MeasureMusic *a = notation::reading_of(first.music), *b = notation::reading_of(second.music);
  if (!a || !b || !first.expected || !second.expected || !(*first.expected == *second.expected)) return false;
  const Frac e = *first.expected;
  if (a->length.num == 0 || b->length.num == 0 || !(a->length < e) || !(b->length < e)) return false;
  auto sum = Frac::checked_add(a->length, b->length);
  if (!sum || !(*sum == e)) return false;
  // A tie over the break, or notes held into the second piece, stay the two bars' own.
  if (!a->tied_out.empty() || !b->tied.empty() || !b->held.empty()) return false;
  return a->written.key == b->written.key && b->written.clef_changes.empty() && a->written.clef_changes.empty();
}

// The first and last measure of a staff in page order, when it has any.
std::optional<std::pair<std::size_t, std::size_t>> ends_of(const PageNotation& page, std::size_t staff) {
  std::optional<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t i = 0; i < page.measures.size(); ++i) {
    if (page.measures[i].staff != staff) continue;
    if (!out) out = std::pair{i, i};
    out->second = i;
  }
  return out;
}

using Systems = std::map<uint64_t, std::vector<std::size_t>>;  // system number -> its staves in order

Systems systems_of(const PageNotation& page) {
  Systems out;
  for (std::size_t s = 0; s < page.staves.size(); ++s) out[page.staves[s].system].push_back(s);
  return out;
}

using Starts = std::set<std::pair<std::size_t, std::size_t>>;  // (page, top staff) of movements

// (last measure of system `a` of page `pa`, first measure of system `b` of page `pb`) per staff,
// when every staff of `b` opens with the second piece of a bar `a` cut and `b` starts no movement.
std::vector<std::pair<std::size_t, std::size_t>> pairs_between(const PageNotation& pa, const std::vector<std::size_t>& a,
                                                               const PageNotation& pb, const std::vector<std::size_t>& b,
                                                               std::size_t page_b, const Starts& starts) {
  if (a.size() != b.size() || b.empty() || starts.count({page_b, b.front()})) return {};
  std::vector<std::pair<std::size_t, std::size_t>> here;
  for (std::size_t k = 0; k < a.size(); ++k) {
    auto x = ends_of(pa, a[k]), y = ends_of(pb, b[k]);
    if (!x || !y || !cut_pair(pa.measures[x->second], pb.measures[y->first]) ||
        form_between(pa, pa.measures[x->second], pb, pb.measures[y->first]))
      return {};
    here.emplace_back(x->second, y->first);
  }
  return here;
}

std::vector<std::pair<std::size_t, std::size_t>> cut_pairs(const PageNotation& page, std::size_t p, const Starts& starts) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  const std::vector<std::size_t>* before = nullptr;
  for (const auto& [number, staves] : systems_of(page)) {
    if (before) {
      auto here = pairs_between(page, *before, page, staves, p, starts);
      out.insert(out.end(), here.begin(), here.end());
    }
    before = &staves;
  }
  return out;
}

// Across a page turn: the last system of page p and the first of page p + 1.
std::vector<std::pair<std::size_t, std::size_t>> turn_pairs(PagesView pages, std::size_t p, const Starts& starts) {
  if (p + 1 >= pages.size()) return {};
  const Systems a = systems_of(pages[p]), b = systems_of(pages[p + 1]);
  if (a.empty() || b.empty()) return {};
  return pairs_between(pages[p], a.rbegin()->second, pages[p + 1], b.begin()->second, p + 1, starts);
}

// Appends the second piece's notes after the first piece's; returns how many notes the first had.
uint64_t append_piece(notation::MeasureMusic& a, const notation::MeasureMusic& b) {
  const Frac shift = a.length;
  const uint64_t n = a.notes.size();
  for (notation::NoteEvent e : b.notes) {
    e.onset = e.onset + shift;
    a.notes.push_back(e);
  }
  for (notation::NoteEvent e : b.tied_out) {
    e.onset = e.onset + shift;
    a.tied_out.push_back(e);
  }
  a.heads.insert(a.heads.end(), b.heads.begin(), b.heads.end());
  a.written.steps.insert(a.written.steps.end(), b.written.steps.begin(), b.written.steps.end());
  for (auto [note, o] : b.ornaments) a.ornaments.push_back({note + n, o});
  for (notation::Grace g : b.graces) {
    g.note += n;
    a.graces.push_back(g);
  }
  for (notation::Cue c : b.cues) {
    c.onset = c.onset + shift;
    a.cues.push_back(c);
  }
  a.length = shift + b.length;
  a.written.complete = a.written.complete && b.written.complete;
  return n;
}

// The page without the measures marked gone, its marks following the measures that stay.
void remove_measures(PageNotation& page, const std::vector<bool>& gone) {
  std::vector<std::optional<std::size_t>> to(page.measures.size());
  std::vector<Measure> kept;
  for (std::size_t i = 0; i < page.measures.size(); ++i) {
    if (gone[i]) continue;
    to[i] = kept.size();
    kept.push_back(std::move(page.measures[i]));
  }
  page.measures = std::move(kept);
  remap_measures(page, to);
}

// Whether a mark of the page names one of the measures.
bool marked(const PageNotation& page, const std::vector<bool>& measures) {
  bool any = false;
  each_ref(page, [&](const std::optional<notation::NoteRef>& r) {
    any = any || (r && r->measure < measures.size() && measures[r->measure]);
  });
  for (const auto& h : page.hairpins) any = any || (h.stop && h.stop->measure < measures.size() && measures[h.stop->measure]);
  return any;
}

PageNotation joined_on(const PageNotation& page, const std::vector<std::pair<std::size_t, std::size_t>>& pairs) {
  PageNotation out = page;
  std::vector<bool> gone(page.measures.size(), false);
  for (const auto& [first, second] : pairs) {
    auto& a = std::get<notation::Ok>(out.measures[first].music).music;
    const Frac shift = a.length;
    const uint64_t n = append_piece(a, std::get<notation::Ok>(page.measures[second].music).music);
    // The marks on the second piece's notes follow them into the joined bar.
    each_ref(out, [&](std::optional<notation::NoteRef>& r) {
      if (r && r->measure == second) *r = notation::NoteRef{first, r->note + n};
    });
    for (auto& h : out.hairpins)
      if (h.stop && h.stop->measure == second) *h.stop = notation::Stop{first, h.stop->onset + shift};
    gone[second] = true;
  }
  remove_measures(out, gone);
  return out;
}

Starts starts_of(PagesView pages) {
  Starts out;
  for (const movements::MovementStart& m : movements::movement_starts(pages)) out.insert({m.page, m.top_staff});
  return out;
}

}  // namespace

namespace {

bool any_cut_bar(PagesView pages) {
  const Starts none;
  bool any = false;
  for (std::size_t p = 0; p < pages.size() && !any; ++p)
    any = !cut_pairs(pages[p], p, none).empty() || !turn_pairs(pages, p, none).empty();
  return any;
}

// The cut bars joined in `out` itself; each page's own pairs and the movements' starts are found
// before the page changes, as on the pages given.
void join_cut_bars_in(EditedPages& out) {
  const Starts starts = starts_of(out);
  for (std::size_t p = 0; p < out.size(); ++p) {
    auto pairs = cut_pairs(out[p], p, starts);
    if (!pairs.empty()) out.set(p, joined_on(out[p], pairs));
  }
  // Over a page turn the second piece joins the first on its page, when no mark of its own page
  // names it (a mark cannot name a note of another page).
  for (std::size_t p = 0; p + 1 < out.size(); ++p) {
    auto pairs = turn_pairs(out, p, starts);
    if (pairs.empty()) continue;
    std::vector<bool> heads(out[p + 1].measures.size(), false);
    for (const auto& pr : pairs) heads[pr.second] = true;
    if (marked(out[p + 1], heads)) continue;
    PageNotation& page = out.edit(p);
    for (const auto& [first, second] : pairs)
      append_piece(std::get<notation::Ok>(page.measures[first].music).music,
                   std::get<notation::Ok>(out[p + 1].measures[second].music).music);
    remove_measures(out.edit(p + 1), heads);
  }
}

bool any_multirest(const PageNotation& page) {
  return std::any_of(page.measures.begin(), page.measures.end(),
                     [](const Measure& m) { return multirest_count(m).has_value(); });
}

}  // namespace

std::optional<Pages> cut_bars_joined(const Pages& pages) {
  EditedPages out(pages);
  if (!join_cut_bars(out)) return std::nullopt;
  return out.view().copied();
}

bool join_cut_bars(EditedPages& pages) {
  if (!any_cut_bar(pages)) return false;
  join_cut_bars_in(pages);
  return true;
}

std::optional<Pages> expanded(const Pages& pages) {
  EditedPages out(pages);
  if (!expand_multirests(out)) return std::nullopt;
  return out.view().copied();
}

bool expand_multirests(EditedPages& pages) {
  bool any = false;
  for (std::size_t p = 0; p < pages.size(); ++p)
    if (any_multirest(pages[p])) {
      pages.set(p, expand_page(pages[p]));
      any = true;
    }
  return any;
}

bool form_between(const PageNotation& pa, const Measure& first, const PageNotation& pb, const Measure& second) {
  const auto same_system = [](const PageNotation& page, std::uint64_t a, std::uint64_t b) {
    return a < page.staves.size() && b < page.staves.size() && page.staves[a].system == page.staves[b].system;
  };
  for (const auto& r : pa.form.repeats)
    if (r.end && same_system(pa, r.staff, first.staff) && std::fabs(r.x - first.x1) < 0.01f) return true;
  for (const auto& r : pb.form.repeats)
    if (r.start && same_system(pb, r.staff, second.staff) && std::fabs(r.x - second.x0) < 0.01f) return true;
  for (const auto& v : pa.form.voltas)
    if (same_system(pa, v.staff, first.staff) && v.x1 > first.x0 && v.x0 < first.x1) return true;
  for (const auto& v : pb.form.voltas)
    if (same_system(pb, v.staff, second.staff) && v.x1 > second.x0 && v.x0 < second.x1) return true;
  return false;
}

}  // namespace score_reader::assembly
