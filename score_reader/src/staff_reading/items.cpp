#include "score_reader/src/staff_reading/items.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::staff_reading {

namespace {

using symbols::Head;

bool black(Head h) { return h == Head::Black || h == Head::BlackDiamond; }
// A stroke drawn across one stem, clear of it by at least 0.3 sp on each side, at most 2 sp long
// and reaching no other stem of the staff: a single-note tremolo, which leaves the note's value as
// it is. A beam ends at the stems it joins, and a beam stub ends at its own stem.
bool tremolo_stroke(const Beam& b, std::size_t stem, std::span<const Stroke> stems, float sp) {
  const float lo = std::min(b.x0, b.x1), hi = std::max(b.x0, b.x1), x = stems[stem].x;
  if (hi - lo > 2 * sp || x - lo < 0.3f * sp || hi - x < 0.3f * sp) return false;
  for (std::size_t o = 0; o < stems.size(); ++o)
    if (o != stem && stems[o].x >= lo - 0.5f * sp && stems[o].x <= hi + 0.5f * sp) return false;
  return true;
}

bool hollow(Head h) { return h == Head::Half || h == Head::HollowDiamond || h == Head::Hollow; }
bool stemless_shape(Head h) {
  return h == Head::Whole || h == Head::Breve || h == Head::Square || h == Head::HollowDiamond || h == Head::Hollow;
}

Frac halve(Frac f, unsigned times) {
  for (unsigned i = 0; i < times; ++i) f = f * Frac::make(1, 2);
  return f;
}

// Staff step of y counted from the bottom line in half spaces.
int32_t rel_step(float y, const Frame& f) { return int32_t(std::lround((f.bottom - y) / (f.sp / 2))); }

bool spans_staff(const Stroke& s, const Frame& f) {
  return s.top <= f.top + 0.3f * f.sp && s.bottom >= f.bottom - 0.3f * f.sp;
}

// Indexes ordered by their keys under float_less: the one comparator of every sort here, so that
// the file compiles one stable sort, of indexes, instead of one for each kind of element.
struct KeyLess {
  const float* keys;
  bool operator()(std::size_t a, std::size_t b) const { return float_less(keys[a], keys[b]); }
};

struct Dots {
  uint8_t columns = 0;
  std::vector<std::size_t> glyphs;
  std::vector<std::size_t> heads;  // heads with a dot beside them
};

}  // namespace

Frac dot_factor(uint8_t dots) {
  if (dots == 0) return Frac::make(1, 1);
  if (dots == 1) return Frac::make(3, 2);
  return Frac::make(7, 4);
}

bool repeat_dot(std::span<const G> glyphs, std::size_t dot, const Frame& f, std::span<const float> bar_lines,
                std::span<const Stroke> strokes) {
  const G& d = glyphs[dot];
  float sp = f.sp;
  int32_t s = rel_step(d.y, f);
  if (s != 3 && s != 5) return false;
  bool partner = false;
  for (std::size_t j = 0; j < glyphs.size(); ++j)
    if (j != dot && glyphs[j].symbol.is(SymbolKind::Dot) && std::fabs(glyphs[j].x - d.x) <= 0.3f * sp &&
        std::fabs(std::fabs(glyphs[j].y - d.y) - sp) <= 0.3f * sp)
      partner = true;
  if (!partner) return false;
  float cx = centre_x(d);
  for (float b : bar_lines)
    if (std::fabs(b - cx) <= 2 * sp) return true;
  for (const Stroke& st : strokes)
    if (spans_staff(st, f) && std::fabs(st.x - cx) <= 2 * sp) return true;
  return false;
}

ItemList build_items(const ItemInput& in) {
  ItemList out;
  const Frame& f = in.frame;
  float sp = f.sp;
  auto glyphs = in.glyphs;
  std::vector<bool> used(glyphs.size(), false);
  // Glyph indexes from left to right.
  std::vector<float> glyph_x;
  glyph_x.reserve(glyphs.size());
  for (const G& g : glyphs) glyph_x.push_back(g.x);
  const KeyLess left_to_right{glyph_x.data()};

  std::vector<float> sizes;
  for (const G& g : glyphs)
    if (g.symbol.is(SymbolKind::Head)) sizes.push_back(g.height);
  out.reference_size = full_size(std::move(sizes));

  // Strokes that could stand beside repeat dots: not the stems that carry heads.
  std::vector<bool> has_heads(in.stems.size(), false);
  for (const auto& of : in.stem_of)
    if (of && of->stem < has_heads.size()) has_heads[of->stem] = true;
  std::vector<Stroke> bare;
  for (const Stroke& s : in.strokes) {
    if (!(s.top <= f.top + 0.3f * sp && s.bottom >= f.bottom - 0.3f * sp)) continue;  // spans no staff
    bool carries = false;
    for (std::size_t k = 0; k < in.stems.size() && !carries; ++k)
      carries = has_heads[k] && std::fabs(in.stems[k].x - s.x) < 0.1f * sp && s.top >= in.stems[k].top - 0.1f * sp &&
                s.bottom <= in.stems[k].bottom + 0.1f * sp;
    if (!carries) bare.push_back(s);
  }
  std::vector<bool> repeat(glyphs.size(), false);
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    if (glyphs[i].symbol.is(SymbolKind::Dot)) repeat[i] = repeat_dot(glyphs, i, f, in.bar_lines, bare);

  // Whether a dot beside an item belongs to another head: the vertically nearest head whose
  // window holds it is not one of the chord's, a rest's dot is a head's own, or the dot stands over
  // or under the head of the next chord as its staccato.
  auto in_window = [&](const G& head, const G& dot) {
    const float e = right_edge(head);
    return dot.x > e - 0.1f * sp && dot.x < e + 2 * sp;
  };
  // A dot does not reach back over a later note of the same voice: when a head on another stem
  // turned the same way stands between `h` and the dot, with the dot on its row, the dot is that
  // head's (a dotted note on a line, its dot in the space above, right after a note in that space).
  auto passed_over = [&](std::size_t h, const G& dot) {
    if (h >= in.stem_of.size() || !in.stem_of[h]) return false;
    const StemOf own_stem = *in.stem_of[h];
    const float e = right_edge(glyphs[h]);
    for (std::size_t o = 0; o < glyphs.size() && o < in.stem_of.size(); ++o) {
      const auto& so = in.stem_of[o];
      if (o == h || !so || so->stem == own_stem.stem || so->up != own_stem.up || !is_head_glyph(glyphs[o])) continue;
      if (glyphs[o].x > e - 0.1f * sp && in_window(glyphs[o], dot) && std::fabs(glyphs[o].y - dot.y) < 0.75f * sp)
        return true;
    }
    return false;
  };
  auto dot_of_another = [&](std::size_t dot, const std::vector<std::size_t>& rows, bool rest, float rest_x,
                            float staccato_x) {
    const G& d = glyphs[dot];
    auto own = [&](std::size_t h) { return !rest && std::find(rows.begin(), rows.end(), h) != rows.end(); };
    if (!rest) {
      // A rest standing between the note and the dot owns the dot (staccato_x is the note's right edge).
      for (std::size_t g = 0; g < glyphs.size(); ++g)
        if (glyphs[g].symbol.is(SymbolKind::Rest) && glyphs[g].x > staccato_x - 0.1f * sp &&
            right_edge(glyphs[g]) < d.x + 0.1f * sp)
          return true;
      std::optional<std::size_t> nearest;
      for (std::size_t h = 0; h < glyphs.size(); ++h)
        if (is_head_glyph(glyphs[h]) && in_window(glyphs[h], d) && !passed_over(h, d) &&
            (!nearest || std::fabs(glyphs[h].y - d.y) < std::fabs(glyphs[*nearest].y - d.y)))
          nearest = h;
      if (nearest && !own(*nearest)) return true;
    } else {
      for (std::size_t h = 0; h < glyphs.size(); ++h) {
        const G& head = glyphs[h];
        if (!is_head_glyph(head) || !(right_edge(head) > rest_x - 0.3f * sp) || !in_window(head, d) ||
            !(std::fabs(head.y - d.y) < 0.6f * sp))
          continue;
        bool nearer = false;
        for (std::size_t o = 0; o < glyphs.size() && !nearer; ++o)
          nearer = o != dot && glyphs[o].symbol.is(SymbolKind::Dot) && in_window(head, glyphs[o]) &&
                   std::fabs(glyphs[o].y - head.y) < std::fabs(d.y - head.y);
        if (!nearer) return true;
      }
    }
    for (std::size_t h = 0; h < glyphs.size(); ++h) {
      const G& head = glyphs[h];
      if (!is_head_glyph(head) || own(h)) continue;
      const float dy = std::fabs(head.y - d.y);
      if (head.x > staccato_x + 0.5f * sp && std::fabs(centre_x(head) - centre_x(d)) < 0.3f * sp && dy > 0.6f * sp &&
          dy < 2 * sp)
        return true;
    }
    return false;
  };

  // Dot columns right of a set of heads (or of a rest).
  auto dots_of = [&](const std::vector<std::size_t>& rows, float right, float row_reach, bool rest, float rest_x) {
    Dots d;
    std::vector<std::size_t> cand;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const G& g = glyphs[i];
      if (!g.symbol.is(SymbolKind::Dot) || repeat[i] || used[i]) continue;
      if (!(g.x > right - 0.1f * sp && g.x < right + 2 * sp)) continue;
      bool on_row = false;
      for (std::size_t h : rows)
        if (std::fabs(glyphs[h].y - g.y) < row_reach) on_row = true;
      if (!on_row || dot_of_another(i, rows, rest, rest_x, right)) continue;
      for (std::size_t h : rows)
        if (std::fabs(glyphs[h].y - g.y) < row_reach && std::find(d.heads.begin(), d.heads.end(), h) == d.heads.end())
          d.heads.push_back(h);
      cand.push_back(i);
    }
    std::stable_sort(cand.begin(), cand.end(), left_to_right);
    std::vector<float> cols;
    for (std::size_t i : cand) {
      float x = glyphs[i].x;
      if (cols.empty() || x - cols.back() > 0.3f * sp) {
        if (cols.size() == 2) break;
        cols.push_back(x);
      }
      d.glyphs.push_back(i);
    }
    d.columns = uint8_t(cols.size());
    return d;
  };

  auto beam_near = [&](float x, float y) {
    for (const Beam& b : in.beams)
      if (beam_over(b, x, 0.5f * sp) && std::fabs(beam_y(b, x) - y) <= 0.5f * sp) return true;
    return false;
  };

  struct Raw {
    Item item;
    std::vector<std::size_t> rows;  // glyphs whose rows the dots stand on
    float right = 0;
    std::optional<std::size_t> beam;
  };
  std::vector<Raw> raw;

  // Stemmed chords.
  for (std::size_t k = 0; k < in.stems.size(); ++k) {
    const Stroke& s = in.stems[k];
    std::vector<std::size_t> hs;
    for (std::size_t i = 0; i < in.stem_of.size(); ++i)
      if (in.stem_of[i] && in.stem_of[i]->stem == k) hs.push_back(i);
    if (hs.empty()) continue;
    bool at_top = false, at_bottom = false;
    for (std::size_t h : hs) {
      at_top |= std::fabs(glyphs[h].y - s.top) <= 0.7f * sp;
      at_bottom |= std::fabs(glyphs[h].y - s.bottom) <= 0.7f * sp;
    }
    auto side_rule = [&] {
      for (std::size_t h : hs)
        if (std::fabs(right_edge(glyphs[h]) - s.x) <= 0.35f * sp) return true;
      return false;
    };
    bool up;
    if (at_top != at_bottom) {
      up = at_bottom;
    } else if (!at_top) {
      bool bt = beam_near(s.x, s.top), bb = beam_near(s.x, s.bottom);
      up = bt != bb ? bt : side_rule();
    } else {
      up = side_rule();
    }
    float far = up ? s.top : s.bottom, near_end = up ? s.bottom : s.top;

    std::optional<Frac> base;
    std::size_t first_open = hs.size();
    for (std::size_t n = 0; n < hs.size(); ++n)
      if (!black(glyphs[hs[n]].symbol.head_kind())) {
        first_open = n;
        break;
      }
    // A hollow diamond on a stem that carries a black head is the touched string of a stopped
    // note (an artificial harmonic): it has the black head's value, a quarter, wherever it stands
    // in the chord, where it made the chord a half or left it without a value.
    bool touched = first_open < hs.size() && std::any_of(hs.begin(), hs.end(), [&](std::size_t h) {
      return black(glyphs[h].symbol.head_kind());
    }) && std::all_of(hs.begin(), hs.end(), [&](std::size_t h) {
      auto k = glyphs[h].symbol.head_kind();
      return black(k) || k == Head::HollowDiamond;
    });
    if (first_open == hs.size() || touched) {
      base = Frac::make(1, 4);
    } else {
      bool ok = true;
      for (std::size_t n = first_open; n < hs.size(); ++n) ok &= hollow(glyphs[hs[n]].symbol.head_kind());
      if (ok) base = Frac::make(1, 2);
    }
    if (!base) continue;

    uint8_t flags = 0;
    std::vector<float> flag_rows;  // the rows of the flag pieces at the stem's far end
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const G& g = glyphs[i];
      if (!g.symbol.is(SymbolKind::Flag) || std::fabs(g.x - s.x) > 0.6f * sp) continue;
      if (!(std::fabs(g.y - far) < 1.5f * sp || std::fabs(g.y - near_end) <= 0.3f * sp)) continue;
      if (in.opus) {
        bool other = false;
        for (std::size_t o = 0; o < in.stems.size(); ++o) {
          if (o == k || std::fabs(in.stems[o].x - s.x) > 0.1f * sp) continue;
          float d_own = std::min(std::fabs(g.y - s.top), std::fabs(g.y - s.bottom));
          float d_other = std::min(std::fabs(g.y - in.stems[o].top), std::fabs(g.y - in.stems[o].bottom));
          if (d_other + 0.1f * sp < d_own && d_other <= 1.5f * sp) other = true;
        }
        if (other) continue;
      }
      flags = std::max(flags, g.symbol.flag_count());
      used[i] = true;
      if (std::fabs(g.y - far) < 1.5f * sp &&
          std::none_of(flag_rows.begin(), flag_rows.end(), [&](float y) { return std::fabs(y - g.y) < 0.5f * sp; }))
        flag_rows.push_back(g.y);
    }
    // Flags drawn as shapes stack a piece for each flag past the second, each a row further
    // along the stem: a thirty-second's flag is a sixteenth's with one piece more.
    if (flags >= 2 && flag_rows.size() > 1) flags = uint8_t(std::min<std::size_t>(flags + flag_rows.size() - 1, 4));

    // Beams met at the far end, then those stacked inward from it. A tremolo's strokes are not
    // beams: each crosses this stem alone, standing clear of it on both sides.
    std::vector<std::pair<float, std::size_t>> ys;
    for (std::size_t b = 0; b < in.beams.size(); ++b)
      if (beam_over(in.beams[b], s.x, 0.5f * sp) && !tremolo_stroke(in.beams[b], k, in.stems, sp))
        ys.push_back({beam_y(in.beams[b], s.x), b});
    std::vector<std::pair<float, std::size_t>> met;
    float reach = far;
    bool grew = true;
    std::vector<bool> taken(ys.size(), false);
    float toward = up ? 1.0f : -1.0f;
    float first_tol = 0.5f * sp;
    // A longer stem on the same line that carries heads of its own past this one's and reaches
    // as far holds the beams there: this shorter stem ending with it is another voice's note,
    // whose value the beams do not give.
    for (std::size_t o = 0; o < in.stems.size() && !ys.empty(); ++o) {
      const Stroke& t = in.stems[o];
      if (o == k || std::fabs(t.x - s.x) > 0.1f * sp) continue;
      const float t_far = up ? t.top : t.bottom, t_near = up ? t.bottom : t.top;
      if (!((far - t_far) * toward >= -0.5f * sp && (t_near - near_end) * toward > 0.5f * sp)) continue;
      const bool carries = std::any_of(in.stem_of.begin(), in.stem_of.end(),
                                       [&](const std::optional<StemOf>& so) { return so && so->stem == o; });
      if (carries) ys.clear();
    }
    // Two voices stemmed alike, each beamed on its own, the beams one above the other: beside this
    // stem, on its line, a stem of the same way ends short of it. This note's beams are then those
    // one beam's distance apart from its end; the other voice's, stacked in between, are not, nor
    // is a beam at whose two ends a stem ends beside a stem of the same way running on past it.
    auto stem_alike = [&](std::size_t o) {
      return std::any_of(in.stem_of.begin(), in.stem_of.end(),
                         [&](const std::optional<StemOf>& so) { return so && so->stem == o && so->up == up; });
    };
    auto far_of = [&](const Stroke& t) { return up ? t.top : t.bottom; };
    auto ends_short_beside = [&](const Stroke& by, std::size_t o) {
      const Stroke& t = in.stems[o];
      return &t != &by && std::fabs(t.x - by.x) <= 0.1f * sp && (far_of(t) - far_of(by)) * toward > 0.3f * sp &&
             stem_alike(o);
    };
    bool beside_alike = false;
    for (std::size_t o = 0; o < in.stems.size() && !beside_alike; ++o) beside_alike = ends_short_beside(s, o);
    auto others_beam = [&](std::size_t b) {
      const auto& beam = in.beams[b];
      for (float end : {beam.x0, beam.x1}) {
        bool doubled = false;
        for (std::size_t p = 0; p < in.stems.size() && !doubled; ++p) {
          const Stroke& ps = in.stems[p];
          const float p_far = far_of(ps);
          if (std::fabs(ps.x - end) > 0.5f * sp || std::fabs(p_far - beam_y(beam, ps.x)) > first_tol || !stem_alike(p))
            continue;
          // The beam a stem ends at is the one nearest its end.
          bool nearest = true;
          for (std::size_t c = 0; c < in.beams.size() && nearest; ++c)
            nearest = !beam_over(in.beams[c], ps.x, 0.5f * sp) ||
                      !(std::fabs(beam_y(in.beams[c], ps.x) - p_far) < std::fabs(beam_y(beam, ps.x) - p_far));
          for (std::size_t q = 0; q < in.stems.size() && nearest && !doubled; ++q)
            doubled = q != p && ends_short_beside(in.stems[q], p) && stem_alike(q);
        }
        if (!doubled) return false;
      }
      return true;
    };
    auto own_row = [&](const std::pair<float, std::size_t>& beam) {
      const float steps = (beam.first - far) * toward / (0.75f * sp);
      return std::fabs(steps - std::round(steps)) * 0.75f * sp <= 0.2f * sp && !others_beam(beam.second);
    };
    while (grew) {
      grew = false;
      for (std::size_t n = 0; n < ys.size(); ++n) {
        if (taken[n]) continue;
        float d = (ys[n].first - reach) * toward;  // distance inward from the last beam found
        if (beside_alike && !met.empty() && !own_row(ys[n])) continue;
        bool ok = met.empty() ? std::fabs(ys[n].first - far) <= first_tol : (d >= -0.2f * sp && d <= 1.2f * sp);
        if (ok) {
          taken[n] = true;
          met.push_back(ys[n]);
          reach = ys[n].first;
          grew = true;
        }
      }
    }
    std::sort(met.begin(), met.end());
    float hmax = 0;
    for (std::size_t h : hs) hmax = std::max(hmax, glyphs[h].height);
    float kf = std::clamp(hmax / (4 * sp), 0.5f, 1.0f);
    uint8_t lines = 0;
    float last = 0;
    for (std::size_t n = 0; n < met.size(); ++n) {
      if (n == 0 || met[n].first - last >= 0.55f * kf * sp) ++lines;
      last = met[n].first;
    }
    std::optional<std::size_t> longest;
    for (const auto& m : met) {
      auto len = [&](std::size_t b) { return std::fabs(in.beams[b].x1 - in.beams[b].x0); };
      if (!longest || len(m.second) >= len(*longest)) longest = m.second;
    }

    Raw r;
    r.item.kind = notation::ChordItem{hs};
    // Two heads of one height on one stem, the second just beside the first (touching, not
    // overlapping): a unison of two voices that share the stem, printed side by side.
    for (std::size_t a = 0; a < hs.size(); ++a)
      for (std::size_t b = 0; b < hs.size(); ++b) {
        const G &p = glyphs[hs[a]], &q = glyphs[hs[b]];
        const float dx = q.x - p.x;
        if (a != b && std::fabs(q.y - p.y) < 0.1f * sp && dx >= 0.75f * p.width && dx <= 1.05f * p.width &&
            std::find(r.item.twins.begin(), r.item.twins.end(), hs[a]) == r.item.twins.end())
          r.item.twins.push_back(hs[b]);
      }
    r.item.dur = halve(*base, std::max(flags, lines));
    r.item.marks.flags = flags;
    r.item.marks.beams = lines;
    r.item.x = s.x;
    r.item.up = up;
    r.rows = hs;
    for (std::size_t h : hs) r.right = std::max(r.right, right_edge(glyphs[h]));
    r.beam = longest;
    for (std::size_t h : hs) used[h] = true;
    raw.push_back(std::move(r));
  }
  // Two stems at one place running the same way from one head (drawn twice for two voices) are
  // one stem, with one value: the longer of them passes the other's beams, which are not its own.
  for (Raw& a : raw)
    for (const Raw& b : raw) {
      if (&a == &b || !a.item.up || !b.item.up || *a.item.up != *b.item.up ||
          std::fabs(a.item.x - b.item.x) > 0.1f * sp || a.item.marks.flags != 0 || b.item.marks.flags != 0 ||
          a.item.marks.beams <= b.item.marks.beams || b.item.marks.beams == 0)
        continue;
      const bool one_head = std::any_of(a.rows.begin(), a.rows.end(), [&](std::size_t h) {
        return std::any_of(b.rows.begin(), b.rows.end(), [&](std::size_t k) {
          return std::fabs(glyphs[h].x - glyphs[k].x) < 0.1f * sp && std::fabs(glyphs[h].y - glyphs[k].y) < 0.1f * sp;
        });
      });
      if (!one_head) continue;
      a.item.dur = a.item.dur * Frac::make(1u << (a.item.marks.beams - b.item.marks.beams), 1);
      a.item.marks.beams = b.item.marks.beams;
    }

  // Stemless chords.
  std::vector<std::size_t> loose;
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    if (glyphs[i].symbol.is(SymbolKind::Head) && !in.stem_of[i] && stemless_shape(glyphs[i].symbol.head_kind()))
      loose.push_back(i);
  std::stable_sort(loose.begin(), loose.end(), left_to_right);
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t i : loose) {
    if (!groups.empty()) {
      const G& first = glyphs[groups.back()[0]];
      const G& g = glyphs[i];
      bool same = g.symbol == first.symbol;
      bool joins = same && std::fabs(g.x - first.x) <= 0.5f * sp;
      if (!joins && same && in.opus && g.x < right_edge(first) + 0.2f * sp) {
        bool clear = true;
        for (std::size_t h : groups.back()) clear &= std::fabs(glyphs[h].y - g.y) > 0.6f * sp;
        for (float b : in.bar_lines) clear &= !(b > first.x && b < g.x);
        joins = clear;
      }
      // A head a step from one of the chord's, pushed aside by a head's width as a second is
      // printed, belongs to the chord (two voices' whole notes a second apart share the column).
      if (!joins && same && g.x > first.x + 0.5f * first.width && g.x < right_edge(first) + 0.2f * sp) {
        // The whole column the head stands in is judged: one of its heads makes the second.
        bool second = false;
        for (std::size_t c : loose)
          if (glyphs[c].symbol == g.symbol && std::fabs(glyphs[c].x - g.x) <= 0.5f * sp)
            for (std::size_t h : groups.back())
              second |= std::fabs(std::fabs(glyphs[h].y - glyphs[c].y) - 0.5f * sp) < 0.15f * sp;
        for (float b : in.bar_lines) second &= !(b > first.x && b < g.x);
        joins = second;
      }
      if (joins) {
        groups.back().push_back(i);
        continue;
      }
    }
    groups.push_back({i});
  }
  for (auto& hs : groups) {
    Head h = glyphs[hs[0]].symbol.head_kind();
    Raw r;
    r.item.kind = notation::ChordItem{hs};
    r.item.dur = h == Head::Breve ? Frac::make(2, 1) : h == Head::Square ? Frac::make(1, 4) : Frac::make(1, 1);
    r.item.x = glyphs[hs[0]].x;
    r.rows = hs;
    for (std::size_t g : hs) r.right = std::max(r.right, right_edge(glyphs[g]));
    for (std::size_t g : hs) used[g] = true;
    raw.push_back(std::move(r));
  }

  // Rests.
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const G& g = glyphs[i];
    bool breve = g.symbol.is(SymbolKind::BreveRest);
    if (!g.symbol.is(SymbolKind::Rest) && !breve) continue;
    Raw r;
    unsigned v = breve ? 0 : unsigned(g.symbol.value());
    r.item.kind = notation::RestItem{false};
    r.item.dur = breve ? Frac::make(2, 1) : Frac::make(1, 1u << v);
    r.item.x = centre_x(g);
    r.item.y = g.y;
    // Printed rests of a quarter and shorter stand about the middle line in one voice; one voice
    // of two has its rests moved to its side, above or below the other's notes.
    if (!breve && !g.stand_in && v >= 2 && std::fabs(f.middle() - g.y) >= 1.5f * f.sp)
      r.item.side = g.y < f.middle();
    // A rest standing for a note beamed across from the other staff is the voice's of its group.
    if (g.stand_in && g.side != 0) r.item.side = g.side > 0;
    r.rows = {i};
    r.right = right_edge(g);
    used[i] = true;
    raw.push_back(std::move(r));
  }

  {
    std::vector<float> raw_x;
    raw_x.reserve(raw.size());
    for (const Raw& r : raw) raw_x.push_back(r.item.x);
    std::vector<std::size_t> order(raw.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), KeyLess{raw_x.data()});
    std::vector<Raw> sorted;
    sorted.reserve(raw.size());
    for (std::size_t i : order) sorted.push_back(std::move(raw[i]));
    raw = std::move(sorted);
  }

  // Dots, and the alternative pair of a chord dotted only on its lower heads.
  for (std::size_t n = 0; n < raw.size(); ++n) {
    Raw& r = raw[n];
    const bool rest = r.item.kind.index() == 1;
    // A rest's dot stands in a space its glyph covers: a sixteenth rest is drawn a space below
    // its dot, which stands level with its upper hook.
    Dots d = dots_of(r.rows, r.right, rest ? 1.25f * sp : 0.75f * sp, rest, r.item.x);
    if (d.columns == 0) {
      if (r.item.kind.index() == 1 && r.item.dur == Frac::make(1, 1)) r.item.kind = notation::RestItem{true};
      continue;
    }
    Frac undotted = r.item.dur;
    r.item.dur = r.item.dur * dot_factor(d.columns);
    r.item.marks.dots = d.columns;
    Dots wide = dots_of(r.rows, r.right, 1.25f * sp, rest, r.item.x);
    for (std::size_t g : d.glyphs) used[g] = true;
    if (r.item.is_chord() && r.item.up && r.rows.size() > 1) {
      std::vector<std::size_t> dotted, plain;
      for (std::size_t h : r.rows)
        (std::find(wide.heads.begin(), wide.heads.end(), h) != wide.heads.end() ? dotted : plain).push_back(h);
      bool below = !dotted.empty() && !plain.empty();
      for (std::size_t a : dotted)
        for (std::size_t b : plain) below &= glyphs[a].y > glyphs[b].y + 1.5f * sp;
      if (below) {
        AltPair p;
        p.item = n;
        p.dotted = r.item;
        p.dotted.kind = notation::ChordItem{dotted};
        p.plain = r.item;
        p.plain.kind = notation::ChordItem{plain};
        p.plain.dur = undotted;
        p.plain.marks.dots = 0;
        out.alternatives.push_back(std::move(p));
      }
    }
  }

  // A dot on a notehead two voices share belongs to the longer of them.
  for (std::size_t n = 0; n < raw.size(); ++n) {
    Item& a = raw[n].item;
    if (!a.is_chord() || a.heads().size() != 1 || a.marks.dots == 0) continue;
    const G& head = glyphs[a.heads()[0]];
    Frac factor = dot_factor(a.marks.dots);
    Frac plain_a = Frac::nearest(uint64_t(a.dur.num) * factor.den, uint64_t(a.dur.den) * factor.num);
    for (std::size_t m = 0; m < raw.size(); ++m) {
      Item& b = raw[m].item;
      if (m == n || !b.is_chord() || b.marks.dots != 0 || b.up == a.up) continue;
      bool shares = false;
      for (std::size_t h : b.heads())
        shares |= std::fabs(glyphs[h].x - head.x) <= 0.1f * sp && std::fabs(glyphs[h].y - head.y) <= 0.1f * sp;
      if (!shares || !(b.dur > plain_a)) continue;
      b.dur = b.dur * factor;
      b.marks.dots = a.marks.dots;
      a.dur = plain_a;
      a.marks.dots = 0;
      break;
    }
  }

  for (std::size_t n = 0; n < raw.size(); ++n) {
    out.items.push_back(raw[n].item);
    if (raw[n].beam) out.chord_beams.push_back({n, *raw[n].beam});
  }

  // Tuplets: the note columns under the number must be its number or twice it. Grace notes
  // under the number (small stemmed chords) are not of the group.
  auto grace = [&](const Item& it) {
    if (!it.is_chord() || !it.up) return false;
    for (std::size_t h : it.heads())
      if (glyphs[h].height < 0.8f * out.reference_size) return true;
    return false;
  };
  std::vector<std::vector<std::size_t>> unders(in.tuplets.size());
  for (std::size_t t = 0; t < in.tuplets.size(); ++t)
    for (std::size_t n = 0; n < out.items.size(); ++n)
      if (out.items[n].x >= in.tuplets[t].from - 0.25f * sp && out.items[n].x <= in.tuplets[t].to + 0.25f * sp &&
          !grace(out.items[n]))
        unders[t].push_back(n);
  auto columns = [&](const std::vector<std::size_t>& items) {
    std::vector<float> xs;
    for (std::size_t n : items) xs.push_back(out.items[n].x);
    std::sort(xs.begin(), xs.end());
    std::size_t cols = 0;
    for (std::size_t n = 0; n < xs.size(); ++n)
      if (n == 0 || xs[n] - xs[n - 1] >= 0.5f * sp) ++cols;
    return cols;
  };
  // A tuplet printed inside another (a triplet of eighths as one beat of a triplet of quarters)
  // counts in the outer one as the notes it replaces: its `normal` notes of its own value, in
  // notes of the outer group's value.
  auto inside = [&](std::size_t inner, std::size_t outer) {
    const TupletSpan &a = in.tuplets[inner], &b = in.tuplets[outer];
    return inner != outer && !unders[inner].empty() && a.from >= b.from - 0.25f * sp && a.to <= b.to + 0.25f * sp &&
           a.to - a.from < b.to - b.from;
  };
  std::vector<std::size_t> counts(in.tuplets.size());
  for (std::size_t t = 0; t < in.tuplets.size(); ++t) {
    std::vector<std::size_t> own = unders[t];
    std::size_t nested = 0;
    std::optional<Frac> nested_value;
    bool whole = true;
    for (std::size_t i = 0; i < in.tuplets.size(); ++i) {
      if (!inside(i, t) || !in.tuplets[i].known) continue;
      std::erase_if(own, [&](std::size_t n) {
        return std::find(unders[i].begin(), unders[i].end(), n) != unders[i].end();
      });
      const Frac value = out.items[unders[i].front()].dur * Frac::make(in.tuplets[i].normal, 1);
      nested_value = nested_value ? *nested_value + value : value;
    }
    counts[t] = columns(own);
    if (nested_value) {
      if (own.empty()) {
        whole = false;
      } else {
        const Frac d = out.items[own.front()].dur;
        const Frac units = d.num == 0 ? Frac{} : *nested_value * Frac::make(d.den, d.num);
        whole = units.den == 1;
        nested = whole ? units.num : 0;
      }
      counts[t] = whole ? counts[t] + nested : 0;
    }
  }
  auto fills_plain_value = [&](const std::vector<std::size_t>& under, const TupletSpan& tp) {
    std::vector<const Item*> order;
    for (std::size_t n : under) order.push_back(&out.items[n]);
    std::stable_sort(order.begin(), order.end(), [](const Item* a, const Item* b) { return a->x < b->x; });
    Frac sum;
    for (std::size_t i = 0; i < order.size();) {
      std::size_t j = i;
      bool up = false;
      while (j < order.size() && order[j]->x - order[i]->x < 0.5f * sp) up |= order[j++]->up == true;
      std::optional<Frac> shortest;
      for (std::size_t k = i; k < j; ++k) {
        if (up && order[k]->up == false) continue;
        if (!shortest || order[k]->dur < *shortest) shortest = order[k]->dur;
      }
      if (shortest) {
        auto next = Frac::checked_add(sum, *shortest);
        if (!next) return false;
        sum = *next;
      }
      i = j;
    }
    const Frac scaled = sum * Frac::make(tp.normal, tp.actual);
    return scaled.num == 1 && scaled.den > 0 && (scaled.den & (scaled.den - 1)) == 0;
  };
  for (std::size_t t = 0; t < in.tuplets.size(); ++t) {
    const TupletSpan& tp = in.tuplets[t];
    const std::vector<std::size_t>& under = unders[t];
    const std::size_t cols = counts[t];
    bool count_ok = tp.actual > 0 && (cols == tp.actual || cols == 2u * tp.actual);
    // Fewer columns than the number (a quarter and an eighth under a 3): the group's values, the
    // shortest of each column and the down stem left out where two stems share one, must make
    // one plain note value once scaled.
    if (!count_ok && tp.known && tp.normal > 0 && tp.actual > 0 && cols > 0 && cols < tp.actual)
      count_ok = fills_plain_value(under, tp);
    if (!count_ok || !tp.known || tp.normal == 0) {
      out.faults.push_back(Fault{tp.x, Unplayable::Tuplet, std::nullopt});
      continue;
    }
    // A bare 4 over notes shorter than eighths spans a beat of a compound meter: four sixteenths
    // in the time of six, where four eighths stand in the time of three.
    uint8_t normal = tp.normal;
    if (tp.bare && tp.actual == 4 && normal == 3 &&
        std::all_of(under.begin(), under.end(), [&](std::size_t n) { return out.items[n].dur < Frac::make(1, 8); }))
      normal = 6;
    Frac ratio = Frac::make(normal, tp.actual);
    for (std::size_t n : under) {
      out.items[n].dur = out.items[n].dur * ratio;
      out.items[n].marks.numbered = true;
      if (out.items[n].is_chord()) out.chord_tuplets.push_back({n, t});
    }
    for (AltPair& p : out.alternatives)
      if (std::find(under.begin(), under.end(), p.item) != under.end()) {
        p.dotted.dur = p.dotted.dur * ratio;
        p.plain.dur = p.plain.dur * ratio;
        p.dotted.marks.numbered = p.plain.marks.numbered = true;
      }
  }

  for (std::size_t i = 0; i < used.size(); ++i)
    if (used[i]) out.used.push_back(i);
  return out;
}

}  // namespace score_reader::staff_reading
