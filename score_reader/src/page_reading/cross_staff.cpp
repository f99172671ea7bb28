/*
 * Finds notes beamed across two neighbouring staves and helps each staff's bar account for the
 * other's share. Geometry drives the search: each beam collects the stems that meet it, each stem
 * gives a black head at its far end, and the heads become a group once they pass tests on staves,
 * clefs, sides and system. From a group, `guests` and `around` make placeholder rests, which
 * together fill a bar exactly when the group's onset is known. A last pass works on bars already
 * read and refuses those where a note beamed across casts doubt on a later pitch.
 */
#include "score_reader/src/page_reading/cross_staff.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "score_reader/src/x_index.hpp"

namespace score_reader::page_reading {

using notation::G;
using page::Beam;
using symbols::SymbolKind;
using symbols::Value;

namespace {

// Follows the beam's slope, also beyond its ends, which callers use for stems up to 0.5 outside. A
// beam of almost no width would divide by about zero, so it gives its middle height instead.
float height_at(const Beam& b, float x) {
  if (std::fabs(b.x1 - b.x0) < 0.001f) return (b.y0 + b.y1) / 2;
  return b.y0 + (x - b.x0) * (b.y1 - b.y0) / (b.x1 - b.x0);
}

bool black_head(const G& g) {
  return (g.symbol.is(SymbolKind::Head) || g.symbol.is(SymbolKind::Note)) &&
         g.symbol.head_kind() == symbols::Head::Black;
}

// Longest first: `values` takes them greedily in this order and handles the whole note apart, as
// entry 0.
constexpr std::pair<Value, Frac> kValues[] = {
    {Value::Whole, Frac{1, 1}},  {Value::Half, Frac{1, 2}},       {Value::Quarter, Frac{1, 4}},
    {Value::Eighth, Frac{1, 8}}, {Value::Sixteenth, Frac{1, 16}}, {Value::ThirtySecond, Frac{1, 32}},
};

// The height of a staff's largest note head, of any shape: the size of its own notes.
float full_height(const std::vector<G>& staff) {
  float h = 0;
  for (const G& g : staff)
    if (g.symbol.is(SymbolKind::Head) || g.symbol.is(SymbolKind::Note)) h = std::max(h, g.height);
  return h;
}

G rest_at(float x, float w, float y, float size, Value v, int8_t side) {
  return G{x, w, y, size, 0, symbols::Symbol::rest(v), true, side};
}

// The voice side of the rests standing in a staff for a group's notes on the other staff.
int8_t side_in(const CrossGroup& g, std::size_t staff) {
  // The staff with the smaller index gets -1 and the other 1, but only for a beam running between
  // the staves; otherwise 0 sets no side.
  if (!g.between || g.members.empty()) return 0;
  std::size_t lo = g.members.front().staff;
  for (const Member& m : g.members) lo = std::min(lo, m.staff);
  return staff == lo ? -1 : 1;
}

}  // namespace

// The pointers lead into this group's `members` and keep their order, so they hold only while that
// vector is neither changed nor destroyed.
std::vector<const Member*> CrossGroup::own_place(std::size_t staff) const {
  std::vector<const Member*> out;
  for (const Member& m : members)
    if (m.staff == staff) out.push_back(&m);
  return out;
}

// Greedy from the longest value down: 7/8 gives half, quarter, eighth, and 5/4 gives whole,
// quarter. Zero gives an empty list, which is a success, while 1/12 leaves 1/48 after a sixteenth
// and gives nothing.
std::optional<std::vector<Value>> values(Frac d) {
  std::vector<Value> out;
  Frac rest = d;
  while (Frac::compare(rest, Frac{1, 1}) >= 0) {
    out.push_back(Value::Whole);
    rest = rest - Frac{1, 1};
  }
  for (std::size_t i = 1; i < std::size(kValues); ++i)
    while (Frac::compare(rest, kValues[i].second) >= 0) {
      out.push_back(kValues[i].first);
      rest = rest - kValues[i].second;
    }
  if (rest.num != 0) return std::nullopt;
  return out;
}

// Matches a single undotted value exactly, so 3/8 has none although `values` can write it as two.
std::optional<Value> value_of(Frac d) {
  for (const auto& [v, f] : kValues)
    if (d == f) return v;
  return std::nullopt;
}

// Works beam by beam: gathers the stems at the beam with their heads and values, then drops the
// candidate at the first test it fails. Groups come out in the order of the beams and hold copies
// of the head glyphs, not references into `symbols`.
std::vector<CrossGroup> cross_groups(const std::vector<std::vector<G>>& symbols,
                                     const std::vector<layout::StaffPt>& staves, const std::vector<uint32_t>& systems,
                                     const std::vector<layout::Plumb>& plumbs, const std::vector<Beam>& beams,
                                     bool strict_clefs) {
  std::vector<CrossGroup> out;
  // The smallest staff space given scales most of the tolerances below, so that a page with staves
  // of mixed sizes is judged by its tightest one.
  float m = std::numeric_limits<float>::max();
  for (const auto& s : staves) m = std::min(m, s.space);
  const XIndex plumbs_by_x(plumbs.size(), [&](std::size_t k) { return plumbs[k].x; });
  // The black heads of every staff, in the staves' order, found by their left edge: a head at a
  // stem has it within the widest head's width and the widest space's share of the stem.
  std::vector<std::pair<std::size_t, std::size_t>> black;
  float widest = 0, widest_space = 0;
  for (std::size_t k = 0; k < symbols.size() && k < staves.size(); ++k)
    for (std::size_t i = 0; i < symbols[k].size(); ++i)
      if (black_head(symbols[k][i])) {
        black.emplace_back(k, i);
        widest = std::max(widest, std::fabs(symbols[k][i].width));
        widest_space = std::max(widest_space, staves[k].space);
      }
  const XIndex black_by_x(black.size(), [&](std::size_t h) { return symbols[black[h].first][black[h].second].x; });
  for (const Beam& b : beams) {
    const float mid = (b.x0 + b.x1) / 2;
    // Beams lying close above or below this one, normally including itself. A stem may end at any
    // beam of the stack, so testing its end against this beam alone would lose notes with several
    // beams.
    std::vector<const Beam*> partners;
    for (const Beam& p : beams) {
      // Beams with reversed ends must be skipped before the clamp, which requires its lower bound
      // not to exceed the upper.
      if (!(p.x0 < b.x1 && p.x1 > b.x0) || p.x0 > p.x1) continue;
      float x = std::clamp(mid, p.x0, p.x1);
      if (std::fabs(height_at(p, x) - height_at(b, x)) < 2.5f * m) partners.push_back(&p);
    }
    std::vector<Member> members;
    bool dotted = false;
    for (std::size_t p_at : plumbs_by_x.within(b.x0 - 1.5f, b.x1 + 1.5f)) {
      const layout::Plumb& s = plumbs[p_at];
      if (s.x < b.x0 - 0.5f || s.x > b.x1 + 0.5f) continue;
      float yb = height_at(b, s.x);
      if (yb < s.top - 0.3f * m || yb > s.bottom + 0.3f * m) continue;
      // The stem's end away from the beams, where its head must be. The top is tried first: a stem
      // whose top is at a beam has its head at the bottom, otherwise the reverse. A stem with
      // neither end at a beam only passes through and is skipped.
      std::optional<float> far;
      for (const Beam* p : partners)
        if (s.x >= p->x0 - 0.5f && s.x <= p->x1 + 0.5f && std::fabs(height_at(*p, s.x) - s.top) < 0.6f * m) {
          far = s.bottom;
          break;
        }
      if (!far)
        for (const Beam* p : partners)
          if (s.x >= p->x0 - 0.5f && s.x <= p->x1 + 0.5f && std::fabs(height_at(*p, s.x) - s.bottom) < 0.6f * m) {
            far = s.top;
            break;
          }
      if (!far) continue;
      std::optional<std::pair<std::size_t, std::size_t>> best;
      float best_d = 0;
      // A head may touch the stem with either edge, so its left edge can lie a full head width
      // away. The reach covers the widest case on the page; the test inside the loop then applies
      // the head's own staff space.
      const float reach = 0.45f * widest_space + widest + 1;
      for (std::size_t h : black_by_x.within(s.x - reach, s.x + reach)) {
        const auto [k, i] = black[h];
        const G& g = symbols[k][i];
        float sp = staves[k].space;
        if (!(std::fabs(g.x - s.x) < 0.45f * sp || std::fabs(g.x + g.width - s.x) < 0.45f * sp)) continue;
        float d = std::fabs(g.y - *far);
        if (!(d < 0.6f * m)) continue;
        if (!best || d < best_d) best = {k, i}, best_d = d;
      }
      if (!best) continue;
      // The stem's own beams run beside the one it ends at; a beam crossing them at another slope
      // (another voice's, passing the stem) is not one of them.
      auto slope = [](const Beam& q) { return q.x1 > q.x0 ? (q.y1 - q.y0) / (q.x1 - q.x0) : 0.0f; };
      std::vector<float> hs;
      for (const Beam& p : beams) {
        if (s.x < p.x0 - 0.5f || s.x > p.x1 + 0.5f || std::fabs(slope(p) - slope(b)) > 0.06f) continue;
        float h = height_at(p, s.x);
        if (std::fabs(h - yb) < 2.5f * m && h >= std::min(s.top, s.bottom) - 0.6f * m &&
            h <= std::max(s.top, s.bottom) + 0.6f * m)
          hs.push_back(h);
      }
      // Sorting lets one pass count distinct beams, since heights under 0.3 spaces from the last
      // counted one are the same beam again. With m = 5, heights 10, 10.2 and 13 count as two.
      std::sort(hs.begin(), hs.end(), layout::total_less);
      std::size_t n = 0;
      float last = 0;
      for (float h : hs)
        if (n == 0 || std::fabs(h - last) >= 0.3f * m) ++n, last = h;
      if (n < 1 || n > 3) continue;
      const G& g = symbols[best->first][best->second];
      // A head that also carries a stem running away from the beam is a note of another voice
      // too: a dot beside it may be that note's, and the beamed note's value is the beam's.
      const float sp = staves[best->first].space;
      const float beside = 0.45f * sp + std::fabs(g.width) + 1;
      const auto others = plumbs_by_x.within(g.x - beside, g.x + beside);
      const bool shared = std::any_of(others.begin(), others.end(), [&](std::size_t j) {
        const layout::Plumb& o = plumbs[j];
        // Both references point into `plumbs`, so comparing addresses leaves out the beamed stem
        // itself.
        if (&o == &s || !(std::fabs(o.x - g.x) < 0.45f * sp || std::fabs(o.x - (g.x + g.width)) < 0.45f * sp))
          return false;
        const bool down = *far == s.bottom;  // the beamed stem rises from the head
        return down ? std::fabs(o.top - g.y) < 0.6f * m && o.bottom - g.y > 2.5f * sp
                    : std::fabs(o.bottom - g.y) < 0.6f * m && g.y - o.top > 2.5f * sp;
      });
      // Member values are plain, with no room for a dot, so one dotted note gives up the whole
      // beam rather than time its group wrongly.
      for (const G& d : symbols[best->first])
        if (!shared && d.symbol.is(SymbolKind::Dot) && d.x > g.x + g.width && d.x < g.x + g.width + 1.5f * m &&
            std::fabs(d.y - g.y) < 0.6f * m)
          dotted = true;
      if (dotted) break;
      // Each beam halves a quarter: one gives 1/(4 << 1) = 1/8, three give 1/32. This is why
      // counts outside 1 to 3 were skipped above.
      members.push_back(Member{best->first, Frac::make(1, 4u << n), g});
    }
    if (dotted) continue;
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& c) { return layout::total_less(a.note.x, c.note.x); });
    // Two stems can lead to the same head. After sorting, such repeats on one staff stand side by
    // side and the first is kept; heads at the same x on different staves both stay.
    std::vector<Member> kept;
    for (const Member& mm : members)
      if (kept.empty() || kept.back().staff != mm.staff || std::fabs(mm.note.x - kept.back().note.x) >= 0.1f)
        kept.push_back(mm);
    if (kept.empty()) continue;
    std::size_t lo = kept[0].staff, hi = lo;
    for (const Member& mm : kept) lo = std::min(lo, mm.staff), hi = std::max(hi, mm.staff);
    // Exactly two adjacent staves must take part; an ordinary beam within one staff has hi equal
    // to lo and ends here.
    if (hi != lo + 1 || hi >= staves.size()) continue;
    auto clefs = [&](std::size_t k) {
      std::vector<symbols::Clef> c;
      for (const G& g : symbols[k])
        if (g.symbol.is(SymbolKind::Clef)) c.push_back(g.symbol.clef_kind());
      return c;
    };
    auto all = [](const std::vector<symbols::Clef>& c, symbols::Clef k) {
      return !c.empty() && std::all_of(c.begin(), c.end(), [&](symbols::Clef x) { return x == k; });
    };
    auto cl = clefs(lo), ch = clefs(hi);
    using C = symbols::Clef;
    // A keyboard's staves: treble and bass clefs, either staff changing from one to the other
    // along the line.
    auto keyboard = [](const std::vector<symbols::Clef>& c) {
      return !c.empty() && std::all_of(c.begin(), c.end(), [](symbols::Clef x) { return x == C::G || x == C::F; });
    };
    // Clefs are gathered from the staff's whole line. Strict asks for treble alone above and bass
    // alone below; a staff with no clef symbol fails either way.
    bool clefs_ok = strict_clefs ? all(cl, C::G) && all(ch, C::F) : keyboard(cl) && keyboard(ch);
    if (!clefs_ok) continue;
    float ybm = height_at(b, mid);
    // One space of slack lets the beam touch the inner edge of either staff and still count as
    // between them.
    const bool between = ybm > staves[lo].bottom - m && ybm < staves[hi].top + m;
    bool sides = between && std::all_of(kept.begin(), kept.end(), [&](const Member& mm) {
      return mm.staff == lo ? mm.note.y < ybm : mm.note.y > ybm;
    });
    // Or every head on one side of the beam, which runs over or under both staves (or through
    // one): how a run of cue notes is beamed on, and a broken chord with all its stems one way.
    auto under = [&](const Member& mm) { return mm.note.y > height_at(b, mm.note.x); };
    const bool one_side = !sides && (std::all_of(kept.begin(), kept.end(), under) ||
                                     std::none_of(kept.begin(), kept.end(), under));
    if (!sides && !one_side) continue;
    // Measured against the larger of the two staves' tallest heads: with heads 8 high, a group
    // counts as cue when all of its heads are under 6.4.
    const float full = std::max(full_height(symbols[lo]), full_height(symbols[hi]));
    const bool cue =
        std::all_of(kept.begin(), kept.end(), [&](const Member& mm) { return mm.note.height < 0.8f * full; });
    // Stacked beams find the same stems, so a run of sixteenths would come out once for each of
    // its two beams. Equal staves and head positions mark the repeat, and the first one found
    // stays.
    bool again = std::any_of(out.begin(), out.end(), [&](const CrossGroup& o) {
      if (o.members.size() != kept.size()) return false;
      for (std::size_t i = 0; i < kept.size(); ++i)
        if (o.members[i].staff != kept[i].staff || std::fabs(o.members[i].note.x - kept[i].note.x) >= 0.1f)
          return false;
      return true;
    });
    if (again) continue;
    if (lo >= systems.size() || hi >= systems.size() || systems[lo] != systems[hi]) continue;
    out.push_back(CrossGroup{std::move(kept), cue, sides});
  }
  return out;
}

// Each rest takes the x and width of the note it stands for, so it falls at that note's time among
// this staff's own, while its height and size come from this staff's members. A staff without a
// member gets none.
std::vector<G> guests(const CrossGroup& g, std::size_t staff) {
  auto own = g.own_place(staff);
  if (own.empty()) return {};
  float y = 0;
  for (const Member* m : own) y += m->note.y;
  y /= float(own.size());
  const float z = own[0]->note.height;
  std::vector<G> out;
  for (const Member& m : g.members)
    if (m.staff != staff)
      out.push_back(rest_at(m.note.x, m.note.width, y, z, value_of(m.value).value_or(Value::Eighth), side_in(g, staff)));
  return out;
}

// Writes the time before `onset` and after the group's summed values as rests. In a 3/4 bar, four
// sixteenths at onset 1/4 end at 1/2, leaving a quarter rest on each side. Gives nothing when the
// staff has no member, the group overruns the bar or a gap has no exact spelling; a group filling
// the bar gives an empty list.
std::optional<std::vector<G>> around(const CrossGroup& g, std::size_t staff, Frac onset, Frac bar, float xl, float xr) {
  auto own = g.own_place(staff);
  if (own.empty() || g.members.empty()) return std::nullopt;
  float y = 0;
  for (const Member* m : own) y += m->note.y;
  y /= float(own.size());
  const float z = own[0]->note.height;
  Frac end = onset;
  for (const Member& m : g.members) end = end + m.value;
  if (Frac::compare(end, bar) > 0) return std::nullopt;
  auto before = values(onset);
  if (!before) return std::nullopt;
  auto after = values(bar - end);
  if (!after) return std::nullopt;
  const G& first = g.members.front().note;
  const G& last = g.members.back().note;
  std::vector<G> out;
  // Spreads the rests evenly strictly inside the span: two between 0 and 30 stand at 10 and 20.
  // Keeping off both ends leaves them clear of the group's outer heads and preserves their order
  // by x.
  auto place = [&](const std::vector<Value>& vs, float x0, float x1) {
    const float n = float(vs.size());
    for (std::size_t i = 0; i < vs.size(); ++i)
      out.push_back(rest_at(x0 + (x1 - x0) * float(i + 1) / (n + 1), first.width, y, z, vs[i], side_in(g, staff)));
  };
  place(*before, xl, first.x - first.width);
  place(*after, last.x + last.width, xr - last.width);
  return out;
}

// Tries each member against the bars of the group's other staff at the same x, so both staves are
// tested in turn. Bars without a reading are passed over, as they offer no pitches to compare.
void doubt_accidentals_across(std::vector<notation::Measure>& measures, std::span<const CrossGroup> groups,
                              const std::vector<layout::StaffPt>& staves, std::pair<float, float> scale) {
  // Bars are half-open in x, so a head exactly on a shared edge belongs to the bar on its right.
  auto bar_at = [&](std::size_t staff, float x) -> std::optional<std::size_t> {
    for (std::size_t b = 0; b < measures.size(); ++b)
      if (measures[b].staff == staff && measures[b].x0 * scale.first <= x && x < measures[b].x1 * scale.first) return b;
    return std::nullopt;
  };
  // Refusals wait until all groups are examined, because a bar refused early would no longer give
  // its reading as evidence for the next group.
  std::vector<std::size_t> doubtful;
  for (const CrossGroup& g : groups) {
    if (g.cue) continue;
    for (const Member& m : g.members) {
      if (m.staff >= staves.size()) continue;
      const float sp = staves[m.staff].space, x = m.note.x + m.note.width / 2;
      const auto a_bar = bar_at(m.staff, x);
      const auto* a = a_bar ? notation::reading_of(measures[*a_bar].music) : nullptr;
      if (!a) continue;
      // The staff the group comes from: that of its other members.
      for (const Member& o : g.members) {
        if (o.staff == m.staff) continue;
        const auto b_bar = bar_at(o.staff, x);
        const auto* b = b_bar ? notation::reading_of(measures[*b_bar].music) : nullptr;
        if (!b) continue;
        bool doubt = false;
        // Notes, heads and steps are parallel lists that may differ in length, so the index is
        // held within all three.
        for (std::size_t p = 0; p < a->notes.size() && p < a->heads.size() && p < a->written.steps.size(); ++p) {
          if (std::fabs(a->heads[p].first * scale.first - x) > 0.7f * sp) continue;
          // Doubt needs the same written step, another pitch and a strictly later onset; a note
          // sounding together with the chord raises none.
          for (std::size_t q = 0; q < b->notes.size() && q < b->written.steps.size() && !doubt; ++q)
            doubt = b->written.steps[q] == a->written.steps[p] && b->notes[q].midi != a->notes[p].midi &&
                    Frac::compare(a->notes[p].onset, b->notes[q].onset) < 0;
        }
        if (doubt) doubtful.push_back(*b_bar);
      }
    }
  }
  for (std::size_t j : doubtful) {
    notation::Measure& m = measures[j];
    // The reading is copied aside before the music is overwritten, or it would be lost. A bar
    // listed twice has no reading left the second time, so it is kept only once.
    if (const auto* r = notation::reading_of(m.music)) {
      m.readings.push_back(*r);
      m.music = notation::refusal(notation::Unplayable::Ambiguous);
    }
  }
}

}  // namespace score_reader::page_reading
