#pragma once
// The box of printed content on a rendered page, and the crop proposed for a whole document from
// the boxes of its first pages. Pure functions over pixels and page sizes.
#include <cstdint>
#include <optional>
#include <span>

#include "base/src/fields.hpp"
#include "shared/src/document_geometry/geometry.hpp"

namespace shared::document_geometry {

// A page's width and height in PDF points.
struct PageSize {
  float width = 0;
  float height = 0;
  TESSALINE_RECORD(PageSize, width, height)
  friend bool operator==(const PageSize&, const PageSize&) = default;
};

// Grey value below which a pixel is ink.
inline constexpr uint8_t kInkBelow = 240;

// The box of inked content of a grey image (one byte a pixel, rows top first): ink runs shorter
// than max(2, ⌊max(w, h) / 400⌋) in both directions do not count. Nothing when no run counts or
// the buffer is short. One pass along every row and one down every column.
std::optional<NormRect> detect_content_bounds(std::span<const uint8_t> grey, uint32_t width, uint32_t height);
// The same for RGBA pixels, turned grey first (transparent pixels are paper).
std::optional<NormRect> detect_content_bounds_rgba(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);
// The same for pixels of 4 (RGBA) or 3 (opaque RGB) channels, turned grey the same way.
std::optional<NormRect> detect_content_bounds_pixels(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                                     uint8_t channels);
// The suggested crop of a document from the content bounds of its first pages.
NormRect auto_crop_rect(std::span<const std::optional<NormRect>> bounds, std::span<const PageSize> page_sizes);

}  // namespace shared::document_geometry
