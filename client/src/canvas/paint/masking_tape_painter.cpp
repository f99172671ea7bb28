#include "client/src/canvas/paint/masking_tape_painter.hpp"

#include <algorithm>
#include <cmath>

namespace client::canvas::masking_tape_painter {

namespace mt = shared::masking_tape;

void paint_masking_tape(Shapes& out, mt::TapeStyle look, std::array<float, 4> rect, bool selected, float origin_x,
                        float origin_y, float opacity, float unveil, float scale) {
  const Vec2 origin{origin_x, origin_y};
  for (const mt::TapePrimitive& p : mt::layout_unveiling(look, rect, selected, opacity, unveil)) {
    const Vec2 a = origin + Vec2{p.rect[0], p.rect[1]} * scale;
    const Vec2 b = origin + Vec2{p.rect[0] + p.rect[2], p.rect[1] + p.rect[3]} * scale;
    const theme::Color32 c = paint::record_color(p.color);
    switch (p.kind) {
      case mt::PrimitiveKind::Fill: out.push_back(theme::RectShape{{a, b}, p.radius * scale, c, {}}); break;
      case mt::PrimitiveKind::Outline:
        out.push_back(
            theme::RectShape{{a, b}, p.radius * scale, theme::kTransparent, theme::Stroke{p.line_width * scale, c}});
        break;
      case mt::PrimitiveKind::DashedOutline: {
        // The four sides as one closed path from the top-left corner, dashes running on round it.
        const Vec2 pts[] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
        const theme::Stroke stroke{p.line_width * scale, c};
        const float dash = 4 * scale, gap = 3 * scale;
        float phase = 0;
        for (std::size_t i = 1; i < 5; ++i) {
          const Vec2 s = pts[i - 1], e = pts[i];
          const Vec2 d = e - s;
          const float len = std::hypot(d.x, d.y);
          float t = 0;
          while (t < len && dash > 0) {
            if (phase < dash) {
              const float run = std::min(dash - phase, len - t);
              out.push_back(theme::LineShape{s + d * (t / len), s + d * ((t + run) / len), stroke});
              t += run, phase += run;
            } else {
              const float run = std::min(dash + gap - phase, len - t);
              t += run, phase += run;
              if (phase >= dash + gap) phase = 0;
            }
          }
        }
        break;
      }
    }
  }
}

}  // namespace client::canvas::masking_tape_painter
