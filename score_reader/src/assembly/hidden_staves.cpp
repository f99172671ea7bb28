// The hidden staves of shortened systems written into the pages (hidden.hpp).
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "score_reader/src/assembly/hidden.hpp"
#include "score_reader/src/assembly/hidden_units.hpp"
#include "score_reader/src/assembly/parts.hpp"

namespace score_reader::assembly {

using notation::Measure;
using notation::PageNotation;

namespace {

using hidden_units::Unit;
using hidden_units::units;

float overlap_width(const Measure& a, const Measure& b) { return std::fmin(a.x1, b.x1) - std::fmax(a.x0, b.x0); }

// Whether the page's bottom edge, rather than an instrument resting, left position p out of a
// shortened system: the full system's own staff at p runs past the foot of its page (the score's
// pages overflow), and here, at the full system's distance below the last staff printed, it would
// lie past this page's foot too. Its bars then say nothing was read, not that it rests.
bool cut_by_page_edge(const PageNotation& full_page, const std::vector<std::size_t>& full_staves,
                      const PageNotation& page, const std::vector<std::optional<std::size_t>>& filled, std::size_t p,
                      std::optional<std::size_t> prev, std::optional<std::size_t> next) {
  const float full_h = full_page.size_pts.second, h = page.size_pts.second;
  if (next || !prev || !(full_h > 0) || !(h > 0)) return false;
  const notation::Staff& own = full_page.staves[full_staves[p]];
  if (!(own.bottom > 1.0f)) return false;
  const float below = (own.bottom - full_page.staves[full_staves[*prev]].bottom) * full_h;
  return page.staves[*filled[*prev]].bottom * h + below > h;
}

// The pages holding a matched shortened system, each copied once from `pages` and the hidden
// staves written into the copy; what is read stays the pages given. Only these pages are copied:
// a long score is not held twice for the few pages that change.
std::map<std::size_t, PageNotation> hidden_written(PagesView pages) {
  std::map<std::size_t, PageNotation> out;
  auto k = main_layout(pages);
  if (!k) return out;
  auto systems = hidden_systems(pages);
  auto matches = matchings(pages, systems, *k);
  for (const Matched& mt : matches) {
    const Sys& sy = systems[mt.short_system];
    const Sys& full = systems[mt.full_system];
    const PageNotation& in = pages[sy.page];
    PageNotation& page = out.try_emplace(sy.page, in).first->second;
    auto bars = system_bars(in, sy.page, sy.staves);
    std::vector<Measure> templates;
    for (const At& a : bars[0]) templates.push_back(*a.measure);
    std::vector<std::optional<std::size_t>> added(*k);
    for (std::size_t p = 0; p < *k; ++p) {
      if (mt.filled[p]) continue;
      std::optional<std::size_t> prev, next;
      for (std::size_t q = p; q-- > 0;)
        if (mt.filled[q]) {
          prev = q;
          break;
        }
      for (std::size_t q = p + 1; q < *k; ++q)
        if (mt.filled[q]) {
          next = q;
          break;
        }
      if (!prev && !next) continue;
      float top;
      if (prev && next) {
        float pb = in.staves[*mt.filled[*prev]].bottom, nt = in.staves[*mt.filled[*next]].top;
        top = pb + (nt - pb) * float(p - *prev) / float(*next - *prev);
      } else if (prev) {
        top = in.staves[*mt.filled[*prev]].bottom + 0.001f * float(p - *prev);
      } else {
        top = in.staves[*mt.filled[*next]].top - 0.002f * float(*next - p);
      }
      auto clef = clef_of(pages[full.page], full.staves[p]);
      const bool cut = cut_by_page_edge(pages[full.page], full.staves, in, mt.filled, p, prev, next);
      const notation::Staff& first = in.staves[sy.staves.front()];
      notation::Staff st;
      st.system = first.system;
      st.top = top;
      st.bottom = top + 0.0005f;
      st.x0 = first.x0;
      st.x1 = first.x1;
      std::size_t index = page.staves.size();
      page.staves.push_back(st);
      added[p] = index;
      // The key and drums of the hidden bar come from the instrument's own staff in the full
      // system it was matched with (the last bar read there), like its clef, never from another instrument's bar.
      auto own = staff_bars(pages[full.page], full.page, full.staves[p]);
      const notation::Written* own_written = nullptr;
      for (const At& a : own)
        if (const auto* r = notation::reading_of(a.measure->music)) own_written = &r->written;
      for (const Measure& t : templates) {
        const notation::MeasureMusic* src = nullptr;
        for (const auto& l : bars) {
          for (const At& a : l)
            if (overlap_width(*a.measure, t) > 0.5f * (t.x1 - t.x0) && notation::reading_of(a.measure->music)) {
              src = notation::reading_of(a.measure->music);
              break;
            }
          if (src) break;
        }
        Measure nm = t;
        nm.staff = index;
        nm.partial.reset();
        nm.culprit_x.reset();
        nm.left_out.clear();
        nm.by_eye.clear();
        nm.left_out_notes.clear();
        nm.items.clear();
        nm.readings.clear();
        nm.clef = clef;
        if (src && clef && !cut) {
          notation::MeasureMusic mm;
          mm.length = src->length;
          mm.written = src->written;
          mm.written.steps.clear();
          mm.written.held_steps.clear();
          mm.written.tied_steps.clear();
          mm.written.clef = notation::ClefOnLine{*clef, *clef == symbols::Clef::F   ? uint8_t(4)
                                                        : *clef == symbols::Clef::C ? uint8_t(3)
                                                                                    : uint8_t(2)};
          if (own_written) {
            mm.written.key = own_written->key;
            mm.written.drums = own_written->drums
                                   ? std::optional<std::vector<std::tuple<float, float, symbols::Notehead>>>(
                                         std::vector<std::tuple<float, float, symbols::Notehead>>{})
                                   : std::nullopt;
            if (own_written->clef) mm.written.clef = own_written->clef;
          }
          nm.music = notation::Ok{std::move(mm)};
        } else {
          nm.music = notation::refusal(notation::Unplayable::Empty);
        }
        page.measures.push_back(std::move(nm));
      }
    }
    auto fu = units(pages[full.page].groups, full.staves);
    for (const Unit& u : fu) {
      if (u.second - u.first < 2) continue;
      bool all = true, consecutive = true;
      for (std::size_t p = u.first; p < u.second; ++p) {
        all = all && added[p].has_value();
        if (all && p > u.first) consecutive = consecutive && *added[p] == *added[p - 1] + 1;
      }
      if (all && consecutive) page.groups.push_back({*added[u.first], *added[u.second - 1] + 1});
    }
  }
  return out;
}

}  // namespace

bool add_hidden_staves(EditedPages& pages) {
  std::map<std::size_t, PageNotation> changed = hidden_written(pages);
  for (auto& [p, page] : changed) pages.set(p, std::move(page));
  return !changed.empty();
}

std::optional<Pages> with_hidden_staves(PagesView pages) {
  EditedPages out(pages);
  if (!add_hidden_staves(out)) return std::nullopt;
  return out.view().copied();
}

}  // namespace score_reader::assembly
