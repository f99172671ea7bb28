/*
 * Matches the tips of each printed arc to the heads recorded in page.drawn_notes, so it has to run
 * after the moving bars have been redrawn. The vertical shift found at each tip is spread along
 * the arc's samples to make a new outline, and the old arc is covered by one white polygon per
 * pair of neighbouring samples. An arc with one matched tip moves as a whole, provided its other
 * tip counts as running into a line break; otherwise it stays as printed.
 */
#include "shared/src/score_transpose/curves.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace shared::score_transpose {

namespace {

struct HeadShift {
  float x = 0, y = 0, dy = 0;
};

// The shift of the nearest moved head within 1.5 spaces of a curve's end (the earlier on a tie).
std::optional<float> end_shift(const std::vector<HeadShift>& moves, float x, float y, float s, float aspect) {
  std::optional<float> best;
  float best_distance = 0;
  for (const HeadShift& m : moves) {
    // Multiplying by aspect turns a horizontal distance into the vertical unit that s is measured
    // in.
    const float dx = aspect * (m.x - x), dy = m.y - y;
    if (!(std::fabs(dx) < 1.5f * s) || !(std::fabs(dy) < 1.5f * s)) continue;
    const float d = std::hypot(dx, dy);
    if (!best || d < best_distance) {
      best = m.dy;
      best_distance = d;
    }
  }
  return best;
}

// Whether an end without a head runs into a line break: it lies within 3 spaces of a staff's
// end, or no head of its staff stands between it and that end (an engraver may start the rest of
// a tie after the clef and key, further in than that).
bool at_line_break(const score_reader::notation::PageNotation& reading, float x, float y, bool left_end, float sx) {
  namespace nt = score_reader::notation;
  for (std::size_t k = 0; k < reading.staves.size(); ++k) {
    const nt::Staff& st = reading.staves[k];
    if (std::fabs(x - st.x0) < 3 * sx || std::fabs(x - st.x1) < 3 * sx) return true;
    const float s = (st.bottom - st.top) / 4;
    if (x < st.x0 || x > st.x1 || y < st.top - 4 * s || y > st.bottom + 4 * s) continue;
    const bool head_between = std::any_of(reading.measures.begin(), reading.measures.end(), [&](const nt::Measure& m) {
      const nt::MeasureMusic* r = nt::reading_of(m.music);
      if (m.staff != k || !r) return false;
      auto between = [&](const nt::Point& h) { return left_end ? h.first > st.x0 && h.first < x : h.first > x && h.first < st.x1; };
      return std::any_of(r->heads.begin(), r->heads.end(), between) ||
             std::any_of(r->held_heads.begin(), r->held_heads.end(), between);
    });
    if (!head_between) return true;
  }
  return false;
}

}  // namespace

void ties_and_slurs(const score_reader::notation::PageNotation& reading, const PagePrint& print, TransposedPage& page) {
  if (reading.staves.empty()) return;
  const float s = (reading.staves[0].bottom - reading.staves[0].top) / 4;
  const float aspect = print.aspect, sx = s / aspect;
  std::vector<HeadShift> moves;
  moves.reserve(page.drawn_notes.size());
  for (const DrawnNote& n : page.drawn_notes) moves.push_back({n.x, n.y, n.new_y - n.y});

  for (const PrintedArc& curve : print.arcs) {
    const auto& samples = curve.samples;
    const std::size_t n = samples.size();
    if (n < 2) continue;
    const auto& box = curve.arc;
    const auto left = end_shift(moves, box.left, box.left_tip_y, s, aspect);
    const auto right = end_shift(moves, box.right, box.right_tip_y, s, aspect);
    float dl = 0, dr = 0;
    if (left && right) {
      dl = *left;
      dr = *right;
    } else if (left) {
      if (!at_line_break(reading, box.right, box.right_tip_y, false, sx)) continue;
      dl = dr = *left;
    } else if (right) {
      if (!at_line_break(reading, box.left, box.left_tip_y, true, sx)) continue;
      dl = dr = *right;
    } else {
      continue;
    }
    // Both heads kept their height, so the printed curve already fits and is neither covered nor
    // redrawn.
    if (dl == 0 && dr == 0) continue;

    const float w = std::max(box.right - box.left, 1e-6f);
    Outline outline;
    outline.reserve(2 * n);
    // The shift runs linearly from one tip to the other: with dl 0.01 and dr 0.02 the middle of
    // the arc moves by 0.015. The clamp keeps samples outside the box from moving further than its
    // tips.
    auto shift_at = [&](float x) { return dl + (dr - dl) * std::clamp((x - box.left) / w, 0.0f, 1.0f); };
    for (const auto& [x, top, bottom] : samples) outline.emplace_back(x, top + shift_at(x));
    // The lower edge is walked backwards so that the outline closes without crossing itself.
    for (std::size_t i = n; i-- > 0;) outline.emplace_back(samples[i][0], samples[i][2] + shift_at(samples[i][0]));
    page.curves.push_back(std::move(outline));

    for (std::size_t j = 0; j + 1 < n; ++j) {
      float top = samples[j][1], bottom = samples[j][2];
      // The height of a white piece also takes in one sample on either side of its pair, because a
      // steep curve can leave the band spanned by the pair alone.
      for (std::size_t i = j == 0 ? 0 : j - 1; i < std::min(j + 3, n); ++i) {
        top = std::min(top, samples[i][1]);
        bottom = std::max(bottom, samples[i][2]);
      }
      top -= 0.15f * s;
      bottom += 0.15f * s;
      // Inner pieces overlap by a little so that no sliver of the old curve shows between them;
      // the outermost edges reach further to cover the tips.
      const float l = samples[j][0] - (j == 0 ? 0.2f : 0.05f) * sx;
      const float r = samples[j + 1][0] + (j + 2 == n ? 0.2f : 0.05f) * sx;
      page.whiteout_polygons.push_back({std::pair{l, top}, std::pair{r, top}, std::pair{r, bottom}, std::pair{l, bottom}});
    }
  }
}

}  // namespace shared::score_transpose
