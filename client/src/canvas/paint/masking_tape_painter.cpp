/*
 * Turns a tape's layout into screen shapes in one pass. The layout works in unscaled units and
 * each primitive is moved and scaled on its own, appended in layout order, so later primitives lie
 * over earlier ones.
 */
#include "client/src/canvas/paint/masking_tape_painter.hpp"

#include <algorithm>
#include <cmath>

namespace client::canvas::masking_tape_painter {

namespace mt = shared::masking_tape;

void paint_masking_tape(Shapes& out, mt::TapeStyle look, std::array<float, 4> rect, bool selected, float origin_x,
                        float origin_y, float opacity, float unveil, float scale) {
  const Vec2 origin{origin_x, origin_y};
  for (const mt::TapePrimitive& p : mt::layout_unveiling(look, rect, selected, opacity, unveil)) {
    // A primitive's rect is left, top, width, height. With origin (100, 100), scale 2 and rect
    // {10, 20, 30, 5}, a is (120, 140) and b is (180, 150).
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
        // Both pattern lengths scale with the page, so zooming keeps the look; the radius is not
        // used, so the corners are square.
        theme::dashed_path(out, pts, 4 * scale, 3 * scale, theme::Stroke{p.line_width * scale, c});
        break;
      }
    }
  }
}

}  // namespace client::canvas::masking_tape_painter
