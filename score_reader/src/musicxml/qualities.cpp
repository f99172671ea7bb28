/*
 * Grades the bars of a read score and gathers what an export needs to decide which to write. The
 * pages are prepared, a reading is chosen for each bar in a copy, and the assembly joins that copy
 * into written bars, reporting those it adjusted, padded or withheld. Tiers are kept by page,
 * staff and left edge, and a written bar takes the lowest tier among its staves. A tier of 0
 * leaves the bar out, with a reason recorded if it has any staves.
 */
#include "score_reader/src/musicxml/quality.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "score_reader/src/musicxml/grading_places.hpp"

namespace score_reader::musicxml {

using grading::leftmost;
using grading::sure;
using notation::Measure;
using notation::PageNotation;
using notation::Unplayable;

ExportQualities qualities_as(const Pages& pages, ExportSourceLayer layer, const ManualEdits& edits, bool scanned,
                             bool lucky, const Assembly& assembly) {
  ExportQualities r;
  r.assembly = &assembly;
  if (scanned) {
    r.scanned = true;
    return r;
  }
  r.marks = assembly.anchored(pages);
  std::optional<Pages> tidied = prepared(pages, assembly);
  const Pages& prep = tidied ? *tidied : pages;
  std::vector<std::size_t> input_staves;
  for (const PageNotation& p : pages) input_staves.push_back(p.staves.size());
  Pages copy = prep;
  std::map<BarKey, uint8_t> tiers;
  std::vector<BarKey> overrides;
  for (std::size_t p = 0; p < copy.size(); ++p) {
    PageNotation& page = copy[p];
    for (Measure& m : page.measures) {
      // The choice reads the prepared pages while only the copy is rewritten, so one bar's new
      // music cannot sway the next choice. A bar without a choice gets no tier, which counts as 0
      // below.
      auto c = choose(prep, p, m, layer, edits, lucky, assembly);
      if (!c) continue;
      uint8_t t = c->tier;
      BarKey key{p, m.staff, m.x0};
      // A clef change inside the bar keeps the tier its reading earned: the notes after it are
      // read in the new clef, and capping the bar withheld right readings at the usual precision.
      bool confirmed = layer == ExportSourceLayer::WithManualEdits &&
                       std::any_of(edits.confirmed.begin(), edits.confirmed.end(),
                                   [&](const BarKey& k) { return k.near(p, m.staff, m.x0); });
      if (!confirmed && m.staff < page.staves.size()) {
        // An override counts if it lies between the bar's edges, the right one excluded, and
        // within one staff height above or below the staff. It caps the tier at 90: 97 becomes 90,
        // 85 stays.
        float top = page.staves[m.staff].top, bottom = page.staves[m.staff].bottom, h = bottom - top;
        bool hit = std::any_of(page.overridden.begin(), page.overridden.end(), [&](const notation::Point& pt) {
          return m.x0 <= pt.first && pt.first < m.x1 && top - h <= pt.second && pt.second <= bottom + h;
        });
        if (hit) {
          overrides.push_back(key);
          t = std::min<uint8_t>(t, 90);
        }
      }
      tiers[key] = t;
      // Must run before the music is replaced, as it tests the refusal. The latest end among the
      // partial notes is kept: ends at 1/2 and 3/4 with 1 expected record 3/4.
      if (notation::is_refusal(m.music, Unplayable::DoesNotFill) && m.expected && m.partial && t == 90) {
        std::optional<Frac> end;
        for (const auto* list : {&m.partial->notes, &m.partial->held})
          for (const notation::NoteEvent& n : *list) {
            Frac e = n.onset + n.dur;
            if (!end || e > *end) end = e;
          }
        if (end && *end < *m.expected) r.short_bars[key] = *end;
      }
      m.music = notation::Ok{std::move(c->music)};
    }
  }
  auto assembled = assembly.assemble(copy, false,
                                     [&](const BarKey& k) {
                                       auto it = tiers.find(k);
                                       return it != tiers.end() && it->second != 0;
                                     },
                                     {});
  if (assembled.index() == 1) {
    r.pages = std::move(copy);
    r.unwritable = std::get<1>(std::move(assembled));
    return r;
  }
  const Assembled& a = std::get<0>(assembled);
  // The pair is (staff, written bar), the reverse of the order in which written is indexed.
  for (const StaffAt& at : a.adjusted) {
    if (at.second >= a.written.size() || at.first >= a.written[at.second].size()) continue;
    auto it = tiers.find(a.written[at.second][at.first]);
    if (it != tiers.end()) it->second = std::min<uint8_t>(it->second, 90);
  }
  for (const auto& [at, len] : a.padded)
    if (at.second < a.written.size() && at.first < a.written[at.second].size())
      r.short_bars[a.written[at.second][at.first]] = len;
  // Withheld bars are zeroed in this copy only. Zeroing them in tiers would make the search for a
  // blamed staff below mistake them for bars that failed grading, and the assembly's own reason
  // would be lost.
  r.staff_tiers = tiers;
  for (const StaffAt& at : a.withheld)
    if (at.second < a.written.size() && at.first < a.written[at.second].size())
      r.staff_tiers[a.written[at.second][at.first]] = 0;
  for (std::size_t i = 0; i < a.written.size(); ++i) {
    const auto& keys = a.written[i];
    uint8_t tier = 0;
    bool withheld = std::find(a.with_withheld.begin(), a.with_withheld.end(), i) != a.with_withheld.end();
    if (!withheld && !keys.empty()) {
      // Starts at the largest value so the minimum is the staves' own: 98, 90 and 100 give 90.
      tier = 255;
      for (const BarKey& k : keys) {
        auto it = tiers.find(k);
        tier = std::min<uint8_t>(tier, it == tiers.end() ? 0 : it->second);
      }
    }
    r.tiers.push_back(tier);
  }
  for (std::size_t i = 0; i < a.written.size(); ++i) {
    if (r.tiers[i] != 0) continue;
    const auto& keys = a.written[i];
    if (keys.empty()) continue;
    std::optional<BarKey> blamed;
    for (const BarKey& k : keys) {
      auto it = tiers.find(k);
      if (it == tiers.end() || it->second == 0) {
        blamed = k;
        break;
      }
    }
    if (blamed) {
      // Only a bar that no reading was chosen for still holds its refusal in the copy; one chosen
      // at tier 0 holds music by now, so its reason stays Empty.
      Why w{1, Unplayable::Empty, {}};
      if (blamed->page < copy.size())
        for (const Measure& m : copy[blamed->page].measures)
          if (m.staff == blamed->staff && m.x0 == blamed->x) {
            if (m.music.index() == 1) w.reason = std::get<1>(m.music).reason;
            break;
          }
      r.left_out.push_back({i, blamed->page, blamed->staff, blamed->x, w});
    } else {
      // All staves have a nonzero tier, so it was the assembly that withheld the bar; the first
      // staff's place stands for it.
      auto it = a.why.find(i);
      Why w = it != a.why.end() ? it->second : Why{7, Unplayable::Empty, {}};
      r.left_out.push_back({i, keys[0].page, keys[0].staff, keys[0].x, w});
    }
  }
  for (std::size_t i = 0; i < a.written.size(); ++i)
    for (std::size_t s = 0; s < a.written[i].size(); ++s) {
      // A staff index past the input page's staff count can only come from preparation, which
      // marks the staff as hidden.
      const BarKey& k = a.written[i][s];
      if (k.page < input_staves.size() && k.staff >= input_staves[k.page]) r.hidden.push_back({i, s});
    }
  for (std::size_t i = 0; i < a.written.size(); ++i)
    for (const BarKey& k : a.written[i]) r.bar_of[k] = i;
  r.dropped = assembly.layout(pages).dropped;
  for (const auto& keys : a.written)
    if (!keys.empty()) r.bar_keys.push_back(keys[0]);
  for (const BarKey& k : overrides) r.doubt_notes.emplace_back(k, "read with your symbol override");
  for (const MovementStart& s : assembly.movement_starts(pages)) {
    if (sure(s, pages)) continue;
    if (auto k = leftmost(pages, s.page, s.staff)) r.doubt_notes.emplace_back(*k, "possible movement start");
  }
  r.pages = std::move(copy);
  return r;
}

}  // namespace score_reader::musicxml
