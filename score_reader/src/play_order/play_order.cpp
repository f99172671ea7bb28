/*
 * Works out the order in which the bars of a score are played. written_bars groups the staves'
 * measures into bars in written order, signs_of pins repeats, endings and jumps to those bars, and
 * unroll walks the signs and lists bar indices as they sound. The signs run parallel to the bars,
 * so both must come from the same pages and the same bar list. The walk itself sees only the
 * signs, and its length is bounded so that it ends.
 */
#include "score_reader/src/play_order/play_order.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace score_reader::play_order {

namespace {

using notation::Measure;
using notation::MeasureMusic;

// Floats in their total order (negative zero before zero, NaN at the ends).
std::int32_t total_key(float f) {
  // Flipping the lower 31 bits of a negative float makes a larger magnitude give a smaller key.
  // Negative zero becomes -1, just below the 0 of positive zero. Sorting by this key stays well
  // defined even with NaN.
  const auto bits = std::bit_cast<std::int32_t>(f);
  return bits < 0 ? static_cast<std::int32_t>(bits ^ 0x7FFFFFFF) : bits;
}
bool total_less(float a, float b) { return total_key(a) < total_key(b); }

std::vector<std::uint64_t> distinct_systems(const PageNotation& page) {
  std::vector<std::uint64_t> systems;
  systems.reserve(page.staves.size());
  for (const auto& s : page.staves) systems.push_back(s.system);
  std::sort(systems.begin(), systems.end());
  systems.erase(std::unique(systems.begin(), systems.end()), systems.end());
  return systems;
}

// The page's measures of staff t, left to right.
std::vector<std::uint64_t> measures_of(const PageNotation& page, std::uint64_t t) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t i = 0; i < page.measures.size(); ++i)
    if (page.measures[i].staff == t) out.push_back(i);
  std::stable_sort(out.begin(), out.end(), [&](std::uint64_t a, std::uint64_t b) {
    return total_less(page.measures[a].x0, page.measures[b].x0);
  });
  return out;
}

const MeasureMusic* read_or_partial(const Measure& m) {
  // A full reading wins over a partial one; null means the measure has neither.
  if (const MeasureMusic* r = notation::reading_of(m.music)) return r;
  return m.partial ? &*m.partial : nullptr;
}

double value_of(Frac f) { return static_cast<double>(f.num) / static_cast<double>(f.den); }

// The written bars of each page, in written order: what follows looks a page's bars up here
// rather than walking every bar of the score for each sign it places.
std::vector<std::vector<std::uint64_t>> bars_by_page(PagesView pages,
                                                     const std::vector<SystemBar>& bars) {
  std::vector<std::vector<std::uint64_t>> out(pages.size());
  for (std::uint64_t b = 0; b < bars.size(); ++b)
    if (bars[b].page < out.size()) out[bars[b].page].push_back(b);
  return out;
}

// The written bars of page p's system with the system of staff t, in written order.
std::vector<std::uint64_t> bars_of_system(PagesView pages, const std::vector<SystemBar>& bars,
                                          const std::vector<std::vector<std::uint64_t>>& by_page, std::uint64_t p,
                                          std::uint64_t t) {
  std::vector<std::uint64_t> out;
  const PageNotation& page = pages[p];
  if (t >= page.staves.size()) return out;
  // SystemBar::system holds a position among the page's distinct systems, not the staff's own
  // system number, so the number is translated first. With systems numbered 3 and 7, a staff of
  // system 7 looks for bars with 1.
  const auto systems = distinct_systems(page);
  const auto k = static_cast<std::uint64_t>(std::lower_bound(systems.begin(), systems.end(), page.staves[t].system) -
                                            systems.begin());
  for (std::uint64_t b : by_page[p])
    if (bars[b].system == k) out.push_back(b);
  return out;
}

// Of the bars, the one whose edge (picked by `edge`) is nearest to x; the first on ties.
template <class Edge>
std::optional<std::uint64_t> nearest(const std::vector<SystemBar>& bars, const std::vector<std::uint64_t>& among,
                                     float x, Edge edge, float* distance = nullptr) {
  std::optional<std::uint64_t> best;
  float best_d = 0;
  for (std::uint64_t b : among) {
    const float d = std::fabs(edge(bars[b]) - x);
    if (!best || total_less(d, best_d)) {
      best = b;
      best_d = d;
    }
  }
  // The distance is 0 when there are no bars to choose from, so it means something only together
  // with a result.
  if (distance) *distance = best_d;
  return best;
}

float left_of(const SystemBar& b) { return b.x0; }
float right_of(const SystemBar& b) { return b.x1; }

}  // namespace

// The longest value among the read and the expected lengths of the bar's measures, or nothing when
// there are none. Expected lengths are added last and the comparison lets equals replace, so an
// expected length wins over a read one of the same value.
std::optional<Frac> SystemBar::length(const PageNotation& page) const {
  std::vector<Frac> values;
  for (std::uint64_t m : measures)
    if (m < page.measures.size())
      if (const MeasureMusic* r = read_or_partial(page.measures[m])) values.push_back(r->length);
  for (std::uint64_t m : measures)
    if (m < page.measures.size() && page.measures[m].expected) values.push_back(*page.measures[m].expected);
  std::optional<Frac> best;
  for (const Frac& v : values)
    if (!best || value_of(v) >= value_of(*best)) best = v;
  return best;
}

std::vector<SystemBar> written_bars(PagesView pages) {
  std::vector<SystemBar> bars;
  for (std::uint64_t p = 0; p < pages.size(); ++p) {
    const PageNotation& page = pages[p];
    const auto systems = distinct_systems(page);
    for (std::uint64_t k = 0; k < systems.size(); ++k) {
      std::vector<std::uint64_t> staves;
      for (std::uint64_t t = 0; t < page.staves.size(); ++t)
        if (page.staves[t].system == systems[k]) staves.push_back(t);
      // The first staff with measures leads: its measures decide how many bars the system has and
      // where their edges lie. A system without measures gives no bars.
      std::optional<std::uint64_t> lead;
      std::vector<std::uint64_t> lead_measures;
      for (std::uint64_t t : staves) {
        auto ms = measures_of(page, t);
        if (!ms.empty()) {
          lead = t;
          lead_measures = std::move(ms);
          break;
        }
      }
      if (!lead) continue;
      std::vector<std::vector<std::uint64_t>> others;
      for (std::uint64_t t : staves)
        if (t != *lead) others.push_back(measures_of(page, t));
      std::uint64_t column = 0, ordinal = 0;
      for (std::uint64_t m : lead_measures) {
        const Measure& lm = page.measures[m];
        std::vector<std::uint64_t> group{m};
        // Both edges must agree within 30 percent of the leading measure's width. For a measure
        // from 0.10 to 0.30 that is 0.06, so one from 0.12 to 0.33 matches.
        const float tolerance = 0.3f * (lm.x1 - lm.x0);
        for (const auto& list : others) {
          const auto match = std::find_if(list.begin(), list.end(), [&](std::uint64_t o) {
            const Measure& om = page.measures[o];
            return std::fabs(om.x0 - lm.x0) < tolerance && std::fabs(om.x1 - lm.x1) < tolerance;
          });
          if (match != list.end())
            group.push_back(*match);
          else if (column < list.size())
            group.push_back(list[column]);
        }
        // The column also counts bars dropped as empty just below, so that the fallback stays
        // aligned with the other staves; the ordinal counts only the bars kept.
        ++column;
        const bool all_empty = std::all_of(group.begin(), group.end(), [&](std::uint64_t g) {
          return notation::is_refusal(page.measures[g].music, notation::Unplayable::Empty);
        });
        if (all_empty) continue;
        bars.push_back(SystemBar{std::move(group), p, k, ordinal++, lm.x0, lm.x1});
      }
    }
  }
  return bars;
}

std::vector<Signs> signs_of(PagesView pages, const std::vector<SystemBar>& bars,
                            const std::vector<SectionStart>& section_starts) {
  std::vector<Signs> signs(bars.size());
  const auto by_page = bars_by_page(pages, bars);
  for (const SectionStart& st : section_starts) {
    if (st.page >= pages.size()) continue;
    const PageNotation& page = pages[st.page];
    for (std::uint64_t b : by_page[st.page]) {
      const bool holds = std::any_of(bars[b].measures.begin(), bars[b].measures.end(), [&](std::uint64_t m) {
        // The left edge is compared exactly, so a section start must carry the very x0 of its
        // measure. One that equals no measure's is dropped.
        return m < page.measures.size() && page.measures[m].staff == st.staff && page.measures[m].x0 == st.x0;
      });
      if (holds) {
        signs[b].section_start = true;
        break;
      }
    }
  }
  for (std::uint64_t p = 0; p < pages.size(); ++p) {
    const notation::PageForm& form = pages[p].form;
    for (const auto& r : form.repeats) {
      const auto system = bars_of_system(pages, bars, by_page, p, r.staff);
      if (system.empty()) continue;
      float d = 0;
      if (r.start)
        if (auto b = nearest(bars, system, r.x, left_of, &d); b && d < 0.015f) signs[*b].repeat_start = true;
      if (r.end)
        if (auto b = nearest(bars, system, r.x, right_of, &d); b && d < 0.015f) signs[*b].repeat_end = true;
    }
    for (const auto& v : form.voltas) {
      for (std::uint64_t b : bars_of_system(pages, bars, by_page, p, v.staff)) {
        const float mid = (bars[b].x0 + bars[b].x1) / 2;
        // The middle of the bar decides, so a bracket that ends a little short still covers its
        // bar. A bracket from 0.4 to 0.7 takes a bar from 0.5 to 0.8 (middle 0.65). Where brackets
        // overlap, the later one in the list stays.
        if (mid > v.x0 && mid < v.x1) signs[b].volta = v.passes;
      }
    }
    for (const auto& j : form.jumps) {
      const auto system = bars_of_system(pages, bars, by_page, p, j.staff);
      if (system.empty()) continue;
      const bool sign =
          std::holds_alternative<notation::Segno>(j.jump) || std::holds_alternative<notation::Coda>(j.jump);
      if (!sign) {
        // Jump words are matched by their right end to the nearest closing edge, with no limit on
        // the distance. The system is not empty here, so there is a bar to dereference.
        const auto b = nearest(bars, system, j.x1, right_of);
        Signs& s = signs[*b];
        std::visit(
            [&](const auto& kind) {
              using K = std::decay_t<decltype(kind)>;
              if constexpr (std::is_same_v<K, notation::Fine>) {
                s.fine = true;
              } else if constexpr (std::is_same_v<K, notation::ToCoda>) {
                s.to_coda = true;
              } else if constexpr (std::is_same_v<K, notation::DaCapo> || std::is_same_v<K, notation::DalSegno>) {
                s.jump = kind;
                s.until = kind.until;
              }
            },
            j.jump);
        continue;
      }
      // A sign centred on a bar line belongs to the bar it opens; else to the bar it stands in.
      const float c = (j.x0 + j.x1) / 2;
      float d = 0;
      std::optional<std::uint64_t> at = nearest(bars, system, c, left_of, &d);
      // The reach is the sign's own width, at least 0.004. A sign from 0.48 to 0.52 has its centre
      // at 0.50 and goes to a bar opening at 0.53, though it stands mostly in the bar before.
      const bool on_line = at && d < std::max(j.x1 - j.x0, 0.004f);
      if (!on_line) {
        at.reset();
        for (std::uint64_t b : system)
          if (bars[b].x0 <= c && c < bars[b].x1) {
            at = b;
            break;
          }
        if (!at) at = nearest(bars, system, j.x0, left_of);
      }
      if (std::holds_alternative<notation::Segno>(j.jump)) {
        signs[*at].segno = true;
      } else {
        signs[*at].coda = true;
        // Once set, the flag stays, even if a second coda sign inside the same bar is not on the
        // line.
        signs[*at].coda_at_start = signs[*at].coda_at_start || on_line;
      }
    }
  }
  return signs;
}

PlayedOrder play_order_of(PagesView pages, const std::vector<SystemBar>& bars,
                          const std::vector<SectionStart>& section_starts) {
  return unroll(signs_of(pages, bars, section_starts));
}

// Follows the signs from bar 0 and returns the index of each bar as it is played. `pass` counts
// the rounds of the current repeat, `back` is where a repeat returns to, and `jumped` switches to
// the rules after a da capo or dal segno: repeats and further jumps are ignored, and Fine and the
// coda take effect.
PlayedOrder unroll(const std::vector<Signs>& signs) {
  PlayedOrder result;
  const std::size_t n = signs.size();
  if (n == 0) return result;

  std::optional<std::size_t> segno, to_coda, coda_target;
  std::size_t codas = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (signs[i].segno && !segno) segno = i;
    if (signs[i].to_coda && !to_coda) to_coda = i;
    codas += signs[i].coda;
  }
  bool coda_before = false;  // the jump to the coda is taken before the to_coda bar
  // Two coda signs with no "to coda" words: the first sign is the place to leave from, the last
  // one the place to land.
  if (!to_coda && codas >= 2)
    for (std::size_t i = 0; i < n; ++i)
      if (signs[i].coda) {
        to_coda = i;
        coda_before = signs[i].coda_at_start;
        break;
      }
  if (to_coda)
    for (std::size_t i = n; i-- > *to_coda + 1;)
      if (signs[i].coda) {
        coda_target = i;
        break;
      }

  // The last pass of each bar under an ending: the greatest pass named over its run of
  // consecutive bars with endings (1 when none names any).
  std::vector<unsigned> last_pass(n, 1);
  unsigned most_passes = 2;
  for (std::size_t i = 0; i < n;) {
    if (!signs[i].volta) {
      ++i;
      continue;
    }
    std::size_t end = i;
    unsigned greatest = 0;
    while (end < n && signs[end].volta) {
      for (std::uint8_t v : *signs[end].volta) greatest = std::max<unsigned>(greatest, v);
      ++end;
    }
    // The whole run shares one number: endings for passes 1 and 2 followed by one for 3 all get 3.
    // It tells a repeat how often to play and which ending is heard after a jump.
    for (std::size_t k = i; k < end; ++k) last_pass[k] = greatest == 0 ? 1 : greatest;
    most_passes = std::max(most_passes, greatest);
    i = end;
  }
  // With 10 bars and at most 2 passes this allows 48 played bars; a walk that reaches it stops
  // with `cut` set.
  const std::size_t bound = 2 * std::size_t{most_passes} * n + 8;

  auto& out = result.bars;
  std::size_t back = 0, last_jump = 0, i = 0;
  unsigned pass = 1;
  bool jumped = false;
  while (i < n) {
    if (out.size() >= bound) {
      result.cut = true;
      break;
    }
    if (jumped && coda_before && i == *to_coda && coda_target) {
      i = *coda_target;
      continue;
    }
    const Signs& s = signs[i];
    // A section start also moves `back`, so a repeat without its own start sign does not reach
    // into the section before.
    if (s.repeat_start || s.section_start) back = i;
    if (s.volta) {
      const unsigned play = jumped ? last_pass[i] : pass;
      if (std::find(s.volta->begin(), s.volta->end(), play) == s.volta->end()) {
        ++i;
        continue;
      }
    } else if (!out.empty() && signs[out.back()].volta && out.back() < i) {
      pass = 1;  // the endings are left behind
    }
    out.push_back(i);
    if (jumped) {
      if (s.fine) {
        std::optional<std::size_t> next;
        // Fine closes only its section: play goes on at the first section that starts after the
        // jump, with repeats and jumps in force again. Without such a section the piece ends here.
        for (std::size_t k = last_jump + 1; k < n; ++k)
          if (signs[k].section_start) {
            next = k;
            break;
          }
        if (!next) break;
        jumped = false;
        pass = 1;
        back = *next;
        i = *next;
      } else if (to_coda && i == *to_coda && coda_target) {
        i = *coda_target;
      } else {
        ++i;
      }
      continue;
    }
    if (s.repeat_end) {
      const unsigned passes = s.volta ? last_pass[i] : 2;
      if (pass < passes) {
        ++pass;
        i = back;
        continue;
      }
      // The repeat is done, so a later end sign without a start returns to the bar after this one.
      back = i + 1;
      pass = 1;
    }
    // A bar that also ends a repeat gets here only after its last pass, since earlier passes have
    // already gone back above.
    if (s.jump) {
      std::size_t target = 0;
      const bool dal_segno = std::holds_alternative<notation::DalSegno>(*s.jump);
      if (dal_segno && segno) {
        target = *segno;
      } else if (s.until == notation::Until::Fine) {
        std::optional<std::size_t> fine;
        // Without a usable segno, a jump until Fine returns to the start of the section holding
        // the nearest Fine before it. With sections starting at 0 and 8, Fine at 11 and the jump
        // at 15, the target is 8; if no Fine or section start is found, it stays 0.
        for (std::size_t k = i; k-- > 0;)
          if (signs[k].fine) {
            fine = k;
            break;
          }
        if (fine)
          for (std::size_t k = *fine + 1; k-- > 0;)
            if (signs[k].section_start) {
              target = k;
              break;
            }
      }
      jumped = true;
      pass = 1;
      last_jump = i;
      i = target;
    } else {
      ++i;
    }
  }
  return result;
}

}  // namespace score_reader::play_order
