/*
 * Runs the path operators of a glyph procedure one at a time, mapping points through the current
 * matrix as they are read. Segments gather in a pending path; a filling operator moves them to the
 * outline, while a stroke or n drops them. An operator without a branch here changes nothing.
 */
#include "score_reader/src/pdf/fonts/type3.hpp"

#include "score_reader/src/pdf/content.hpp"

namespace score_reader::pdf::fonts {

std::optional<std::vector<Seg>> type3_glyph(std::string_view procedure) {
  Matrix6 ctm{1, 0, 0, 1, 0, 0};
  std::vector<Matrix6> saved;
  std::vector<Seg> path, outline;
  float cx = 0, cy = 0;
  ContentLexer lex(procedure);
  Operation op;
  for (size_t count = 0; count < kType3Operations && lex.next(op); ++count) {
    const auto& o = op.operands;
    // Operand i of the last k; with fewer than k given, the missing trailing ones (and any
    // that is not a number) read as 0.
    auto arg = [&](size_t k, size_t i) -> float {
      // Operands are counted from the end, so surplus leading ones are skipped: with 9 3 4 on
      // hand, arg(2, 0) is o[1], which is 3.
      if (o.size() < k) return i < o.size() ? o[i].num() : 0.0f;
      return o[o.size() - k + i].num();
    };
    auto map = [&](float x, float y) {
      float ax = ctm[0] * x, cy2 = ctm[2] * y, bx = ctm[1] * x, dy = ctm[3] * y;
      return std::pair<float, float>{ax + cy2 + ctm[4], bx + dy + ctm[5]};
    };
    const std::string& s = op.op;
    if (s == "m" || s == "l") {
      // Points are stored already mapped, so a later cm affects only the points that follow it.
      auto [px, py] = map(arg(2, 0), arg(2, 1));
      path.push_back(s == "m" ? seg_move(px, py) : seg_line(px, py));
      cx = px, cy = py;
    } else if (s == "c") {
      auto [x1, y1] = map(arg(6, 0), arg(6, 1));
      auto [x2, y2] = map(arg(6, 2), arg(6, 3));
      auto [x3, y3] = map(arg(6, 4), arg(6, 5));
      path.push_back(seg_curve(x1, y1, x2, y2, x3, y3));
      cx = x3, cy = y3;
    } else if (s == "v") {
      auto [x2, y2] = map(arg(4, 0), arg(4, 1));
      auto [x3, y3] = map(arg(4, 2), arg(4, 3));
      // The current point is kept in mapped coordinates and must not go through map again, or the
      // matrix would apply twice.
      path.push_back(seg_curve(cx, cy, x2, y2, x3, y3));
      cx = x3, cy = y3;
    } else if (s == "y") {
      auto [x1, y1] = map(arg(4, 0), arg(4, 1));
      auto [x3, y3] = map(arg(4, 2), arg(4, 3));
      path.push_back(seg_curve(x1, y1, x3, y3, x3, y3));
      cx = x3, cy = y3;
    } else if (s == "h") {
      path.push_back(seg_close());
    } else if (s == "re") {
      float x = arg(4, 0), y = arg(4, 1), w = arg(4, 2), h = arg(4, 3);
      // Each corner is mapped on its own, so a rotated or sheared matrix still gives the right
      // four-sided shape.
      auto a = map(x, y), b = map(x + w, y), c = map(x + w, y + h), d = map(x, y + h);
      path.push_back(seg_move(a.first, a.second));
      path.push_back(seg_line(b.first, b.second));
      path.push_back(seg_line(c.first, c.second));
      path.push_back(seg_line(d.first, d.second));
      path.push_back(seg_close());
      cx = a.first, cy = a.second;
    } else if (s == "f" || s == "F" || s == "f*" || s == "b" || s == "B" || s == "b*" || s == "B*") {
      outline.insert(outline.end(), path.begin(), path.end());
      outline.push_back(seg_close());
      path.clear();
    } else if (s == "S" || s == "s" || s == "n") {
      path.clear();
    } else if (s == "cm") {
      if (o.size() >= 6) {
        Matrix6 m;
        for (int i = 0; i < 6; ++i) m[i] = arg(6, size_t(i));
        Matrix6 r;
        // The new matrix applies before the old one: under a scale of 2, a shift of 10 becomes
        // r[4] = 20. A separate r is needed because later entries still read the old ctm.
        r[0] = m[0] * ctm[0] + m[1] * ctm[2];
        r[1] = m[0] * ctm[1] + m[1] * ctm[3];
        r[2] = m[2] * ctm[0] + m[3] * ctm[2];
        r[3] = m[2] * ctm[1] + m[3] * ctm[3];
        r[4] = m[4] * ctm[0] + m[5] * ctm[2] + ctm[4];
        r[5] = m[4] * ctm[1] + m[5] * ctm[3] + ctm[5];
        ctm = r;
      }
    } else if (s == "q") {
      saved.push_back(ctm);
    } else if (s == "Q") {
      // A Q without a matching q leaves the matrix as it is.
      if (!saved.empty()) ctm = saved.back(), saved.pop_back();
    }
  }
  if (outline.empty()) return std::nullopt;
  return outline;
}

}  // namespace score_reader::pdf::fonts
