#include "score_reader/src/staff_reading/stems.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::staff_reading {

namespace {

bool beam_meets(std::span<const Beam> beams, float x, float y, float sp) {
  for (const Beam& b : beams)
    if (beam_over(b, x, 0.5f) && std::fabs(beam_y(b, x) - y) <= 0.5f * sp) return true;
  return false;
}

// A head placed at a stem's x: left x near (down stem) or right edge near (up stem).
bool head_at_stem(const G& g, float x, float sp) {
  return std::fabs(g.x - x) <= 0.35f * sp || std::fabs(right_edge(g) - x) <= 0.45f * sp;
}

}  // namespace

std::vector<Stroke> stem_lines(std::span<const Stroke> strokes, const Frame& f, std::span<const Beam> beams,
                               std::span<const float> bar_lines, bool opus) {
  std::vector<Stroke> out;
  float sp = f.sp;
  for (const Stroke& s : strokes) {
    float len = s.bottom - s.top;
    bool long_enough = len >= 1.5f * sp;
    if (!long_enough && opus && len >= 1.2f * sp)
      long_enough = beam_meets(beams, s.x, s.top, sp) || beam_meets(beams, s.x, s.bottom, sp);
    if (!long_enough) continue;
    if (!(s.x > f.left && s.x < f.right + 1)) continue;
    if (!(s.bottom > f.top - 6 * sp && s.top < f.bottom + 6 * sp)) continue;
    bool at_bar = std::any_of(bar_lines.begin(), bar_lines.end(), [&](float b) { return std::fabs(b - s.x) <= 0.2f; });
    if (at_bar) continue;
    out.push_back(s);
  }
  return out;
}

std::vector<Stroke> join_split_stems(std::vector<Stroke> stems, std::span<const G> glyphs, std::span<const Beam> beams,
                                     float sp) {
  std::stable_sort(stems.begin(), stems.end(), [](const Stroke& a, const Stroke& b) {
    if (a.x != b.x) return float_less(a.x, b.x);
    return float_less(a.top, b.top);
  });
  std::vector<Stroke> out;
  for (const Stroke& l : stems) {
    if (!out.empty()) {
      Stroke& u = out.back();
      float gap = l.top - u.bottom;
      bool near = std::fabs(l.x - u.x) < 0.1f * sp && gap > 0 && gap < 1.2f * sp;
      if (near) {
        bool head_in_gap = false;
        int ends = 0;
        bool top_end = false, bottom_end = false;
        float gap_head = 0, end_head = 0;
        for (const G& g : glyphs) {
          if (!is_head_glyph(g) || !head_at_stem(g, l.x, sp)) continue;
          if (g.y > u.bottom - 0.2f * sp && g.y < l.top + 0.5f * sp) {
            head_in_gap = true;
            gap_head = g.height;
          }
          const bool at_top = std::fabs(g.y - u.top) <= 0.7f * sp, at_bottom = std::fabs(g.y - l.bottom) <= 0.7f * sp;
          top_end |= at_top;
          bottom_end |= at_bottom;
          if (at_top || at_bottom) end_head = g.height;
        }
        ends = int(top_end) + int(bottom_end);
        bool beam_in_gap = beam_meets(beams, l.x, u.bottom, sp) || beam_meets(beams, l.x, l.top, sp);
        // A chord's stem drawn in two pieces around one of its heads has heads of one size; a
        // small note whose stem runs on in line with a full-size note's is a second voice.
        const bool sizes_differ = std::min(gap_head, end_head) < 0.8f * std::max(gap_head, end_head);
        if (head_in_gap && !beam_in_gap && ends == 1 && !sizes_differ) {
          u.bottom = l.bottom;
          continue;
        }
      }
    }
    out.push_back(l);
  }
  return out;
}

std::vector<G> with_shared_twins(std::vector<G> glyphs, std::span<const Stroke> stems, float sp) {
  std::size_t n = glyphs.size();
  auto agrees = [&](const std::vector<Stroke>& set) {
    for (const Stroke& s : set)
      if (std::fabs(s.x - set[0].x) > 0.1f * sp || std::fabs(s.top - set[0].top) > 0.1f * sp ||
          std::fabs(s.bottom - set[0].bottom) > 0.1f * sp)
        return false;
    return true;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const G g = glyphs[i];
    if (!g.symbol.is(SymbolKind::Head)) continue;
    auto shape = g.symbol.head_kind();
    if (shape != symbols::Head::Black && shape != symbols::Head::Half) continue;
    bool alone = true;
    for (std::size_t j = 0; j < n && alone; ++j)
      if (j != i && is_head_glyph(glyphs[j]) && std::fabs(glyphs[j].x - g.x) <= 0.1f * sp &&
          std::fabs(glyphs[j].y - g.y) <= 0.1f * sp)
        alone = false;
    if (!alone) continue;
    std::vector<Stroke> ups, downs;
    for (const Stroke& s : stems) {
      if (std::fabs(s.x - right_edge(g)) <= 0.45f * sp && std::fabs(s.bottom - g.y) <= 0.7f * sp &&
          s.top < g.y - 1.5f * sp)
        ups.push_back(s);
      if (std::fabs(s.x - g.x) <= 0.35f * sp && std::fabs(s.top - g.y) <= 0.7f * sp && s.bottom > g.y + 1.5f * sp)
        downs.push_back(s);
    }
    if (!ups.empty() && !downs.empty() && agrees(ups) && agrees(downs)) glyphs.push_back(g);
  }
  return glyphs;
}

std::vector<std::optional<StemOf>> assign_stems(std::span<const G> glyphs, std::span<const Stroke> stems,
                                                std::span<const Beam> beams, float sp) {
  std::vector<std::optional<StemOf>> out(glyphs.size());
  // The heads that already took each stem, so that a unison twin takes the other stem.
  std::vector<std::vector<std::size_t>> takers(stems.size());
  // Whether a beam or a flag meets the stem at its end `end`.
  auto carries_at = [&](const Stroke& s, float end) {
    if (beam_meets(beams, s.x, end, sp)) return true;
    for (const G& f : glyphs)
      if (f.symbol.is(SymbolKind::Flag) && std::fabs(f.x - s.x) <= 0.6f * sp && std::fabs(f.y - end) <= 1.5f * sp)
        return true;
    return false;
  };
  auto far_end_carries = [&](const Stroke& s, float head_y) {
    return carries_at(s, std::fabs(head_y - s.top) > std::fabs(head_y - s.bottom) ? s.top : s.bottom);
  };
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const G& g = glyphs[i];
    if (!is_head_glyph(g)) continue;
    float right = g.x + (g.width2 > 0 ? g.width2 : g.width);
    struct Cand {
      std::size_t k;
      float d;
    };
    std::vector<Cand> cands;
    for (std::size_t k = 0; k < stems.size(); ++k) {
      const Stroke& s = stems[k];
      if (!(g.y >= s.top - 0.6f * sp && g.y <= s.bottom + 0.6f * sp)) continue;
      float dl = std::fabs(s.x - g.x), dr = std::fabs(s.x - right);
      bool fits = dl <= 0.35f * sp || dr <= 0.45f * sp;
      if (!fits) continue;
      bool twin_took = std::any_of(takers[k].begin(), takers[k].end(), [&](std::size_t t) {
        return std::fabs(glyphs[t].x - g.x) <= 0.1f * sp && std::fabs(glyphs[t].y - g.y) <= 0.1f * sp;
      });
      if (twin_took) continue;
      cands.push_back({k, std::min(dl, dr)});
    }
    if (cands.empty()) continue;
    std::stable_sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) { return a.d < b.d; });
    std::size_t best = cands[0].k;
    if (cands.size() > 1 && cands[1].d - cands[0].d <= 0.35f * sp) {
      // A near tie: prefer the stem that ends at the head, then the one whose far end carries a
      // beam or a flag.
      float reach = (g.height > 0 && g.height < 0.8f * sp) ? 0.4f * sp : 0.3f * sp;
      // A head on the side of a stem its beam or flag does not turn it to (right of a stem
      // beamed above, left of one beamed below) is only a second set aside from a head on the
      // stem's own side, a step from it, or the other voice's head of a unison where a stem turned
      // the other way stands at the same x: beside no such head, it is the neighbouring stem's.
      auto wrong_side = [&](const Stroke& s) {
        const bool top = carries_at(s, s.top), bottom = carries_at(s, s.bottom);
        if (top == bottom) return false;
        const bool by_left = std::fabs(s.x - g.x) < std::fabs(s.x - right);
        if (by_left != top) return false;
        const bool two_voices = std::any_of(stems.begin(), stems.end(), [&](const Stroke& o) {
          return &o != &s && std::fabs(o.x - s.x) <= 0.5f * sp && carries_at(o, o.top) != top;
        });
        return std::none_of(glyphs.begin(), glyphs.end(), [&](const G& h) {
          const float dy = std::fabs(h.y - g.y);
          if (&h == &g || !is_head_glyph(h) || dy > 0.75f * sp || (dy < 0.25f * sp && !two_voices)) return false;
          return top ? std::fabs(right_edge(h) - s.x) <= 0.45f * sp : std::fabs(h.x - s.x) <= 0.35f * sp;
        });
      };
      auto score = [&](std::size_t k) {
        const Stroke& s = stems[k];
        float end = std::min(std::fabs(g.y - s.top), std::fabs(g.y - s.bottom));
        return int(end <= reach) * 2 + int(far_end_carries(s, g.y)) - 4 * int(wrong_side(s));
      };
      int best_score = score(best);
      for (std::size_t c = 1; c < cands.size() && cands[c].d - cands[0].d <= 0.35f * sp; ++c) {
        int sc = score(cands[c].k);
        if (sc > best_score) best = cands[c].k, best_score = sc;
      }
    }
    const Stroke& s = stems[best];
    bool up = std::fabs(g.y - s.bottom) < std::fabs(g.y - s.top);
    out[i] = StemOf{best, up};
    takers[best].push_back(i);
  }
  return out;
}

}  // namespace score_reader::staff_reading
