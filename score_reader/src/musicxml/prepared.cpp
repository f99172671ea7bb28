// The readings tidied before grading, and two services built on the assembly.
#include <algorithm>
#include <cmath>
#include <set>

#include "score_reader/src/assembly/parts.hpp"
#include "score_reader/src/musicxml/quality.hpp"

namespace score_reader::musicxml {

using notation::Measure;
using notation::PageNotation;
using notation::Unplayable;

namespace {

// Positions closer than this count as one bar line: 0.500 and 0.504 agree, 0.500 and 0.506 do not.
constexpr float kSameLine = 0.005f;

bool same_line(float a, float b) { return std::fabs(a - b) < kSameLine; }

using Grid = std::vector<float>;

bool grids_equal(const Grid& a, const Grid& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same_line(a[i], b[i])) return false;
  return true;
}

// The bar lines a staff's bars imply: each left edge, then the last right edge, so n bars give n +
// 1 lines and a staff without bars gives none.
Grid grid_of(const std::vector<const Measure*>& bars) {
  Grid g;
  for (const Measure* m : bars) g.push_back(m->x0);
  if (!bars.empty()) g.push_back(bars.back()->x1);
  return g;
}

bool is_read(const Measure& m) { return m.music.index() == 0; }

std::optional<std::size_t> line_near(const Grid& g, float x) {
  for (std::size_t i = 0; i < g.size(); ++i)
    if (same_line(g[i], x)) return i;
  return std::nullopt;
}

// What adopting one staff's grid would change. It is only collected while the grid is tested, so a
// grid that fails leaves the page untouched.
struct Plan {
  std::vector<std::pair<std::size_t, float>> remove;  // (staff, left edge)
  std::vector<Measure> add;
};

// One page's systems aligned; true when the page changed.
bool align_page(PageNotation& page) {
  std::set<uint64_t> systems;
  for (const auto& s : page.staves) systems.insert(s.system);
  bool changed = false;
  for (uint64_t sys : systems) {
    std::vector<std::size_t> staves;
    for (std::size_t s = 0; s < page.staves.size(); ++s)
      if (page.staves[s].system == sys) staves.push_back(s);
    // The bars the assembly will lay side by side: an empty stretch at a line's start is a bar
    // where the other staves have one there (a staff whose first bar holds nothing readable).
    std::vector<std::vector<const Measure*>> bars;
    for (const auto& list : assembly::system_bars(page, 0, staves)) {
      bars.emplace_back();
      for (const auto& at : list) bars.back().push_back(at.measure);
    }
    bool equal_counts = std::all_of(bars.begin(), bars.end(), [&](auto& b) { return b.size() == bars[0].size(); });
    // Only the counts are compared: a system whose staves have equally many bars is left alone
    // even if their lines differ.
    if (bars.empty() || equal_counts) continue;
    std::vector<Grid> grids;
    for (auto& b : bars) grids.push_back(grid_of(b));
    std::vector<Grid> tried;
    std::optional<Plan> chosen;
    // Each distinct grid is tried in staff order, and the first that all staves can take wins. Say
    // one staff has read bars with lines at 0.1, 0.4 and 0.7, and another a single read bar from
    // 0.1 to 0.7. The single-bar grid fails because 0.4 is not among its lines; the three-line
    // grid is taken, and the long bar becomes two refused ones.
    for (std::size_t ref = 0; ref < staves.size() && !chosen; ++ref) {
      const Grid& g = grids[ref];
      if (g.size() < 2) continue;
      if (std::any_of(tried.begin(), tried.end(), [&](const Grid& t) { return grids_equal(t, g); })) continue;
      tried.push_back(g);
      std::size_t spans = g.size() - 1;
      // A span is backed when some staff with this same grid has a read bar there; unbacked spans
      // are not imposed on other staves.
      std::vector<bool> backed(spans, false);
      for (std::size_t s = 0; s < staves.size(); ++s)
        if (grids_equal(grids[s], g))
          for (std::size_t i = 0; i < spans && i < bars[s].size(); ++i)
            if (is_read(*bars[s][i])) backed[i] = true;
      Plan plan;
      bool ok = true;
      for (std::size_t s = 0; s < staves.size() && ok; ++s) {
        if (grids_equal(grids[s], g)) continue;
        if (bars[s].empty()) {
          ok = false;
          break;
        }
        std::vector<bool> matched(spans, false);
        for (const Measure* m : bars[s]) {
          bool matches = false;
          for (std::size_t i = 0; i < spans; ++i)
            if (same_line(m->x0, g[i]) && same_line(m->x1, g[i + 1])) {
              matched[i] = true;
              matches = true;
            }
          if (matches) continue;
          // A refused bar that fits no span is simply dropped. A read one is given up only if it
          // runs between two grid lines over at least two spans, all of them backed; otherwise the
          // whole grid is rejected.
          if (is_read(*m)) {
            auto a = line_near(g, m->x0), b = line_near(g, m->x1);
            if (!a || !b || *b < *a + 2) {
              ok = false;
              break;
            }
            for (std::size_t i = *a; i < *b; ++i)
              if (!backed[i]) ok = false;
            if (!ok) break;
          }
          plan.remove.emplace_back(m->staff, m->x0);
        }
        for (std::size_t i = 0; i < spans && ok; ++i) {
          if (matched[i]) continue;
          if (!backed[i]) {
            ok = false;
            break;
          }
          // The bar overlapping the span most lends its clef, expected length and refusal reason.
          // Overlap is negative for a bar beside the span, so the nearest one serves when none
          // overlaps; a tie goes to the later bar in the list.
          const Measure* from = nullptr;
          float best = 0;
          for (const Measure* m : bars[s]) {
            float overlap = std::min(m->x1, g[i + 1]) - std::max(m->x0, g[i]);
            if (!from || overlap >= best) {
              from = m;
              best = overlap;
            }
          }
          Measure n;
          n.staff = from->staff;
          n.clef = from->clef;
          n.expected = from->expected;
          n.x0 = g[i];
          n.x1 = g[i + 1];
          // The new bar is a refusal even when its lender was read, as that music belongs to a
          // different stretch; the reason is then DoesNotFill.
          n.music =
              notation::refusal(from->music.index() == 1 ? std::get<1>(from->music).reason : Unplayable::DoesNotFill);
          plan.add.push_back(std::move(n));
        }
      }
      if (ok) chosen = std::move(plan);
    }
    if (!chosen) continue;
    changed = true;
    std::erase_if(page.measures, [&](const Measure& m) {
      return std::any_of(chosen->remove.begin(), chosen->remove.end(),
                         [&](auto& r) { return r.first == m.staff && r.second == m.x0; });
    });
    for (Measure& n : chosen->add) {
      // The new bar goes after the last bar of its staff that starts further left, else before the
      // staff's first bar, else at the end. The place is sought anew for each bar because
      // insertions shift the indices.
      std::optional<std::size_t> after, first;
      for (std::size_t i = 0; i < page.measures.size(); ++i) {
        if (page.measures[i].staff != n.staff) continue;
        if (!first) first = i;
        if (page.measures[i].x0 < n.x0) after = i;
      }
      std::size_t at = after ? *after + 1 : first ? *first : page.measures.size();
      page.measures.insert(page.measures.begin() + static_cast<std::ptrdiff_t>(at), std::move(n));
    }
  }
  return changed;
}

}  // namespace

// Each step works on the result of the one before it. Nothing is returned when no step changed
// anything, and the caller goes on with its own pages.
std::optional<Pages> cleaned(const Pages& pages, const Assembly& assembly) {
  std::optional<Pages> out = assembly.without_slivers(pages);
  if (auto expanded = assembly.with_multirests_expanded(out ? *out : pages)) out = std::move(expanded);
  if (auto joined = assembly.with_cut_bars_joined(out ? *out : pages)) out = std::move(joined);
  return out;
}

std::optional<PageNotation> aligned_page(const PageNotation& page) {
  PageNotation out = page;
  if (!align_page(out)) return std::nullopt;
  return out;
}

// The whole set is copied only at the first page that changes; an unchanged score returns nothing.
std::optional<Pages> aligned(const Pages& pages) {
  std::optional<Pages> out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    std::optional<PageNotation> page = aligned_page(pages[p]);
    if (!page) continue;
    if (!out) out = pages;
    (*out)[p] = std::move(*page);
  }
  return out;
}

// Alignment sees the bars left after cleaning, and hidden staves come last, so they take no part
// in choosing a system's grid.
std::optional<Pages> prepared(const Pages& pages, const Assembly& assembly) {
  std::optional<Pages> now = cleaned(pages, assembly);
  if (auto a = aligned(now ? *now : pages)) now = std::move(a);
  if (auto h = assembly.with_hidden_staves(now ? *now : pages)) now = std::move(h);
  return now;
}

std::optional<std::string> readiness(const Pages& pages, const Assembly& assembly) {
  return assembly.build_failure(pages);
}

// Staves with no shift are left out, and a failed assembly gives an empty map.
std::map<std::pair<std::size_t, std::size_t>, int> sounding_shifts(const Pages& pages, const Assembly& assembly) {
  std::map<std::pair<std::size_t, std::size_t>, int> out;
  // The parts are found with their names, key signatures and staves, and no bar is written or
  // held (on a long score, more memory than its reading).
  auto a = assembly.parts_only(pages);
  if (a.index() == 1) return out;
  const Assembled& done = std::get<0>(a);
  for (std::size_t i = 0; i < done.model.parts.size(); ++i) {
    const auto& t = done.model.parts[i].transposition;
    if (!t) continue;
    // In semitones: octave -1 with chromatic -2 gives -14.
    int shift = 12 * t->octave + t->chromatic;
    if (shift == 0 || i >= done.staff_places.size()) continue;
    for (const auto& place : done.staff_places[i]) out[place] = shift;
  }
  return out;
}

}  // namespace score_reader::musicxml
