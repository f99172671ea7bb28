// The arcs of a page's staves, each with the notes its ends stand at, and the page's brace groups
// (slurs.hpp).
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "score_reader/src/page_reading/slurs.hpp"
#include "score_reader/src/page_reading/ties.hpp"
#include "score_reader/src/scene/staff_groups.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"
#include "score_reader/src/staff_reading/model.hpp"

namespace score_reader::page_reading {

using notation::G;
using notation::Measure;
using notation::NoteRef;
using notation::Slur;
using notation::SlurSkip;
using notation::Why;
using symbols::SymbolKind;

std::vector<StaffArc> staff_arcs(const layout::StaffPt& staff, std::span<const G> items, std::span<const ArcPt> arcs,
                                 std::span<const StemEnd> stem_ends,
                                 std::span<const std::pair<float, float>> tuplet_numbers, float page_width,
                                 float page_height, const ArcRules& rules, const TieTest& tie) {
  std::vector<std::size_t> heads;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (staff_reading::is_head_glyph(items[i])) heads.push_back(i);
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

  auto end_at = [&](float x, float y, bool start, bool above, bool tie_end, float farther = 0) -> ArcEnd {
    auto d = [&](float v) { return above ? v - y : y - v; };
    const float lo = rules.gap_min * sp, hi = std::max(rules.gap_max, rules.slur_gap_max) * sp + farther;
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
    std::size_t f = cand.front();
    auto one_chord = [&](std::size_t p, std::size_t q) {
      auto sp_ = stem(p), sq = stem(q);
      if (sp_ && sq)
        return std::fabs(sp_->first - sq->first) < 0.3f * sp && std::fabs(sp_->second - sq->second) < 0.3f * sp;
      return std::fabs(centre(p) - centre(q)) < 0.3f * items[f].width;
    };
    const bool one = std::all_of(cand.begin(), cand.end(), [&](std::size_t c) { return one_chord(c, f); });
    if (!one && !tie_end) return Off::NotOneChord;
    if (!one) {
      // A tie ends at one head: in a chord whose heads a second pushes aside, the one it comes
      // nearest to.
      for (std::size_t c : cand)
        if (d(items[c].y) < d(items[f].y)) f = c;
      cand.assign(1, f);
    }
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
    s.start = end_at(r.left, a.left_y, true, s.above, s.tie);
    s.end = end_at(r.right, a.right_y, false, s.above, s.tie);
    // A tie into the line's first note rises over the accidental restated there, and comes down
    // farther from the head than a tie inside the line.
    if (s.tie && r.left < first_edge && !std::holds_alternative<ArcNotes>(s.end))
      if (ArcEnd e = end_at(r.right, a.right_y, false, s.above, true, 1.5f * sp); std::holds_alternative<ArcNotes>(e))
        s.end = std::move(e);
    s.rect = Rect{r.left / page_width, r.top / page_height, r.right / page_width, r.bottom / page_height};
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<std::vector<StaffArc>> staff_arcs_of(const page::PageScene& scene, const notation::PageNotation& page,
                                                 const ArcRules& rules,
                                                 std::vector<std::optional<std::vector<LineEnd>>>* line_ends,
                                                 const PageInputs* read) {
  std::vector<std::vector<StaffArc>> out(scene.staves.size());
  if (line_ends) line_ends->assign(scene.staves.size(), std::nullopt);
  if (!scene.prims) return out;
  const float w = scene.page_size.first, h = scene.page_size.second;
  PageInputs own;
  if (!read) own.staves = staff_reading::staff_inputs(scene, {}, &own.drawn_tuplets);
  const auto& inputs = read ? read->staves : own.staves;
  const auto& drawn_tuplets = read ? read->drawn_tuplets : own.drawn_tuplets;
  std::vector<std::vector<std::size_t>> staff_heads(scene.staves.size());
  for (std::size_t k = 0; k < scene.staves.size() && k < inputs.size(); ++k)
    for (std::size_t i = 0; i < inputs[k].glyphs.size(); ++i)
      if (staff_reading::is_head_glyph(inputs[k].glyphs[i])) staff_heads[k].push_back(i);
  // Whether both ends of an arc stand by heads of staff k: a tie over notes high above a staff
  // (on many ledger lines) can lie nearer the staff above, whose notes it does not join.
  auto joins_heads_of = [&](const ArcPt& p, std::size_t k) {
    const float sp = scene.staves[k].space;
    auto at = [&](float x, float y, bool left) {
      return std::any_of(staff_heads[k].begin(), staff_heads[k].end(), [&](std::size_t i) {
        const G& g = inputs[k].glyphs[i];
        const bool beside = left ? g.x - 0.5f * sp < x && x < g.x + g.width + 1.5f * sp
                                 : g.x - 1.5f * sp < x && x < g.x + g.width + 0.5f * sp;
        return beside && std::fabs(g.y - y) < 1.5f * sp;
      });
    };
    return at(p.rect.left, p.left_y, true) && at(p.rect.right, p.right_y, false);
  };
  std::vector<std::vector<ArcPt>> arcs(scene.staves.size());
  for (const auto& a : scene.prims->arcs) {
    ArcPt p{Rect{a.left * w, a.top * h, a.right * w, a.bottom * h}, a.left_tip_y * h, a.right_tip_y * h, a.start_y * h};
    float cx = (p.rect.left + p.rect.right) / 2, cy = (p.rect.top + p.rect.bottom) / 2;
    auto k = scene.staff_near(cx, cy, 9, 1, 1);
    if (k && !joins_heads_of(p, *k))
      if (auto j = scene.staff_near_where(cx, cy, 9, 1, 1, [&](std::size_t i) { return joins_heads_of(p, i); })) k = j;
    if (k) arcs[*k].push_back(p);
  }
  for (std::size_t k = 0; k < scene.staves.size(); ++k) {
    const auto& st = scene.staves[k];
    std::vector<std::pair<float, float>> numbers;
    for (const std::vector<page::Tuplet>* list : {&scene.tuplets, static_cast<const std::vector<page::Tuplet>*>(&drawn_tuplets)})
      for (const auto& t : *list)
        if (t.staff == k) numbers.emplace_back((t.bbox.left + t.bbox.right) / 2, (t.bbox.top + t.bbox.bottom) / 2);
    const auto& glyphs = inputs[k].glyphs;
    // The staff's arcs judged together, so that two arcs reaching one note share it out. A tie
    // ending on a note with a piece of a slur font just before it may be that slur's last piece
    // (a slur broken where the line ends): it is read as a slur, not a tie.
    std::vector<bool> made;
    std::vector<std::optional<std::size_t>> ends;
    Ties ties = ties_of(st, glyphs, arcs[k], rules, &made, &ends);
    const auto pieces = slur_piece_doubts(st, glyphs);
    ties.doubtful.insert(pieces.begin(), pieces.end());
    for (std::size_t i = 0; i < ends.size(); ++i)
      if (ends[i] && pieces.count(*ends[i])) made[i] = false;
    if (line_ends) {
      // The pitch and staff step the staff's reading gave each note tied out past the line's end,
      // found by its head's place.
      std::vector<Measure> line;
      for (const Measure& m : page.measures)
        if (m.staff == k) line.push_back(m);
      std::map<std::size_t, std::uint8_t> pitches;
      std::map<std::size_t, std::int32_t> steps;
      for (std::size_t head : ties.tied_out) {
        const G& g = glyphs[head];
        const float x = (g.x + g.width / 2) / w, y = g.y / h;
        for (const Measure& m : line) {
          const auto* r = notation::reading_of(m.music);
          if (!r) continue;
          for (std::size_t j = 0; j < r->heads.size() && j < r->notes.size(); ++j)
            if (std::fabs(r->heads[j].first - x) < 0.00001f && std::fabs(r->heads[j].second - y) < 0.00001f) {
              pitches[head] = r->notes[j].midi;
              if (j < r->written.steps.size()) steps[head] = r->written.steps[j];
            }
        }
      }
      (*line_ends)[k] = carried_out(line, ties.tied_out, pitches, steps);
    }
    const ArcPt* first = arcs[k].data();
    TieTest tie = [&, first](const ArcPt& a) {
      const auto i = std::size_t(&a - first);
      return i < made.size() && made[i];
    };
    out[k] = staff_arcs(st, glyphs, arcs[k], {}, numbers, w, h, rules, tie);
    // A tie between two heads ends at the heads the tie search paired, which its ends put first:
    // the middle tie of a tied chord lies as near the head below as its own, and took that one.
    for (std::size_t i = 0; i < out[k].size() && i < ends.size(); ++i) {
      if (!out[k][i].tie || !ends[i]) continue;
      const auto from = ties.tied_from.find(*ends[i]);
      if (from == ties.tied_from.end() || !from->second) continue;
      auto first = [&](ArcEnd& end, std::size_t head) {
        auto* n = std::get_if<ArcNotes>(&end);
        if (!n) return;
        const G& g = glyphs[head];
        const notation::Point at{(g.x + g.width / 2) / w, g.y / h};
        auto it = std::find(n->heads.begin(), n->heads.end(), at);
        if (it != n->heads.end()) std::rotate(n->heads.begin(), it, it + 1);
      };
      first(out[k][i].start, *from->second);
      first(out[k][i].end, *ends[i]);
    }
  }
  return out;
}

std::vector<notation::IndexRange> brace_groups_of(const notation::PageNotation& page, const page::PageScene& scene) {
  std::vector<notation::IndexRange> out;
  if (!scene.prims) return out;
  const auto& prims = *scene.prims;
  std::vector<Rect> boxes;
  for (const auto& b : prims.blobs) boxes.push_back(Rect{b.left, b.top, b.right, b.bottom});
  // A brace drawn as one filled curve (MuseScore's piano staves) is a tall curve left of them.
  for (const Rect& r : prims.tall_curves) boxes.push_back(r);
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
