#pragma once
#include "base/src/fields.hpp"

namespace client::canvas {

// A page's width and height in PDF points.
struct PageSize {
  float width = 0;
  float height = 0;
  TESSALINE_RECORD(PageSize, width, height)
};

}  // namespace client::canvas
