#pragma once
// Matrices of the PDF convention and the shown page.
#include <compare>
#include <cstdint>

namespace score_reader::pdf {

// (a, b, c, d, e, f): (x, y) maps to (a x + c y + e, b x + d y + f).
struct Matrix {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// The product applying `m` first, then `n`.
Matrix mul(const Matrix& m, const Matrix& n);

struct ObjRef {
  uint32_t num = 0;
  uint16_t gen = 0;
  friend auto operator<=>(const ObjRef&, const ObjRef&) = default;
};

// The shown box of a page: origin at its lower-left corner, y up, rotation applied.
struct ShownPage {
  Matrix to_shown;
  Matrix from_shown;
  float width = 612;
  float height = 792;
};

// The shown page of a media box (x0, y0, x1, y1) under a quarter-turn count 0..3.
ShownPage shown_of_box(float x0, float y0, float x1, float y1, int quarter_turns);

}  // namespace score_reader::pdf
