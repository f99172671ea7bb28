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

bool at_line_break(const score_reader::notation::PageNotation& reading, float x, float sx) {
  return std::any_of(reading.staves.begin(), reading.staves.end(), [&](const score_reader::notation::Staff& st) {
    return std::fabs(x - st.x0) < 3 * sx || std::fabs(x - st.x1) < 3 * sx;
  });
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
      if (!at_line_break(reading, box.right, sx)) continue;
      dl = dr = *left;
    } else if (right) {
      if (!at_line_break(reading, box.left, sx)) continue;
      dl = dr = *right;
    } else {
      continue;
    }
    if (dl == 0 && dr == 0) continue;

    const float w = std::max(box.right - box.left, 1e-6f);
    Outline outline;
    outline.reserve(2 * n);
    auto shift_at = [&](float x) { return dl + (dr - dl) * std::clamp((x - box.left) / w, 0.0f, 1.0f); };
    for (const auto& [x, top, bottom] : samples) outline.emplace_back(x, top + shift_at(x));
    for (std::size_t i = n; i-- > 0;) outline.emplace_back(samples[i][0], samples[i][2] + shift_at(samples[i][0]));
    page.curves.push_back(std::move(outline));

    for (std::size_t j = 0; j + 1 < n; ++j) {
      float top = samples[j][1], bottom = samples[j][2];
      for (std::size_t i = j == 0 ? 0 : j - 1; i < std::min(j + 3, n); ++i) {
        top = std::min(top, samples[i][1]);
        bottom = std::max(bottom, samples[i][2]);
      }
      top -= 0.15f * s;
      bottom += 0.15f * s;
      const float l = samples[j][0] - (j == 0 ? 0.2f : 0.05f) * sx;
      const float r = samples[j + 1][0] + (j + 2 == n ? 0.2f : 0.05f) * sx;
      page.whiteout_polygons.push_back({std::pair{l, top}, std::pair{r, top}, std::pair{r, bottom}, std::pair{l, bottom}});
    }
  }
}

}  // namespace shared::score_transpose
