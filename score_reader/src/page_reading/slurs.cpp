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

namespace {

bool is_head(const G& g) { return g.symbol.is(SymbolKind::Head) || g.symbol.is(SymbolKind::Note); }

}  // namespace

std::vector<StaffArc> staff_arcs(const layout::StaffPt& staff, std::span<const G> items, std::span<const ArcPt> arcs,
                                 std::span<const StemEnd> stem_ends,
                                 std::span<const std::pair<float, float>> tuplet_numbers, float page_width,
                                 float page_height, const ArcRules& rules, const TieTest& tie) {
  std::vector<std::size_t> heads;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (is_head(items[i])) heads.push_back(i);
  float first_edge = std::numeric_limits<float>::max(), last_edge = -first_edge;
  std::vector<float> sizes;
  for (std::size_t h : heads) {
    first_edge = std::min(first_edge, items[h].x);
    last_edge = std::max(last_edge, items[h].x + items[h].width);
    sizes.push_back(items[h].height);
  }
  std::sort(sizes.begin(), sizes.end(), layout::total_less);
  const float usual = sizes.empty() ? 0 : sizes[sizes.size() / 2];
  const float sp = staff.space;
  auto stem = [&](std::size_t i) -> StemEnd { return i < stem_ends.size() ? stem_ends[i] : std::nullopt; };
  auto centre = [&](std::size_t i) { return items[i].x + items[i].width / 2; };

  auto end_at = [&](float x, float y, bool start, bool above) -> ArcEnd {
    auto d = [&](float v) { return above ? v - y : y - v; };
    const float lo = rules.gap_min * sp, hi = std::max(rules.gap_max, rules.slur_gap_max) * sp;
    std::vector<std::size_t> cand;
    for (std::size_t h : heads) {
      const G& g = items[h];
      bool reach = std::fabs(x - centre(h)) <= g.width && lo < d(g.y) && d(g.y) <= hi;
      if (!reach)
        if (auto s = stem(h))
          reach =
              d(s->second) < d(g.y) && std::fabs(x - s->first) <= g.width && lo < d(s->second) && d(s->second) <= hi;
      if (reach) cand.push_back(h);
    }
    if (cand.empty()) {
      for (const G& g : items)
        if (g.symbol.is(SymbolKind::Rest) && std::fabs(x - (g.x + g.width / 2)) <= g.width &&
            std::fabs(y - g.y) < 3 * sp)
          return Off::OnRest;
      if (start) return x < first_edge ? Off::BeforeLine : Off::NoNote;
      return x > last_edge && x > staff.right - 3 * sp ? Off::AfterLine : Off::NoNote;
    }
    const std::size_t f = cand.front();
    auto one_chord = [&](std::size_t p, std::size_t q) {
      auto sp_ = stem(p), sq = stem(q);
      if (sp_ && sq)
        return std::fabs(sp_->first - sq->first) < 0.3f * sp && std::fabs(sp_->second - sq->second) < 0.3f * sp;
      return std::fabs(centre(p) - centre(q)) < 0.3f * items[f].width;
    };
    for (std::size_t c : cand)
      if (!one_chord(c, f)) return Off::NotOneChord;
    if (items[f].height < 0.8f * usual) return Off::SmallHead;
    std::vector<std::size_t> chord;
    for (std::size_t h : heads)
      if (one_chord(h, f)) chord.push_back(h);
    std::stable_sort(chord.begin(), chord.end(), [&](std::size_t a, std::size_t b) {
      return std::fabs(items[a].y - y) < std::fabs(items[b].y - y);
    });
    ArcNotes n;
    for (std::size_t h : chord) n.heads.emplace_back(centre(h) / page_width, items[h].y / page_height);
    return n;
  };

  std::vector<StaffArc> out;
  for (const ArcPt& a : arcs) {
    const Rect& r = a.rect;
    StaffArc s;
    s.above = (std::min(a.left_y, a.right_y) - r.top) > (r.bottom - std::max(a.left_y, a.right_y));
    s.tie = tie && tie(a);
    for (const auto& [tx, ty] : tuplet_numbers) {
      if (!(std::fabs(tx - (r.left + r.right) / 2) < (r.right - r.left) / 4 + sp)) continue;
      bool on = s.above ? (r.top - 3 * sp < ty && ty < r.top + sp) : (r.bottom - sp < ty && ty < r.bottom + 3 * sp);
      if (on) s.tuplet = true;
    }
    s.start = end_at(r.left, a.left_y, true, s.above);
    s.end = end_at(r.right, a.right_y, false, s.above);
    s.rect = Rect{r.left / page_width, r.top / page_height, r.right / page_width, r.bottom / page_height};
    out.push_back(std::move(s));
  }
  return out;
}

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
  const float x = pts.front().first;
  for (std::size_t b = 0; b < measures.size(); ++b) {
    const Measure& m = measures[b];
    if (m.staff != staff || !(m.x0 <= x && x < m.x1)) continue;
    const auto* r = notation::reading_of(m.music);
    if (!r) return Why::RefusedBar;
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
  for (const auto& s : st)
    if (s.system > S && (!next || s.system < *next)) next = s.system;
  if (!next) return std::nullopt;
  std::vector<std::size_t> cur, nxt;
  for (std::size_t i = 0; i < st.size(); ++i) {
    if (st[i].system == S) cur.push_back(i);
    if (st[i].system == *next) nxt.push_back(i);
  }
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
  std::vector<bool> kept(list.size(), true);
  for (std::size_t k = 0; k < list.size(); ++k) {
    Slur& s = list[k];
    const uint64_t sys = page.staves[s.staff].system;
    if (!s.from && sys == first) {
      kept[k] = false;
      skip(s.staff, Why::PageTurn);
      if (s.to) out.edge.push_back(s);
    } else if (!s.to && sys == last) {
      kept[k] = false;
      skip(s.staff, Why::PageTurn);
      if (s.from) out.edge.push_back(s);
    } else if (!s.to) {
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

std::vector<std::vector<StaffArc>> staff_arcs_of(const page::PageScene& scene, const notation::PageNotation& page,
                                                 const ArcRules& rules) {
  std::vector<std::vector<StaffArc>> out(scene.staves.size());
  if (!scene.prims) return out;
  const float w = scene.page_size.first, h = scene.page_size.second;
  std::vector<std::vector<ArcPt>> arcs(scene.staves.size());
  for (const auto& a : scene.prims->arcs) {
    ArcPt p{Rect{a.left * w, a.top * h, a.right * w, a.bottom * h}, a.left_tip_y * h, a.right_tip_y * h, a.start_y * h};
    float cx = (p.rect.left + p.rect.right) / 2, cy = (p.rect.top + p.rect.bottom) / 2;
    if (auto k = scene.staff_near(cx, cy, 9, 1, 1)) arcs[*k].push_back(p);
  }
  auto inputs = staff_reading::staff_inputs(scene);
  for (std::size_t k = 0; k < scene.staves.size(); ++k) {
    const auto& st = scene.staves[k];
    std::vector<std::pair<float, float>> numbers;
    for (const auto& t : scene.tuplets)
      if (t.staff == k) numbers.emplace_back((t.bbox.left + t.bbox.right) / 2, (t.bbox.top + t.bbox.bottom) / 2);
    const auto& glyphs = inputs[k].glyphs;
    // The staff's arcs judged together, so that two arcs reaching one note share it out.
    std::vector<bool> made;
    ties_of(st, glyphs, arcs[k], rules, &made);
    const ArcPt* first = arcs[k].data();
    TieTest tie = [&, first](const ArcPt& a) {
      const auto i = std::size_t(&a - first);
      return i < made.size() && made[i];
    };
    out[k] = staff_arcs(st, glyphs, arcs[k], {}, numbers, w, h, rules, tie);
  }
  (void)page;
  return out;
}

std::vector<notation::IndexRange> brace_groups_of(const notation::PageNotation& page, const page::PageScene& scene) {
  std::vector<notation::IndexRange> out;
  if (!scene.prims) return out;
  const auto& prims = *scene.prims;
  std::vector<Rect> boxes;
  for (const auto& b : prims.blobs) boxes.push_back(Rect{b.left, b.top, b.right, b.bottom});
  for (std::size_t start = 0; start < page.staves.size();) {
    std::size_t end = start;
    while (end < page.staves.size() && page.staves[end].system == page.staves[start].system) ++end;
    float left = 1, tol = 0;
    std::vector<std::pair<float, float>> spans;
    for (std::size_t k = start; k < end; ++k) {
      left = std::min(left, page.staves[k].x0);
      tol = std::max(tol, (page.staves[k].bottom - page.staves[k].top) / 4);
      spans.emplace_back(page.staves[k].top, page.staves[k].bottom);
    }
    std::vector<Rect> marks = staff_groups::brace_candidates(boxes, left);
    for (const Rect& r : staff_groups::halved_braces(boxes, left, tol)) marks.push_back(r);
    std::vector<float> centres;
    for (const auto& g : prims.glyphs)
      if (g.x >= left - 0.1f && g.x < left && g.font.find("Brace") != std::string::npos) centres.push_back(g.y);
    for (const auto& g : prims.glyphs)
      if (g.x >= left - 0.1f && g.x < left && (g.unicode == 0xE000 || (g.name && *g.name == "brace")))
        centres.push_back(g.y - 0.5f * g.size);
    for (const auto& [a, b] : staff_groups::brace_groups(spans, marks, tol, centres)) {
      if (b - a < 2) continue;
      std::size_t named = 0;
      for (std::size_t k = a; k < b; ++k) {
        const auto& n = page.staves[start + k].name;
        if (n && n->find_first_not_of(" \t\r\n") != std::string::npos) ++named;
      }
      if (named >= 2) continue;
      out.push_back(notation::IndexRange{start + a, start + b});
    }
    start = end;
  }
  return out;
}

}  // namespace score_reader::page_reading
