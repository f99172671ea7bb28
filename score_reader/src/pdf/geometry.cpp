/*
 * Composes affine matrices and builds, for a page box, the two mutually inverse maps between its
 * own coordinates and the shown page.
 */
#include "score_reader/src/pdf/geometry.hpp"

namespace score_reader::pdf {

Matrix mul(const Matrix& m, const Matrix& n) {
  return Matrix{m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d,       m.c * n.a + m.d * n.c,
                m.c * n.b + m.d * n.d, m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

ShownPage shown_of_box(float x0, float y0, float x1, float y1, int q) {
  float w = x1 - x0, h = y1 - y0;
  ShownPage s;
  // The mask folds other counts into 0..3, so 5 acts as 1.
  switch (q & 3) {
    case 0:
      s.to_shown = {1, 0, 0, 1, -x0, -y0};
      s.from_shown = {1, 0, 0, 1, x0, y0};
      s.width = w;
      s.height = h;
      break;
    // Clockwise, (x, y) goes to (y - y0, x1 - x): in a 600 by 800 box at the origin, (0, 800)
    // lands at (800, 600), so width and height swap.
    case 1:
      s.to_shown = {0, -1, 1, 0, -y0, x1};
      s.from_shown = {0, 1, -1, 0, x1, y0};
      s.width = h;
      s.height = w;
      break;
    case 2:
      s.to_shown = {-1, 0, 0, -1, x1, y1};
      s.from_shown = {-1, 0, 0, -1, x1, y1};
      s.width = w;
      s.height = h;
      break;
    default:
      s.to_shown = {0, 1, -1, 0, y1, -x0};
      s.from_shown = {0, -1, 1, 0, x0, y1};
      s.width = h;
      s.height = w;
      break;
  }
  return s;
}

}  // namespace score_reader::pdf
