/*
 * Finds the ink on a page bitmap as a box in fractions of its sides, then joins such boxes into
 * one crop. Colour pixels are first flattened to grey. A row pass and a column pass over the grey
 * bytes widen one shared pixel box, which is divided by the image size at the end. The crop step
 * adds a margin to each page's box and unites them.
 */
#include "shared/src/document_geometry/content_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace shared::document_geometry {

namespace {

// The shortest run that counts, in pixels.
uint32_t shortest_run(uint32_t width, uint32_t height) {
  // Dividing by 16 and then by 25 floors to the same value as dividing by 400: 2200 gives 137,
  // then 5.
  return std::max<uint32_t>(2, std::max(width, height) / 16 / 25);
}

// A box in pixels, the far edges exclusive.
struct PixelBox {
  // The inverted start values let the first widen() set each edge through min and max, so norm()
  // must test found before using them.
  uint32_t min_x = UINT32_MAX, min_y = UINT32_MAX, max_x = 0, max_y = 0;
  bool found = false;
  void widen(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
    found = true;
    min_x = std::min(min_x, x0);
    max_x = std::max(max_x, x1);
    min_y = std::min(min_y, y0);
    max_y = std::max(max_y, y1);
  }
  std::optional<NormRect> norm(uint32_t width, uint32_t height) const {
    if (!found) return std::nullopt;
    return NormRect{
        static_cast<float>(min_x) / static_cast<float>(width), static_cast<float>(min_y) / static_cast<float>(height),
        static_cast<float>(max_x) / static_cast<float>(width), static_cast<float>(max_y) / static_cast<float>(height)};
  }
};

// One grey byte a pixel of 4 (RGBA) or 3 (opaque RGB) channels: a transparent pixel is paper,
// any other (77 R + 150 G + 29 B) >> 8 (the weights sum to 256).
std::vector<uint8_t> grey_of(const uint8_t* p, std::size_t n, std::size_t channels) {
  // The caller must have checked that n * channels bytes are readable. Partial alpha is ignored,
  // so a nearly clear black pixel still turns to 0 and counts as ink.
  std::vector<uint8_t> grey(n);
  for (std::size_t i = 0; i < n; ++i, p += channels)
    grey[i] = channels == 4 && p[3] == 0 ? uint8_t{255}
                                         : static_cast<uint8_t>((77u * p[0] + 150u * p[1] + 29u * p[2]) >> 8);
  return grey;
}

}  // namespace

std::optional<NormRect> detect_content_bounds(std::span<const uint8_t> grey, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || grey.size() < std::size_t{width} * height) return std::nullopt;
  const uint32_t m = shortest_run(width, height);
  const uint8_t* g = grey.data();
  PixelBox box;
  // Across: each run of at least m ink pixels of a row widens the box by its columns and the row.
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = g + std::size_t{y} * width;
    uint32_t run = 0;
    for (uint32_t x = 0; x < width; ++x) {
      if (row[x] < kInkBelow) {
        ++run;
        continue;
      }
      // x is one past the run: ink in columns 3..7 closes at x = 8 with run 5, giving the span
      // 3..8.
      if (run >= m) box.widen(x - run, x, y, y + 1);
      run = 0;
    }
    // A run that reaches the right edge meets no paper pixel to close it, so it is settled here.
    if (run >= m) box.widen(width - run, width, y, y + 1);
  }
  // Down: the same for each column, from the left.
  for (uint32_t x = 0; x < width; ++x) {
    uint32_t run = 0;
    for (uint32_t y = 0; y < height; ++y) {
      if (g[std::size_t{y} * width + x] < kInkBelow) {
        ++run;
        continue;
      }
      if (run >= m) box.widen(x, x + 1, y - run, y);
      run = 0;
    }
    if (run >= m) box.widen(x, x + 1, height - run, height);
  }
  return box.norm(width, height);
}

std::optional<NormRect> detect_content_bounds_rgba(std::span<const uint8_t> rgba, uint32_t width, uint32_t height) {
  return detect_content_bounds_pixels(rgba, width, height, 4);
}

std::optional<NormRect> detect_content_bounds_pixels(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                                     uint8_t channels) {
  if (channels != 3 && channels != 4) return std::nullopt;
  const std::size_t n = std::size_t{width} * height;
  if (pixels.size() < n * channels) return std::nullopt;
  return detect_content_bounds(grey_of(pixels.data(), n, channels), width, height);
}

NormRect auto_crop_rect(std::span<const std::optional<NormRect>> bounds, std::span<const PageSize> page_sizes) {
  constexpr std::size_t kPagesLooked = 30;
  constexpr float kMargin = 10;
  std::optional<NormRect> u;
  // The limit counts page positions, so blank pages among the first 30 use up places too.
  for (std::size_t i = 0; i < bounds.size() && i < kPagesLooked; ++i) {
    if (!bounds[i]) continue;
    PageSize size = i < page_sizes.size() ? page_sizes[i] : PageSize{612, 792};
    // The margin is 10 points as a fraction of the page: 10 / 612 is about 0.016. A side that is
    // not positive gets none.
    float mx = size.width > 0 ? kMargin / size.width : 0;
    float my = size.height > 0 ? kMargin / size.height : 0;
    const NormRect& b = *bounds[i];
    NormRect g{std::max(b.left - mx, 0.f), std::max(b.top - my, 0.f), std::min(b.right + mx, 1.f),
               std::min(b.bottom + my, 1.f)};
    if (!u) {
      u = g;
    } else {
      u->left = std::min(u->left, g.left);
      u->top = std::min(u->top, g.top);
      u->right = std::max(u->right, g.right);
      u->bottom = std::max(u->bottom, g.bottom);
    }
  }
  if (!u) return NormRect::full();
  // A union narrower than 0.2 of the page is widened here to the smallest legal crop.
  return u->clamped();
}

}  // namespace shared::document_geometry
