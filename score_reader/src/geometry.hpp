#pragma once
// An axis-aligned rectangle of a page. Whether the edges are points or fractions of the page is
// decided by the record that holds it; the reader's page coordinates grow downward.
#include "base/src/fields.hpp"

namespace score_reader {

struct Rect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  TESSALINE_RECORD(Rect, left, top, right, bottom)
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace score_reader
