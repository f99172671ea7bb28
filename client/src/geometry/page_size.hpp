#pragma once
#include <cstdint>

#include "base/src/fields.hpp"

namespace client::geometry {

// A page's width and height in PDF points.
struct PageSize {
  float width = 0;
  float height = 0;
  TESSALINE_RECORD(PageSize, width, height)
  friend bool operator==(const PageSize&, const PageSize&) = default;
};

// A box of whole pixels of a page image, the right and bottom edges exclusive.
struct PixelArea {
  uint32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const PixelArea&, const PixelArea&) = default;
};

}  // namespace client::geometry
