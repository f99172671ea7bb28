/*
 * Turns the arcs found on each staff into slurs between notes of the page's bars, and records a
 * reason for each arc left out. It works in stages: each arc's ends are looked up in the bars, the
 * survivors are compared across staves, and halves open at a line break are then paired with a
 * half on the next system. Pairs refer to each other by position in a working list, so nothing is
 * removed from that list until the end, when the positions are renumbered.
 */
#include "score_reader/src/page_reading/slurs.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "score_reader/src/page_reading/ties.hpp"
#include "score_reader/src/scene/staff_groups.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"

namespace score_reader::page_reading {

using notation::G;
using notation::Measure;
using notation::NoteRef;
using notation::Slur;
using notation::SlurSkip;
using notation::Why;
using symbols::SymbolKind;

EndNote note_of(const std::vector<Measure>& measures, std::size_t staff, const ArcEnd& end) {
  if (const Off* o = std::get_if<Off>(&end)) {
    switch (*o) {
      case Off::BeforeLine:
      case Off::AfterLine: return std::monostate{};
      case Off::OnRest: return Why::Rest;
      case Off::SmallHead: return Why::Grace;
      case Off::NotOneChord: return Why::Between;
      case Off::NoNote: return Why::Nowhere;
    }
    return Why::Nowhere;
  }
  const auto& pts = std::get<ArcNotes>(end).heads;
  // The nearest head alone picks the bar; the other heads are then looked for in that same bar.
  const float x = pts.front().first;
  for (std::size_t b = 0; b < measures.size(); ++b) {
    const Measure& m = measures[b];
    // The range is half-open, so a head exactly on a shared edge belongs to one bar: with bars 0.1
    // to 0.4 and 0.4 to 0.7, x = 0.4 falls in the second.
    if (m.staff != staff || !(m.x0 <= x && x < m.x1)) continue;
    const auto* r = notation::reading_of(m.music);
    if (!r) return Why::RefusedBar;
    // Heads run nearest first, so the outer loop makes the nearest one that matches win. The index
    // returned counts heads of the reading, and page_slurs uses it on the reading's notes too.
    for (const auto& p : pts)
      for (std::size_t j = 0; j < r->heads.size(); ++j)
        if (std::fabs(r->heads[j].first - p.first) < 0.00001f && std::fabs(r->heads[j].second - p.second) < 0.00001f)
          return NoteRef{b, j};
    return Why::NotANote;
  }
  return Why::Nowhere;
}

std::optional<std::size_t> next_line_staff(const notation::PageNotation& page, std::size_t k) {
  const auto& st = page.staves;
  const uint64_t S = st[k].system;
  std::optional<uint64_t> next;
  // Takes the smallest system number above this one, so numbers may have gaps and staves may come
  // in any order: after 2 in 0, 2, 5 comes 5.
  for (const auto& s : st)
    if (s.system > S && (!next || s.system < *next)) next = s.system;
  if (!next) return std::nullopt;
  std::vector<std::size_t> cur, nxt;
  for (std::size_t i = 0; i < st.size(); ++i) {
    if (st[i].system == S) cur.push_back(i);
    if (st[i].system == *next) nxt.push_back(i);
  }
  // With equally many staves in both systems, the position decides and names are ignored.
  // Otherwise the name must occur exactly once in each system, or there is no answer.
  if (cur.size() == nxt.size()) {
    auto at = std::find(cur.begin(), cur.end(), k) - cur.begin();
    return nxt[std::size_t(at)];
  }
  if (!st[k].name) return std::nullopt;
  const std::string& n = *st[k].name;
  auto count = [&](const std::vector<std::size_t>& v, std::size_t* which) {
    std::size_t c = 0;
    for (std::size_t i : v)
      if (st[i].name && *st[i].name == n) ++c, *which = i;
    return c;
  };
  std::size_t a = 0, b = 0;
  if (count(nxt, &b) == 1 && count(cur, &a) == 1) return b;
  return std::nullopt;
}

PageSlurs page_slurs(const notation::PageNotation& page, const std::vector<std::vector<StaffArc>>& arcs_by_staff) {
  PageSlurs out;
  struct Candidate {
    std::size_t staff;
    Rect rect;
    Slur slur;
  };
  std::vector<Candidate> cands;
  auto skip = [&](std::size_t staff, Why w) { out.skips.push_back(SlurSkip{staff, w}); };
  for (std::size_t i = 0; i < arcs_by_staff.size(); ++i) {
    // Bars refused as Empty set neither flag, so a staff of nothing but empty bars is not reported
    // as refused.
    bool complete = false, refused = false;
    for (const Measure& m : page.measures) {
      if (m.staff != i) continue;
      if (notation::reading_of(m.music))
        complete = true;
      else if (!notation::is_refusal(m.music, notation::Unplayable::Empty))
        refused = true;
    }
    for (const StaffArc& a : arcs_by_staff[i]) {
      if (a.tie) {
        skip(i, Why::Tie);
        continue;
      }
      // The same arc may be listed under several staves; a tie on one of them rules it out on all.
      bool tie_elsewhere = std::any_of(arcs_by_staff.begin(), arcs_by_staff.end(), [&](const auto& list) {
        return std::any_of(list.begin(), list.end(), [&](const StaffArc& o) { return o.tie && o.rect == a.rect; });
      });
      if (tie_elsewhere) {
        skip(i, Why::Tie);
        continue;
      }
      if (a.tuplet) {
        skip(i, Why::Tuplet);
        continue;
      }
      if (!complete && refused) {
        skip(i, Why::RefusedStaff);
        continue;
      }
      EndNote from = note_of(page.measures, i, a.start), to = note_of(page.measures, i, a.end);
      if (const Why* w = std::get_if<Why>(&from)) {
        skip(i, *w);
        continue;
      }
      // An arc keeps at least one note from here on: one that runs off the line at both ends is
      // dropped.
      if (std::holds_alternative<std::monostate>(to) && std::holds_alternative<std::monostate>(from)) {
        skip(i, Why::Nowhere);
        continue;
      }
      if (const Why* w = std::get_if<Why>(&to)) {
        skip(i, *w);
        continue;
      }
      const NoteRef* f = std::get_if<NoteRef>(&from);
      const NoteRef* t = std::get_if<NoteRef>(&to);
      // Two different heads of one bar with the same onset sound together, so an arc between them
      // spans no time and counts as one note.
      if (f && t && f->measure == t->measure) {
        const auto* r = notation::reading_of(page.measures[f->measure].music);
        if (f->note == t->note || (r && r->notes[f->note].onset == r->notes[t->note].onset)) {
          skip(i, Why::OneNote);
          continue;
        }
      }
      Slur s{i, f ? std::optional<NoteRef>(*f) : std::nullopt, t ? std::optional<NoteRef>(*t) : std::nullopt, a.above,
             std::nullopt};
      bool dup = std::any_of(cands.begin(), cands.end(), [&](const Candidate& c) {
        return c.staff == i && c.slur.from == s.from && c.slur.to == s.to && c.slur.above == s.above;
      });
      if (!dup) cands.push_back(Candidate{i, a.rect, s});
    }
  }
  std::vector<Slur> list;
  for (std::size_t c = 0; c < cands.size(); ++c) {
    // Compares with the full candidate list, so an arc claimed by two staves is dropped from both
    // and neither wins by order.
    bool twice = std::any_of(cands.begin(), cands.end(),
                             [&](const Candidate& o) { return o.staff != cands[c].staff && o.rect == cands[c].rect; });
    if (twice)
      skip(cands[c].staff, Why::TwoStaves);
    else
      list.push_back(cands[c].slur);
  }
  if (page.staves.empty()) return out;
  uint64_t first = page.staves[0].system, last = first;
  for (const auto& s : page.staves) first = std::min(first, s.system), last = std::max(last, s.system);
  // Dropped slurs are only flagged, because joined holds positions in list that erasing would
  // shift.
  std::vector<bool> kept(list.size(), true);
  for (std::size_t k = 0; k < list.size(); ++k) {
    Slur& s = list[k];
    const uint64_t sys = page.staves[s.staff].system;
    // An open start on the page's first system, or an open end on its last, has its other half on
    // another page. On a page of one system both cases apply to the same staff.
    if (!s.from && sys == first) {
      kept[k] = false;
      skip(s.staff, Why::PageTurn);
      if (s.to) out.edge.push_back(s);
    } else if (!s.to && sys == last) {
      kept[k] = false;
      skip(s.staff, Why::PageTurn);
      if (s.from) out.edge.push_back(s);
    } else if (!s.to) {
      // The count includes this half itself, so 1 means it is the only open end on its side of the
      // staff. Pairing also needs exactly one open start on the same side of the next staff; any
      // ambiguity leaves it unpaired.
      std::size_t n = 0;
      for (const Slur& o : list)
        if (o.staff == s.staff && !o.to && o.above == s.above) ++n;
      std::vector<std::size_t> c;
      if (auto t = next_line_staff(page, s.staff))
        for (std::size_t j = 0; j < list.size(); ++j)
          if (list[j].staff == *t && !list[j].from && list[j].above == s.above) c.push_back(j);
      if (n == 1 && c.size() == 1) {
        s.joined = c[0];
      } else {
        kept[k] = false;
        skip(s.staff, Why::Unpaired);
      }
    }
  }
  // Runs after all open ends have chosen, since an open start is kept only if some kept half
  // points to it.
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (!kept[k] || list[k].from) continue;
    bool named = false;
    for (std::size_t j = 0; j < list.size(); ++j)
      if (kept[j] && list[j].joined && *list[j].joined == k) named = true;
    if (!named) {
      kept[k] = false;
      skip(list[k].staff, Why::Unpaired);
    }
  }
  // Maps old positions to new ones: if the second of four slurs is dropped, the rest become 0, 1
  // and 2, and a joined of 3 turns into 2. The map must be complete before any joined is
  // rewritten, as partners come later in the list.
  std::vector<std::optional<uint64_t>> moved(list.size());
  for (std::size_t k = 0; k < list.size(); ++k)
    if (kept[k]) {
      moved[k] = out.slurs.size();
      out.slurs.push_back(list[k]);
    }
  for (Slur& s : out.slurs)
    if (s.joined) s.joined = *s.joined < moved.size() ? moved[*s.joined] : std::nullopt;
  for (Slur& s : out.edge) s.joined.reset();
  return out;
}

}  // namespace score_reader::page_reading
