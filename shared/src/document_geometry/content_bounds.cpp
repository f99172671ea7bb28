#include "shared/src/document_geometry/content_bounds.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace shared::document_geometry {

namespace {

// The shortest run that counts, in pixels.
uint32_t shortest_run(uint32_t width, uint32_t height) {
  return std::max<uint32_t>(2, std::max(width, height) / 16 / 25);
}

// A box in pixels, the far edges exclusive.
struct PixelBox {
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

// Whether n RGBA pixels are all paper for certain: every colour byte at least 240 gives a grey of
// at least 240 whatever the alpha, so only the top four bits of R, G and B are looked at. Written
// as one long AND so that the compiler turns it into wide vector operations.
bool paper_pixels(const uint8_t* p, uint32_t n) {
  const std::size_t pairs = std::size_t{n} / 2;
  uint64_t all = ~uint64_t{0};
  for (std::size_t i = 0; i < pairs; ++i) {
    uint64_t v;
    std::memcpy(&v, p + 8 * i, 8);
    all &= v;
  }
  if (n % 2) {
    uint32_t v;
    std::memcpy(&v, p + 8 * pairs, 4);
    all &= 0xFFFFFFFF00000000ull | v;
  }
  constexpr uint64_t kHigh = 0x00F0F0F000F0F0F0ull;  // R, G, B of two little-endian pixels
  return (all & kHigh) == kHigh;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TESSALINE_INK_BITS_WIDE 1
// The same ink bits as below, eight pixels at a time, on processors with 256-bit integer vectors
// (the same arithmetic, lane for lane).
__attribute__((target("avx2"))) uint64_t ink_bits_wide(const uint8_t* p, uint32_t n) {
  constexpr uint32_t kDarkBelow = 256u * kInkBelow;
  const __m256i low = _mm256_set1_epi16(0x00FF);
  const __m256i rb_weights = _mm256_set1_epi32((29 << 16) | 77);
  const __m256i ga_weights = _mm256_set1_epi32(150);
  const __m256i dark_below = _mm256_set1_epi32(static_cast<int>(kDarkBelow));
  const __m256i zero = _mm256_setzero_si256();
  uint64_t v = 0;
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + std::size_t{i} * 4));
    const __m256i rb = _mm256_and_si256(px, low);
    const __m256i ga = _mm256_srli_epi16(px, 8);
    const __m256i grey = _mm256_add_epi32(_mm256_madd_epi16(rb, rb_weights), _mm256_madd_epi16(ga, ga_weights));
    const __m256i dark = _mm256_cmpgt_epi32(dark_below, grey);
    const __m256i seen = _mm256_cmpgt_epi32(_mm256_srli_epi32(px, 24), zero);
    const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(dark, seen)));
    v |= uint64_t(static_cast<unsigned>(mask)) << i;
  }
  for (; i < n; ++i) {
    const uint8_t* q = p + std::size_t{i} * 4;
    const uint32_t grey = 77u * q[0] + 150u * q[1] + 29u * q[2];
    v |= uint64_t{q[3] != 0 && grey < kDarkBelow} << i;
  }
  return v;
}
#endif

// The ink bits of n ≤ 64 RGBA pixels, bit i for pixel i: a pixel is ink when it is not
// transparent and its grey (77 R + 150 G + 29 B) >> 8 is below kInkBelow, that is when
// 77 R + 150 G + 29 B < 256 × kInkBelow.
uint64_t ink_bits(const uint8_t* p, uint32_t n) {
  constexpr uint32_t kDarkBelow = 256u * kInkBelow;
  uint64_t v = 0;
  uint32_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time. As 16-bit lanes a pixel is (G << 8 | R, A << 8 | B): the low bytes give
  // R and B, the high bytes G and A, and one multiply-add per pair of lanes gives 77 R + 29 B and
  // 150 G + 0 A in 32 bits each.
  const __m128i low = _mm_set1_epi16(0x00FF);
  const __m128i rb_weights = _mm_set1_epi32((29 << 16) | 77);
  const __m128i ga_weights = _mm_set1_epi32(150);
  const __m128i dark_below = _mm_set1_epi32(static_cast<int>(kDarkBelow));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + std::size_t{i} * 4));
    const __m128i rb = _mm_and_si128(px, low);
    const __m128i ga = _mm_srli_epi16(px, 8);
    const __m128i grey = _mm_add_epi32(_mm_madd_epi16(rb, rb_weights), _mm_madd_epi16(ga, ga_weights));
    const __m128i dark = _mm_cmplt_epi32(grey, dark_below);
    const __m128i seen = _mm_cmpgt_epi32(_mm_srli_epi32(px, 24), zero);
    const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(dark, seen)));
    v |= uint64_t(static_cast<unsigned>(mask)) << i;
  }
#endif
  for (; i < n; ++i) {
    const uint8_t* q = p + std::size_t{i} * 4;
    const uint32_t grey = 77u * q[0] + 150u * q[1] + 29u * q[2];
    v |= uint64_t{q[3] != 0 && grey < kDarkBelow} << i;
  }
  return v;
}

// The same two for opaque RGB pixels: paper when every byte is at least 240 (its top four bits
// set), read eight bytes at a time; ink by the same grey.
bool paper_pixels_rgb(const uint8_t* p, uint32_t n) {
  const std::size_t bytes = std::size_t{n} * 3;
  uint64_t all = ~uint64_t{0};
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen pixels (48 bytes) a step, up to the first that is not paper: this runs over whole
  // rows of paper, and stops soon in a row of colour.
  const __m128i high = _mm_set1_epi8(static_cast<char>(0xF0));
  for (; i + 48 <= bytes; i += 48) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 32));
    const __m128i all3 = _mm_and_si128(_mm_and_si128(a, _mm_and_si128(b, c)), high);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(all3, high)) != 0xFFFF) return false;
  }
#endif
  for (; i + 8 <= bytes; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    all &= v;
  }
  uint8_t tail = 0xFF;
  for (; i < bytes; ++i) tail &= p[i];
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
  return (all & kHigh) == kHigh && (tail & 0xF0) == 0xF0;
}

uint64_t ink_bits_rgb(const uint8_t* p, uint32_t n) {
  constexpr uint32_t kDarkBelow = 256u * kInkBelow;
  uint64_t v = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* q = p + std::size_t{i} * 3;
    v |= uint64_t{77u * q[0] + 150u * q[1] + 29u * q[2] < kDarkBelow} << i;
  }
  return v;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TESSALINE_INK_BITS_RGB_WIDE 1
// The same, sixteen pixels (48 bytes) at a time on processors with byte shuffles: the bytes are
// sorted into R, G and B, widened to 16 bits, and 77 R + 150 G + 29 B (at most 65280) is compared
// unsigned, as signed after flipping the top bit.
__attribute__((target("ssse3"))) uint64_t ink_bits_rgb_wide(const uint8_t* p, uint32_t n) {
  const __m128i ra = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i rb = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
  const __m128i rc = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
  const __m128i ga = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i gb = _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
  const __m128i gc = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
  const __m128i ba = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i bb = _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1);
  const __m128i bc = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15);
  const __m128i zero = _mm_setzero_si128();
  const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i below = _mm_set1_epi16(static_cast<short>((256u * kInkBelow) ^ 0x8000u));
  const __m128i wr = _mm_set1_epi16(77), wg = _mm_set1_epi16(150), wb = _mm_set1_epi16(29);
  auto grey_ink = [&](__m128i r, __m128i g, __m128i b) {
    const __m128i sum =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(r, wr), _mm_mullo_epi16(g, wg)), _mm_mullo_epi16(b, wb));
    return _mm_cmplt_epi16(_mm_xor_si128(sum, flip), below);
  };
  uint64_t v = 0;
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const uint8_t* q = p + std::size_t{i} * 3;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 32));
    const __m128i r =
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, ra), _mm_shuffle_epi8(b, rb)), _mm_shuffle_epi8(c, rc));
    const __m128i g =
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, ga), _mm_shuffle_epi8(b, gb)), _mm_shuffle_epi8(c, gc));
    const __m128i bl =
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, ba), _mm_shuffle_epi8(b, bb)), _mm_shuffle_epi8(c, bc));
    const __m128i lo = grey_ink(_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(bl, zero));
    const __m128i hi = grey_ink(_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(bl, zero));
    const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)));
    v |= uint64_t{mask} << i;
  }
  if (i < n) v |= ink_bits_rgb(p + std::size_t{i} * 3, n - i) << i;
  return v;
}
#endif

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
      if (run >= m) box.widen(x - run, x, y, y + 1);
      run = 0;
    }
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
  const std::size_t n = std::size_t{width} * height;
  if (rgba.size() < n * 4) return std::nullopt;
  // One grey byte a pixel: a transparent pixel is paper, any other (77 R + 150 G + 29 B) / 256.
  std::vector<uint8_t> grey(n);
  const uint8_t* p = rgba.data();
  for (std::size_t i = 0; i < n; ++i, p += 4)
    grey[i] = p[3] == 0 ? uint8_t{255} : static_cast<uint8_t>((77u * p[0] + 150u * p[1] + 29u * p[2]) >> 8);
  return detect_content_bounds(grey, width, height);
}

std::optional<NormRect> detect_content_bounds_pixels(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                                     uint8_t channels, std::optional<PixelArea> painted) {
  if (channels != 3 && channels != 4) return std::nullopt;
  const std::size_t c = channels;  // bytes a pixel
  if (pixels.size() < std::size_t{width} * height * c) return std::nullopt;
  if (width == 0 || height == 0) return std::nullopt;
  const PixelArea area = painted ? PixelArea{std::min(painted->left, width), std::min(painted->top, height),
                                             std::min(painted->right, width), std::min(painted->bottom, height)}
                                 : PixelArea{0, 0, width, height};
  if (area.left >= area.right || area.top >= area.bottom) return std::nullopt;
  uint64_t (*bits_of)(const uint8_t*, uint32_t) = c == 3 ? ink_bits_rgb : ink_bits;
#if defined(TESSALINE_INK_BITS_WIDE)
  if (c == 4 && __builtin_cpu_supports("avx2")) bits_of = ink_bits_wide;
#endif
#if defined(TESSALINE_INK_BITS_RGB_WIDE)
  if (c == 3 && __builtin_cpu_supports("ssse3")) bits_of = ink_bits_rgb_wide;
#endif
  bool (*paper)(const uint8_t*, uint32_t) = c == 3 ? paper_pixels_rgb : paper_pixels;
  // The box is that of every pixel of a long enough run, so it is found from its four sides
  // inwards: the first rows from the top and from the bottom holding such a pixel, then in each
  // row between them the pixels left of the leftmost found so far and right of the rightmost.
  // A printed page is read in its margins only, where the one-pass scan reads the whole image.
  const uint32_t m = shortest_run(width, height);
  const uint8_t* px = pixels.data();
  auto ink = [&](uint32_t x, uint32_t y) {
    const uint8_t* q = px + (std::size_t{y} * width + x) * c;
    return (c == 3 || q[3] != 0) && 77u * q[0] + 150u * q[1] + 29u * q[2] < 256u * kInkBelow;
  };
  // Whether the ink pixel (x, y) lies in a run of at least m pixels, across or down.
  auto counts = [&](uint32_t x, uint32_t y) {
    uint32_t run = 1;
    for (uint32_t i = x; i > 0 && run < m && ink(i - 1, y); --i) ++run;
    for (uint32_t i = x + 1; i < width && run < m && ink(i, y); ++i) ++run;
    if (run >= m) return true;
    run = 1;
    for (uint32_t j = y; j > 0 && run < m && ink(x, j - 1); --j) ++run;
    for (uint32_t j = y + 1; j < height && run < m && ink(x, j); ++j) ++run;
    return run >= m;
  };
  // The first (or, from the right, the last) pixel of [x0, x1) in row y that counts.
  auto first_counted = [&](uint32_t y, uint32_t x0, uint32_t x1, bool from_right) -> std::optional<uint32_t> {
    const uint8_t* row = px + std::size_t{y} * width * c;
    if (x0 >= x1) return std::nullopt;
    // A span of paper alone (most rows of a margin, every row of a page without dark ink) is
    // read in one pass, not chunk by chunk.
    if (paper(row + std::size_t{x0} * c, x1 - x0)) return std::nullopt;
    const uint32_t chunks = (x1 - x0 + 63) / 64;
    for (uint32_t k = 0; k < chunks; ++k) {
      const uint32_t chunk = from_right ? chunks - 1 - k : k;
      const uint32_t at = x0 + chunk * 64;
      const uint32_t n = std::min<uint32_t>(64, x1 - at);
      const uint8_t* p = row + std::size_t{at} * c;
      uint64_t v = paper(p, n) ? 0 : bits_of(p, n);
      while (v != 0) {
        const uint32_t i =
            from_right ? 63 - static_cast<uint32_t>(std::countl_zero(v)) : static_cast<uint32_t>(std::countr_zero(v));
        if (counts(at + i, y)) return at + i;
        v &= ~(uint64_t{1} << i);
      }
    }
    return std::nullopt;
  };
  // Outside `area` every pixel is paper, so the runs that count lie inside it (reading a run may
  // step out of it, where the run stops).
  uint32_t top = area.top;
  std::optional<uint32_t> left;
  for (; top < area.bottom && !(left = first_counted(top, area.left, area.right, false)); ++top) {}
  if (top == area.bottom) return std::nullopt;
  uint32_t bottom = area.bottom - 1;
  std::optional<uint32_t> right;
  for (; !(right = first_counted(bottom, area.left, area.right, true)); --bottom) {}
  uint32_t min_x = std::min(*left, *right), max_x = std::max(*left, *right) + 1;
  if (auto r = first_counted(top, max_x, area.right, true)) max_x = *r + 1;
  if (auto l = first_counted(bottom, area.left, min_x, false)) min_x = *l;
  for (uint32_t y = top + 1; y < bottom; ++y) {
    if (auto l = first_counted(y, area.left, min_x, false)) min_x = *l;
    if (auto r = first_counted(y, max_x, area.right, true)) max_x = *r + 1;
  }
  PixelBox box;
  box.widen(min_x, max_x, top, bottom + 1);
  return box.norm(width, height);
}

NormRect auto_crop_rect(std::span<const std::optional<NormRect>> bounds, std::span<const PageSize> page_sizes) {
  constexpr std::size_t kPagesLooked = 30;
  constexpr float kMargin = 10;
  std::optional<NormRect> u;
  for (std::size_t i = 0; i < bounds.size() && i < kPagesLooked; ++i) {
    if (!bounds[i]) continue;
    PageSize size = i < page_sizes.size() ? page_sizes[i] : PageSize{612, 792};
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
  return u->clamped();
}

}  // namespace shared::document_geometry
