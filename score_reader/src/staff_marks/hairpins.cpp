/*
 * Turns wedge shapes into hairpins with a staff, a start note and a stop time. Each shape passes
 * placed, which picks the staff and gives the unit, one staff space measured across, that later
 * horizontal limits use. hairpin then finds the start through start_at and the stop by rules that
 * depend on the engraver, or marks the end as coming in from or running on to another line.
 * join_halves comes last, because it links hairpins by their index in the finished list.
 */
#include "score_reader/src/staff_marks/hairpins.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "score_reader/src/page_reading/slurs.hpp"
#include "score_reader/src/staff_marks/common.hpp"

namespace score_reader::hairpins {

using notation::SlurEngraver;

// The staff that goes on with this one in the next system: the one in the same place when both
// systems have as many staves, else the one of the same name when each system has one such.
std::optional<std::size_t> next_line_staff(const notation::PageNotation& page, std::size_t staff) {
  if (staff >= page.staves.size()) return std::nullopt;
  return page_reading::next_line_staff(page, staff);
}

// Picks the staff by the middle of the wedge, then rejects shapes of the wrong size or place. With
// a space of 0.01 and an aspect of 1.4, the opening must be 0.0033 to 0.03 and the length at least
// 0.021.
std::optional<std::pair<std::size_t, float>> placed(const std::vector<notation::Staff>& staves, float r, float xl,
                                                    float xr, float y, float opening) {
  float cx = (xl + xr) * 0.5f;
  std::optional<std::size_t> staff;
  float best = 0;
  for (std::size_t k = 0; k < staves.size(); ++k) {
    const auto& s = staves[k];
    if (!(s.x0 <= cx && cx <= s.x1)) continue;
    float d = marks_common::band_distance(s.top, s.bottom, y);
    if (!staff || d < best) {
      staff = k;
      best = d;
    }
  }
  if (!staff) return std::nullopt;
  const auto& s = staves[*staff];
  float space = (s.bottom - s.top) * 0.25f;
  // Each condition is written as a negated whole, so a NaN coordinate is rejected too.
  if (!(opening >= 0.33f * space && opening <= 3 * space)) return std::nullopt;
  float unit = r * space;
  if (!(xr - xl >= 1.5f * unit)) return std::nullopt;
  // A wedge whose height falls within the staff itself is turned away.
  if (!(y < s.top || y > s.bottom)) return std::nullopt;
  if (!(y >= s.top - 8 * space && y <= s.bottom + 8 * space)) return std::nullopt;
  return std::pair{*staff, unit};
}

// Here u is the unit and a shifts the searched place right of the wedge's left end: half a unit
// for filled wedges, none for drawn lines.
std::optional<notation::NoteRef> start_at(const notation::PageNotation& page, std::size_t s, float xl, float u,
                                          float a) {
  std::optional<std::size_t> bi;
  for (std::size_t i = 0; i < page.measures.size(); ++i) {
    const auto& m = page.measures[i];
    // The left edge is loosened by a unit, so a wedge starting just before its bar still finds it;
    // the first match in page order wins.
    if (m.staff == s && m.x0 - u <= xl && xl < m.x1) {
      bi = i;
      break;
    }
  }
  if (!bi) return std::nullopt;
  const auto& b = page.measures[*bi];
  const auto* music = notation::reading_of(b.music);
  if (!music || music->heads.empty()) return std::nullopt;
  float target = xl + a * u;
  std::optional<std::size_t> near;
  for (std::size_t n = 0; n < music->notes.size() && n < music->heads.size(); ++n) {
    float d = std::fabs(music->heads[n].first - target);
    if (d < 0.7f * u && (!near || d < std::fabs(music->heads[*near].first - target))) near = n;
  }
  if (!near) return std::nullopt;
  Frac onset = music->notes[*near].onset;
  // The reference goes to the first note listed at this onset, so the members of a chord all give
  // the same start.
  std::size_t first = *near;
  for (std::size_t n = 0; n < music->notes.size(); ++n)
    if (music->notes[n].onset == onset) {
      first = n;
      break;
    }
  if (page.slur_engraver == SlurEngraver::Dorico || page.slur_engraver == SlurEngraver::LilyPond) {
    std::optional<float> chord_x;
    for (std::size_t n = 0; n < music->notes.size() && n < music->heads.size(); ++n) {
      if (!(music->notes[n].onset == onset)) continue;
      float x = music->heads[n].first;
      if (!chord_x || std::fabs(x - xl) < std::fabs(*chord_x - xl)) chord_x = x;
    }
    // For these two engravers the wedge must start 0.63 to 0.70 units left of the chord's head.
    // With a unit of 0.014 and a head at 0.300, that is from 0.2902 to about 0.2912.
    if (!chord_x || !(std::fabs((xl - *chord_x) / u + 0.665f) <= 0.035f)) return std::nullopt;
  }
  // The bars of the system over and under this one must agree on the note at that place.
  std::optional<Frac> seen;
  // A bar takes part when its edges lie within half a unit of this bar's and its length is equal;
  // this bar itself qualifies. The single nearest head among them decides, and if it sounds at
  // another time the start is left empty.
  float seen_d = 0;
  for (const auto& m : page.measures) {
    const auto* mm = notation::reading_of(m.music);
    if (!mm || std::fabs(m.x0 - b.x0) > 0.5f * u || std::fabs(m.x1 - b.x1) > 0.5f * u || !(mm->length == music->length))
      continue;
    for (std::size_t n = 0; n < mm->notes.size() && n < mm->heads.size(); ++n) {
      float d = std::fabs(mm->heads[n].first - target);
      if (!seen || d < seen_d) {
        seen = mm->notes[n].onset;
        seen_d = d;
      }
    }
  }
  if (!seen || !(*seen == onset)) return std::nullopt;
  return notation::NoteRef{*bi, first};
}

Hairpin hairpin(const notation::PageNotation& page, std::size_t s, Wedge wedge, Shape shape, float xl, float xr,
                float y, float u, float a) {
  Hairpin h;
  h.staff = s;
  h.wedge = wedge;
  h.x0 = xl;
  h.x1 = xr;
  h.y = y;
  const float kFar = std::numeric_limits<float>::max();
  // The leftmost head on the staff. Without heads it stays at the maximum, and the test against it
  // below passes.
  float h0 = kFar;
  std::optional<std::size_t> first_bar;
  for (std::size_t i = 0; i < page.measures.size(); ++i) {
    const auto& m = page.measures[i];
    if (m.staff != s) continue;
    if (!first_bar) first_bar = i;
    if (const auto* music = notation::reading_of(m.music))
      for (const auto& hd : music->heads) h0 = std::min(h0, hd.first);
  }
  const float staff_x1 = s < page.staves.size() ? page.staves[s].x1 : kFar;
  bool coming_in = false;
  if (first_bar && shape != Shape::OpenRight) {
    const auto& fb = page.measures[*first_bar];
    float mid = fb.x0 + (fb.x1 - fb.x0) / 2;
    // A wedge comes in from the line before when it starts in the left half of the first bar and
    // more than a unit ahead of the first head. It then gets no start note.
    coming_in = xl < mid && xl + u < h0;
  }
  if (coming_in)
    h.comes_in = true;
  else
    h.start = start_at(page, s, xl, u, a);

  std::optional<std::size_t> sb;
  for (std::size_t i = 0; i < page.measures.size(); ++i) {
    const auto& m = page.measures[i];
    // Open on the left and closed on the right, the reverse of the start: a wedge ending exactly
    // on a bar line belongs to the bar that line closes.
    if (m.staff == s && m.x0 < xr && xr <= m.x1 + u) {
      sb = i;
      break;
    }
  }
  const notation::MeasureMusic* sm = sb ? notation::reading_of(page.measures[*sb].music) : nullptr;
  // An end within a unit of the staff's right edge gets no stop here, which leaves it free to be
  // marked as running on below.
  if (sb && !(staff_x1 - xr < u) && sm) {
    const auto& b = page.measures[*sb];
    // Begins as the end of the bar and is replaced by the earliest onset whose head lies at or
    // right of the tip, less 0.3 units.
    std::pair<Frac, float> best{sm->length, b.x1};
    for (std::size_t n = 0; n < sm->notes.size() && n < sm->heads.size(); ++n)
      if (sm->heads[n].first >= xr - 0.3f * u && sm->notes[n].onset < best.first)
        best = {sm->notes[n].onset, sm->heads[n].first};
    std::optional<Frac> stop;
    auto e = page.slur_engraver;
    if (e == SlurEngraver::Dorico || e == SlurEngraver::Sibelius || e == SlurEngraver::LilyPond) {
      float limit = xr + (e == SlurEngraver::Sibelius ? 2 * u : u);
      std::optional<std::size_t> cand;
      for (std::size_t n = 0; n < sm->notes.size() && n < sm->heads.size(); ++n)
        if (sm->heads[n].first <= limit && (!cand || sm->notes[n].onset >= sm->notes[*cand].onset)) cand = n;
      if (cand) {
        // Signed distance in units from the candidate head to the tip: positive when the tip lies
        // right of the head.
        float d = (xr - sm->heads[*cand].first) / u;
        Frac onset = sm->notes[*cand].onset;
        if (e == SlurEngraver::Dorico) {
          bool none_right =
              std::none_of(sm->heads.begin(), sm->heads.end(), [&](const auto& p) { return p.first >= xr; });
          // A tip within a unit of the bar's end with no head to its right lasts to the end of the
          // bar; otherwise it must stand 0.6 to 0.7 units to either side of the head.
          if (b.x1 - xr <= u && none_right)
            stop = sm->length;
          else if (std::fabs(std::fabs(d) - 0.65f) <= 0.05f)
            stop = onset;
        } else if (e == SlurEngraver::LilyPond) {
          if (std::fabs(d - 0.65f) <= 0.05f || std::fabs(d + 0.32f) <= 0.05f) stop = onset;
        } else if (d <= 3) {
          stop = onset;
        }
      }
    } else {
      float g = best.second - xr;
      bool is_note = !(best.first == sm->length);
      // The end of the bar is accepted up to 2 units away, but a note must also be at least 1.2
      // units off. With a unit of 0.014, that is 0.0168 to 0.028.
      if (!(g > 2 * u) && !(g < 1.2f * u && is_note)) stop = best.first;
    }
    if (stop) h.stop = notation::Stop{*sb, *stop};
  }
  // A wedge open at the left is already a second half and is not marked as running on.
  if (!h.stop && shape != Shape::OpenLeft && staff_x1 - xr < u) h.runs_on = true;
  return h;
}

// Links a pair only when it is unambiguous: two crescendos running off the same staff make out 2,
// and neither is joined. The link is an index into hs, so the list must not be reordered or
// shortened afterwards.
void join_halves(const notation::PageNotation& page, std::vector<Hairpin>& hs) {
  for (auto& h : hs) {
    if (!h.runs_on) continue;
    auto next = next_line_staff(page, h.staff);
    if (!next) continue;
    std::size_t out = 0;
    std::vector<std::size_t> in;
    for (std::size_t i = 0; i < hs.size(); ++i) {
      if (hs[i].runs_on && hs[i].staff == h.staff && hs[i].wedge == h.wedge) ++out;
      if (hs[i].comes_in && hs[i].staff == *next && hs[i].wedge == h.wedge) in.push_back(i);
    }
    if (out == 1 && in.size() == 1) h.joined = in[0];
  }
}

std::vector<Hairpin> page_hairpins(const primitives::PagePrimitives& prims, const notation::PageNotation& page) {
  std::vector<Hairpin> out;
  const float r = marks_common::aspect(prims);
  for (const auto& t : prims.filled_wedges) {
    auto [x1, y1] = t[0];
    auto [x2, y2] = t[1];
    auto [x3, y3] = t[2];
    float xl = std::min({x1, x2, x3}), xr = std::max({x1, x2, x3});
    // The middle point is the tip and the outer two are the ends of the open side.
    float opening = std::fabs(y1 - y3);
    auto p = placed(page.staves, r, xl, xr, y2, opening);
    if (!p) continue;
    auto [staff, unit] = *p;
    // The open side must be nearly upright and the tip near mid height, or the triangle is not a
    // hairpin.
    if (!(std::fabs(x1 - x3) <= 0.3f * unit) || !(std::fabs(y2 - (y1 + y3) / 2) <= 0.25f * opening)) continue;
    Wedge w = x2 >= x1 ? Wedge::Diminuendo : Wedge::Crescendo;
    out.push_back(hairpin(page, staff, w, Shape::Closed, xl, xr, y2, unit, 0.5f));
  }
  for (const auto& q : prims.wedges) {
    const auto &p0 = q[0], &p1 = q[1], &p2 = q[2], &p3 = q[3];
    float xl = std::min(p0.first, p1.first), xr = std::max(p2.first, p3.first);
    // Gaps between the two lines at the left and the right; the wider one serves as the opening.
    float gl = std::fabs(p0.second - p1.second), gr = std::fabs(p2.second - p3.second);
    float y = (p0.second + p1.second + p2.second + p3.second) / 4;
    auto p = placed(page.staves, r, xl, xr, y, std::max(gl, gr));
    if (!p) continue;
    auto [staff, unit] = *p;
    // Dividing by the aspect turns the unit back into a vertical staff space, which the gaps are
    // measured in.
    float space = unit / r;
    Wedge w = gr <= gl ? Wedge::Diminuendo : Wedge::Crescendo;
    // With a space of 0.01, gaps of 0.003 on the left and 0.012 on the right give a crescendo open
    // at the left, the second half of a split one.
    Shape shape = std::min(gl, gr) < 0.1f * space ? Shape::Closed
                  : w == Wedge::Crescendo         ? Shape::OpenLeft
                                                  : Shape::OpenRight;
    Hairpin h = hairpin(page, staff, w, shape, xl, xr, y, unit, 0.0f);
    // Two lines that do not meet are kept only when they reach over a line break; elsewhere they
    // are dropped.
    if (shape == Shape::Closed || h.runs_on || h.comes_in) out.push_back(h);
  }
  join_halves(page, out);
  return out;
}

}  // namespace score_reader::hairpins
