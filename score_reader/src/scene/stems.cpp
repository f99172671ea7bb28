// Heads joined along their stems, flags joined to their heads, split chords, and the dots and
// accidentals that follow their heads: the steps of scene building that refine marks' staves.
#include <algorithm>
#include <cmath>

#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::page {

namespace {

using symbols::SymbolKind;

}  // namespace

// Reads the cached rule when there is one and otherwise scales the page's own, so it also works
// before the cache is filled. The two ends may come in either order; top is made the smaller y. k
// must be below the number of vlines.
PageScene::Rule PageScene::rule_at(std::size_t k) const {
  if (k < rules_.size()) return rules_[k];
  const float w = page_size.first, h = page_size.second;
  const auto& v = prims->vlines[k];
  return {w * v.x, h * std::min(v.y0, v.y1), h * std::max(v.y0, v.y1)};
}

PageScene::Box PageScene::glyph_box(std::size_t glyph) const {
  if (glyph < boxes_.size()) return boxes_[glyph];
  const float w = page_size.first, h = page_size.second;
  const auto& g = prims->glyphs[glyph];
  return {w * g.x, w * (g.x + g.width), h * g.y};
}

namespace {

// With a space of 5, a glyph from 100 to 106 touches rules between x 99 and 107. It may stand up
// to 3 points beyond either end, so a head at the very tip of its stem still counts.
bool on_rule(const PageScene::Rule& r, const PageScene::Box& b, float sp0) {
  return b.left - 0.2f * sp0 < r.x && r.x < b.right + 0.2f * sp0 && r.top - 0.6f * sp0 < b.y &&
         b.y < r.bottom + 0.6f * sp0;
}

}  // namespace

std::optional<std::size_t> PageScene::stem_of(std::size_t glyph, float sp0) const {
  const Box b = glyph_box(glyph);
  // The rules standing across the glyph (a point beyond, for rounding), the first of the page's order.
  const auto near = rules_.size() == prims->vlines.size()
                        ? rules_by_x_.within(b.left - 0.2f * sp0 - 1, b.right + 0.2f * sp0 + 1)
                        : XIndex(prims->vlines.size(), [&](std::size_t k) { return rule_at(k).x; })
                              .within(b.left - 0.2f * sp0 - 1, b.right + 0.2f * sp0 + 1);
  // The index only narrows the search; on_rule decides. A rule of three spaces or less is not
  // taken for a stem.
  for (std::size_t k : near) {
    const Rule r = rule_at(k);
    if (on_rule(r, b, sp0) && r.bottom - r.top > 3 * sp0) return k;
  }
  return std::nullopt;
}

namespace {

// The marks of one kind by the left edge of their glyphs, with the widest glyph's width: a glyph
// standing on a rule at x has its left edge at most that far left of it.
struct MarksByLeft {
  XIndex index;
  std::vector<std::size_t> marks;  // into the scene's marks, in their order
  float widest = 0;
  // The marks that may stand on a rule at x.
  std::vector<std::size_t> near(float x, float sp0) const {
    // Returns indices into the scene's marks. Some may miss the rule, so callers test on_stem as
    // well.
    std::vector<std::size_t> out;
    for (std::size_t k : index.within(x - 0.2f * sp0 - widest - 1, x + 0.2f * sp0 + 1)) out.push_back(marks[k]);
    return out;
  }
};

template <class Scene, class Keep>
MarksByLeft marks_by_left(const Scene& scene, Keep&& keep) {
  // The index is a snapshot of the marks that pass `keep` now; once symbols change it has to be
  // built anew.
  MarksByLeft out;
  std::vector<float> lefts;
  for (std::size_t i = 0; i < scene.marks.size(); ++i) {
    if (!keep(scene.marks[i])) continue;
    const auto b = scene.glyph_box(scene.marks[i].glyph);
    out.marks.push_back(i);
    lefts.push_back(b.left);
    const float wide = b.right - b.left;
    if (wide > out.widest) out.widest = wide;
  }
  out.index = XIndex(lefts.size(), [&](std::size_t k) { return lefts[k]; });
  return out;
}

}  // namespace

bool PageScene::on_stem(std::size_t glyph, std::size_t rule, float sp0) const {
  return on_rule(rule_at(rule), glyph_box(glyph), sp0);
}

// Gives an unplaced head the staff of the first placed head on its stem. Needs at least one staff,
// as the first one's space sets the tolerances.
void PageScene::join_stemmed_heads() {
  const float sp0 = staves[0].space;
  std::vector<std::pair<std::size_t, std::size_t>> changes;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i].staff || !marks[i].symbol.is(SymbolKind::Head)) continue;
    auto stem = stem_of(marks[i].glyph, sp0);
    if (!stem) continue;
    for (const auto& m : marks) {
      if (!m.staff || !m.symbol.is(SymbolKind::Head) || !on_stem(m.glyph, *stem, sp0)) continue;
      const StaffPt& s = staves[*m.staff];
      // Only the first placed head is asked, whether or not its staff is close enough. With a
      // space of 5 the head may stand 41 points from the staff's band; farther out it stays
      // unplaced.
      if (band_distance(s, glyph_box(marks[i].glyph).y) <= 8.2f * s.space) changes.push_back({i, *m.staff});
      break;
    }
  }
  // Applied after the loop, so a head placed here does not pass its staff on within the same run.
  for (auto [i, s] : changes) marks[i].staff = s;
}

void PageScene::join_stemmed_flags() {
  const float sp0 = staves[0].space;
  std::vector<std::pair<std::size_t, std::size_t>> changes;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const auto sym = marks[i].symbol;
    if (!sym.is(SymbolKind::Flag)) continue;
    const Box f = glyph_box(marks[i].glyph);
    std::optional<Rule> stem;
    float far = 0;
    for (std::size_t k = 0; k < prims->vlines.size() && !stem; ++k) {
      const Rule r = rule_at(k);
      if (!(std::fabs(r.x - f.left) < 0.3f * sp0 && r.bottom - r.top > 2 * sp0)) continue;
      // An up flag is sought at the top of the rule and the others at the bottom. Heads are then
      // expected at the opposite end, kept in `far`, or in between.
      if (sym.flag_up() ? std::fabs(f.y - r.top) < 0.6f * sp0 : std::fabs(f.y - r.bottom) < 0.6f * sp0) {
        stem = r;
        far = sym.flag_up() ? r.bottom : r.top;
      }
    }
    if (!stem) continue;
    std::vector<std::size_t> heads;
    for (std::size_t j = 0; j < marks.size(); ++j) {
      if (!marks[j].symbol.is(SymbolKind::Head)) continue;
      const Box b = glyph_box(marks[j].glyph);
      if (on_rule(*stem, b, sp0) && (std::fabs(b.y - far) < 0.6f * sp0 || (stem->top < b.y && b.y < stem->bottom)))
        heads.push_back(j);
    }
    // Two heads drawn on one spot: which staff the flag belongs to is not clear.
    bool doubled = false;
    for (std::size_t j : heads) {
      const Box b = glyph_box(marks[j].glyph);
      for (const auto& m : marks)
        if (m.symbol.is(SymbolKind::Head) && m.glyph != marks[j].glyph) {
          const Box o = glyph_box(m.glyph);
          if (std::fabs(o.left - b.left) < 0.1f * sp0 && std::fabs(o.y - b.y) < 0.1f * sp0) doubled = true;
        }
    }
    if (doubled) continue;
    std::optional<std::size_t> first;
    bool same = true;
    // Heads without a staff have no say. If the placed ones name different staves, the flag keeps
    // what it has.
    for (std::size_t j : heads) {
      if (!marks[j].staff) continue;
      if (!first)
        first = marks[j].staff;
      else if (*marks[j].staff != *first)
        same = false;
    }
    if (!first || marks[i].staff == first || !same) continue;
    changes.push_back({i, *first});
  }
  for (auto [i, s] : changes) marks[i].staff = s;
}

// Turns heads whose stem ties them to an unplaced head, or doubtfully to another staff, into
// LostHead, then does the same to the unplaced heads of those stems. For a stem with head A on
// staff 0 and head B on none, the first pass marks A lost, and the second gives B staff 0 and
// marks it lost too. Needs at least one staff.
void PageScene::unread_split_chords() {
  const float sp0 = staves[0].space;
  const auto heads = marks_by_left(*this, [](const Mark& m) { return m.symbol.is(SymbolKind::Head); });
  std::vector<std::size_t> lost;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& m = marks[i];
    if (!m.staff || !m.symbol.is(SymbolKind::Head)) continue;
    auto stem = stem_of(m.glyph, sp0);
    if (!stem) continue;
    const Box b = glyph_box(m.glyph);
    const bool placed = staff_near(b.left, b.y, 6, 3, 2).has_value();
    for (std::size_t j : heads.near(rule_at(*stem).x, sp0)) {
      const Mark& o = marks[j];
      if (!o.symbol.is(SymbolKind::Head) || !on_stem(o.glyph, *stem, sp0)) continue;
      // The head itself is among those found, but it has a staff and agrees with itself, so it
      // never triggers this. A head with a staff near its own position is not given up merely
      // because the stem also carries a head of another staff.
      if (!o.staff || (!placed && *o.staff != *m.staff)) {
        lost.push_back(i);
        break;
      }
    }
  }
  // Symbols change only after the pass, because the tests above look for Head and would miss heads
  // already turned.
  for (std::size_t i : lost) marks[i].symbol = symbols::Symbol::unit(SymbolKind::LostHead);
  // Built after the change, since it has to hold the heads just marked lost.
  const auto lost_heads = marks_by_left(*this, [](const Mark& m) { return m.symbol.is(SymbolKind::LostHead); });
  std::vector<std::pair<std::size_t, std::size_t>> joined;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& m = marks[i];
    if (m.staff || !m.symbol.is(SymbolKind::Head)) continue;
    auto stem = stem_of(m.glyph, sp0);
    if (!stem) continue;
    for (std::size_t j : lost_heads.near(rule_at(*stem).x, sp0))
      if (const Mark& o = marks[j]; o.symbol.is(SymbolKind::LostHead) && on_stem(o.glyph, *stem, sp0)) {
        if (o.staff) joined.push_back({i, *o.staff});
        break;
      }
  }
  for (auto [i, s] : joined) {
    marks[i].staff = s;
    marks[i].symbol = symbols::Symbol::unit(SymbolKind::LostHead);
  }
}

// Gives dots and accidentals the staff of the nearest head level with them. Only those marks
// change, so the copied staves of the heads stay valid throughout.
void PageScene::follow_heads() {
  if (staves.empty()) return;
  const float sp0 = staves[0].space;
  struct HeadAt {
    Box box;
    std::optional<std::size_t> staff;
  };
  std::vector<HeadAt> heads;
  for (const auto& m : marks)
    if (m.symbol.is(SymbolKind::Head)) heads.push_back({glyph_box(m.glyph), m.staff});
  std::vector<std::pair<std::size_t, std::optional<std::size_t>>> changes;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& m = marks[i];
    const bool dot = m.symbol.is(SymbolKind::Dot);
    if (!dot && !m.symbol.is(SymbolKind::Accidental)) continue;
    const float sp = m.staff ? staves[*m.staff].space : sp0;
    const Box g = glyph_box(m.glyph);
    const HeadAt* best = nullptr;
    float best_d = 0;
    for (const auto& hd : heads) {
      if (!(std::fabs(hd.box.y - g.y) < 0.6f * sp)) continue;
      // A dot is measured from the head's right edge, an accidental from its left. With a space of
      // 5, a dot 4 points right of the head is accepted, since 4 lies between -1 and 12.5.
      const float off = dot ? g.left - hd.box.right : hd.box.left - g.right;
      if (!(off > -0.2f * sp && off < (dot ? 2.5f : 3.0f) * sp)) continue;
      const float d = std::min(std::fabs(hd.box.left - g.right), std::fabs(g.left - hd.box.right));
      if (!best || d < best_d) best = &hd, best_d = d;
    }
    // The head's staff is copied even when it is absent, so a mark beside an unplaced head loses
    // its own. With no head in range it keeps what it had.
    if (best && best->staff != m.staff) changes.push_back({i, best->staff});
  }
  for (auto [i, s] : changes) marks[i].staff = s;
}

std::vector<float> PageScene::stems_under(const Beam& beam, std::optional<float> at, float y, float sp) const {
  auto yb = [](const Beam& b, float x) {
    return std::fabs(b.x1 - b.x0) < 0.001f ? (b.y0 + b.y1) / 2 : b.y0 + (x - b.x0) * (b.y1 - b.y0) / (b.x1 - b.x0);
  };
  // With `at`, the side is judged once at that x. Without it, y is compared with the beam at each
  // stem, which matters on a slope: for a beam from (0, 100) to (40, 120) and y 105, `at` 20 gives
  // 110 and the number is above, yet at x 0 it counts as below.
  const bool above = at && y < yb(beam, *at);
  std::vector<float> xs;
  for (std::size_t k = 0; k < prims->vlines.size(); ++k) {
    const Rule r = rule_at(k);
    if (!(beam.x0 - 0.5f <= r.x && r.x <= beam.x1 + 0.5f && r.bottom - r.top >= 1.5f * sp)) continue;
    const float by = yb(beam, r.x);
    const bool hangs = std::fabs(r.top - by) < sp && r.bottom > by;
    const bool rises = std::fabs(r.bottom - by) < sp && r.top < by;
    // Stems count only when they leave the beam on the side away from the number.
    const bool take = at ? (hangs && above) || (rises && !above) : (hangs && y < by) || (rises && y > by);
    if (take) xs.push_back(r.x);
  }
  std::sort(xs.begin(), xs.end());
  std::vector<float> stems;
  // Rules within half a space of the last one kept count as the same stem.
  for (float x : xs)
    if (stems.empty() || !(x - stems.back() <= 0.5f * sp)) stems.push_back(x);
  if (stems.size() >= 2 && !beams.empty()) {
    // A stem under more beams than its neighbour means the number is not for this one group.
    auto reaching = [&](float x) {
      int n = 0;
      for (const auto& b : beams)
        if (b.x0 - 0.5f <= x && x <= b.x1 + 0.5f && std::fabs(yb(b, x) - yb(beam, x)) <= 2 * sp) ++n;
      return n;
    };
    // Stems under one, two and two beams already differ at the first pair, so the whole result is
    // empty, which callers cannot tell from a beam without stems.
    for (std::size_t k = 1; k < stems.size(); ++k)
      if (reaching(stems[k]) != reaching(stems[k - 1])) return {};
  }
  return stems;
}

}  // namespace score_reader::page
