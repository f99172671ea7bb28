/*
 * Finds the moving heads that belong to a stem and redraws the stem to reach their new places.
 * heads_on() supplies each head's drawn position and its shift, and draw_stem() uses them to
 * append a line, and for an unbeamed stem a whiteout and perhaps a flag, to the page.
 */
#include "shared/src/score_transpose/stems.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shared::score_transpose {

std::vector<HeadMove> heads_on(std::span<const Moving> moves, std::span<const int32_t> new_steps,
                               const StemRecord& stem, float tolerance, float low, float high, float half_space) {
  std::vector<HeadMove> out;
  for (std::size_t i = 0; i < moves.size() && i < new_steps.size(); ++i) {
    const Moving& m = moves[i];
    const float x = m.drawable ? m.drawn_x : m.printed_x;
    const float y = m.drawable ? m.drawn_y : m.printed_y;
    // The negated test leaves out NaN as well, so a zero tolerance matches no head, not even one
    // exactly on the stem.
    if (!(std::fabs(x - stem.x) / tolerance <= 1) || y < low || y > high) continue;
    // y grows downwards, so a higher step subtracts. The new place is counted from the printed y
    // but dy from the drawn one: printed 0.5, drawn 0.495, two steps up at 0.005 each give new_y
    // 0.49 and dy -0.005.
    const float new_y = m.printed_y - half_space * float(new_steps[i] - m.step);
    out.push_back({x, y, new_y - y});
  }
  return out;
}

uint32_t flag_code(unsigned flags, bool up) {
  // Each row holds an up and a down glyph: three flags pointing down give row 2 and 0xE245.
  const unsigned row = flags <= 1 ? 0 : std::min(flags, 4u) - 1;
  return 0xE240 + 2 * row + (up ? 0 : 1);
}

void draw_stem(TransposedPage& page, const StemRecord& stem, std::span<const HeadMove> heads, float space,
               float aspect, float scale, float shift, float width) {
  if (heads.empty()) return;
  // space is a fraction of the page height; dividing by the aspect turns it into a fraction of the
  // width for x offsets.
  const float sx = space / aspect;
  float base = stem.up ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
  // The base is the new head position farthest down for an upward stem and farthest up for a
  // downward one, so the line passes all the heads.
  for (const HeadMove& h : heads) base = stem.up ? std::max(base, h.y + h.dy) : std::min(base, h.y + h.dy);
  float tip = stem.tip;
  if (stem.kind == 1) {
    tip = stem.tip + shift;
  } else {
    // The head farthest from the tip carries the stem's length; on a tie the later one.
    const HeadMove* far = &heads[0];
    for (const HeadMove& h : heads)
      if (std::fabs(h.y - stem.tip) >= std::fabs(far->y - stem.tip)) far = &h;
    // Moving the tip by that head's dy keeps the length: tip 0.40 and head 0.47 with dy -0.02
    // become 0.38 and 0.45, still 0.07 apart.
    tip = stem.tip + far->dy;
    page.whiteouts.push_back({stem.x - 0.25f * sx, stem.tip - 0.25f * space, stem.x + 0.25f * sx, stem.tip + 0.25f * space});
  }
  page.lines.push_back({stem.x, std::min(base, tip), stem.x, std::max(base, tip), width * scale});
  if (stem.kind != 1 && stem.has_flag)
    page.glyphs.push_back({flag_code(stem.flag.count, stem.up), stem.x - 0.5f * width / aspect, tip, space, scale});
}

}  // namespace shared::score_transpose
