#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "shared/src/document_geometry/content_bounds.hpp"

namespace shared::document_geometry {
namespace {

void expect_box(const NormRect& r, float l, float t, float rr, float b, float eps = 1e-5f) {
  EXPECT_NEAR(r.left, l, eps);
  EXPECT_NEAR(r.top, t, eps);
  EXPECT_NEAR(r.right, rr, eps);
  EXPECT_NEAR(r.bottom, b, eps);
}

// ---- content bounds ---------------------------------------------------------------------------

TEST(ContentBounds, RunsShorterThanTheMinimumDoNotCount) {
  const uint32_t w = 400, h = 400;  // minimum run 2
  std::vector<uint8_t> g(w * h, 255);
  EXPECT_FALSE(detect_content_bounds(g, w, h));  // blank page

  g[200 * w + 100] = 0;  // a single speck
  EXPECT_FALSE(detect_content_bounds(g, w, h));

  std::vector<uint8_t> dots(w * h, 255);  // a 1-pixel dot grid
  for (uint32_t y = 0; y < h; y += 2)
    for (uint32_t x = 0; x < w; x += 2) dots[y * w + x] = 0;
  EXPECT_FALSE(detect_content_bounds(dots, w, h));

  g[200 * w + 101] = 0;  // now a 2-pixel dash
  auto b = detect_content_bounds(g, w, h);
  ASSERT_TRUE(b);
  expect_box(*b, 100.f / w, 200.f / h, 102.f / w, 201.f / h, 0);
}

TEST(ContentBounds, InkThresholdColumnsAndScaleOfTheMinimum) {
  const uint32_t w = 50, h = 40;
  std::vector<uint8_t> g(w * h, 240);
  EXPECT_FALSE(detect_content_bounds(g, w, h));          // 240 is paper
  for (uint32_t y = 5; y < 9; ++y) g[y * w + 30] = 239;  // a vertical stroke, grey 239
  auto b = detect_content_bounds(g, w, h);
  ASSERT_TRUE(b);
  expect_box(*b, 30.f / w, 5.f / h, 31.f / w, 9.f / h, 0);
  EXPECT_FALSE(detect_content_bounds(std::span(g).first(w * h - 1), w, h));
  EXPECT_FALSE(detect_content_bounds(g, 0, h));

  // 4096 pixels on the longer side: runs of 10 count, runs of 9 do not.
  const uint32_t W = 4096, H = 16;
  std::vector<uint8_t> big(W * H, 255);
  for (uint32_t x = 100; x < 109; ++x) big[3 * W + x] = 0;
  EXPECT_FALSE(detect_content_bounds(big, W, H));
  big[3 * W + 109] = 0;
  auto bb = detect_content_bounds(big, W, H);
  ASSERT_TRUE(bb);
  EXPECT_FLOAT_EQ(bb->left, 100.f / W);
  EXPECT_FLOAT_EQ(bb->right, 110.f / W);
}

// The RGBA and RGB forms against the grey scan of the same pixels turned grey one at a time here,
// on pages of scattered marks with colours either side of the ink threshold and transparent ones,
// specks a pixel shorter than a run that counts, and sizes wide, tall and small.
TEST(ContentBounds, RgbaAgreesWithGreyOnScatteredMarks) {
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  struct Size {
    uint32_t w, h;
  };
  for (Size size : {Size{67, 41}, Size{130, 257}, Size{301, 23}, Size{5, 900}, Size{64, 64}, Size{1300, 1700}}) {
    for (int page = 0; page < 12; ++page) {
      const uint32_t w = size.w, h = size.h;
      std::vector<uint8_t> px(std::size_t{w} * h * 4, 255);
      const int marks = int(next() % 12);
      for (int k = 0; k < marks; ++k) {
        const uint32_t x0 = next() % w, y0 = next() % h;
        const uint32_t x1 = std::min(w, x0 + 1 + next() % 20), y1 = std::min(h, y0 + 1 + next() % 20);
        // Greys at 238..242 sit on the threshold; others are plainly ink or paper.
        const uint8_t tone = uint8_t(next() % 3 == 0 ? 238 + next() % 5 : next() % 256);
        const uint8_t alpha = uint8_t(next() % 5 == 0 ? 0 : 255);
        const int channel = int(next() % 4);  // 3: all three channels alike
        for (uint32_t y = y0; y < y1; ++y)
          for (uint32_t x = x0; x < x1; ++x) {
            uint8_t* p = &px[(std::size_t{y} * w + x) * 4];
            for (int c = 0; c < 3; ++c) p[c] = (channel == 3 || channel == c) ? tone : uint8_t(255);
            p[3] = alpha;
          }
      }
      // Specks and dashes a pixel shorter than a run that counts, across and down, which the
      // scan must look past wherever they lie, margins included.
      const uint32_t shortest = std::max<uint32_t>(2, std::max(w, h) / 400);
      const int specks = int(next() % 40);
      for (int k = 0; k < specks; ++k) {
        const uint32_t x0 = next() % w, y0 = next() % h;
        const bool down = next() % 2;
        for (uint32_t i = 0; i + 1 < shortest; ++i) {
          const uint32_t x = down ? x0 : x0 + i, y = down ? y0 + i : y0;
          if (x < w && y < h) std::fill_n(&px[(std::size_t{y} * w + x) * 4], 3, uint8_t(0));
        }
      }
      std::vector<uint8_t> grey(std::size_t{w} * h);
      for (std::size_t i = 0; i < grey.size(); ++i) {
        const uint8_t* p = &px[i * 4];
        grey[i] = p[3] == 0 ? 255 : uint8_t((77u * p[0] + 150u * p[1] + 29u * p[2]) >> 8);
      }
      auto a = detect_content_bounds_pixels(px, w, h, 4);
      auto b = detect_content_bounds(grey, w, h);
      ASSERT_EQ(a.has_value(), b.has_value()) << w << "x" << h << " page " << page;
      if (a) {
        SCOPED_TRACE("four channels");
        expect_box(*a, b->left, b->top, b->right, b->bottom, 0);
      }
      auto g = detect_content_bounds_rgba(px, w, h);
      ASSERT_EQ(g.has_value(), b.has_value()) << w << "x" << h << " page " << page;
      if (g) {
        SCOPED_TRACE("rgba");
        expect_box(*g, b->left, b->top, b->right, b->bottom, 0);
      }
      // The same page as opaque RGB (a transparent pixel is paper there): the same box.
      std::vector<uint8_t> rgb(std::size_t{w} * h * 3);
      for (std::size_t i = 0; i < std::size_t{w} * h; ++i)
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = px[i * 4 + 3] == 0 ? uint8_t(255) : px[i * 4 + c];
      auto r = detect_content_bounds_pixels(rgb, w, h, 3);
      ASSERT_EQ(r.has_value(), b.has_value()) << "rgb " << w << "x" << h << " page " << page;
      if (r) {
        SCOPED_TRACE("rgb");
        expect_box(*r, b->left, b->top, b->right, b->bottom, 0);
      }
    }
  }
}

TEST(ContentBounds, RgbaGreyAndTransparency) {
  const uint32_t w = 10, h = 10;
  std::vector<uint8_t> px(w * h * 4, 255);
  EXPECT_FALSE(detect_content_bounds_rgba(px, w, h));
  auto set = [&](uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = &px[(y * w + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
  };
  // Transparent black is paper.
  set(1, 1, 0, 0, 0, 0);
  set(2, 1, 0, 0, 0, 0);
  EXPECT_FALSE(detect_content_bounds_rgba(px, w, h));
  // Pure red is grey 76: ink.
  set(4, 6, 255, 0, 0, 255);
  set(5, 6, 255, 0, 0, 255);
  auto b = detect_content_bounds_rgba(px, w, h);
  ASSERT_TRUE(b);
  expect_box(*b, 0.4f, 0.6f, 0.6f, 0.7f, 0);
  EXPECT_FALSE(detect_content_bounds_rgba(std::span(px).first(px.size() - 1), w, h));
}

// A pixel's grey is (77 R + 150 G + 29 B) >> 8, 255 when it is transparent; below 240 is ink.
// Each case is a two-pixel dash of one colour on white, read as RGBA through its grey copy and in
// place: it counts exactly when its grey is ink, and then the box is the dash.
TEST(ContentBounds, RgbaPixelsTurnGreyByTheirWeights) {
  struct Case {
    uint8_t r, g, b, a;
    bool ink;
  };
  const Case cases[] = {
      {255, 0, 0, 255, true},       // grey 76
      {240, 240, 240, 255, false},  // 61440 >> 8 = 240: paper (one less of any weight: ink)
      {240, 240, 239, 255, true},   // 61411 >> 8 = 239 (one more of any weight: paper)
      {255, 240, 230, 255, false},  // 243 (the red and blue weights swapped: 238)
      {225, 255, 255, 255, false},  // 245 (the red and green weights swapped: 237)
      {0, 0, 0, 0, false},          // transparent black is paper
      {0, 0, 0, 1, true},           // any alpha above 0 is seen
      {239, 239, 239, 0, false},    // transparent ink is paper
  };
  const uint32_t w = 10, h = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a));
    std::vector<uint8_t> px(w * h * 4, 255);
    for (uint32_t x : {3u, 4u}) {
      uint8_t* p = &px[(7 * w + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
    for (const auto& got : {detect_content_bounds_rgba(px, w, h), detect_content_bounds_pixels(px, w, h, 4)}) {
      ASSERT_EQ(got.has_value(), c.ink);
      if (got) expect_box(*got, 0.3f, 0.7f, 0.5f, 0.8f, 0);
    }
  }
}

TEST(AutoCrop, UnionWithMarginsOfTheFirstThirtyPages) {
  std::vector<std::optional<NormRect>> none(30);
  EXPECT_EQ(auto_crop_rect(none, {}), NormRect::full());

  std::vector<std::optional<NormRect>> one{NormRect{0.1f, 0.1f, 0.9f, 0.9f}};
  std::vector<PageSize> letter{{612, 792}};
  expect_box(auto_crop_rect(one, letter), 0.1f - 10.f / 612, 0.1f - 10.f / 792, 0.9f + 10.f / 612, 0.9f + 10.f / 792);
  expect_box(auto_crop_rect(one, letter), 0.0837f, 0.0874f, 0.9163f, 0.9126f, 1e-4f);
  // A missing size counts as letter.
  expect_box(auto_crop_rect(one, {}), 0.0837f, 0.0874f, 0.9163f, 0.9126f, 1e-4f);

  std::vector<std::optional<NormRect>> edge{NormRect{0, 0.2f, 1, 1}};
  expect_box(auto_crop_rect(edge, letter), 0, 0.2f - 10.f / 792, 1, 1);

  std::vector<std::optional<NormRect>> two{NormRect{0.1f, 0.2f, 0.5f, 0.6f}, NormRect{0.4f, 0.1f, 0.8f, 0.5f}};
  std::vector<PageSize> huge{{1e6f, 1e6f}, {1e6f, 1e6f}};
  expect_box(auto_crop_rect(two, huge), 0.1f, 0.1f, 0.8f, 0.6f, 1e-4f);

  // Page 31 and later are not looked at, even when the first thirty have nothing.
  std::vector<std::optional<NormRect>> late(31);
  late[30] = NormRect{0.3f, 0.3f, 0.6f, 0.6f};
  EXPECT_EQ(auto_crop_rect(late, {}), NormRect::full());

  // The union is made legal: a tiny box grows to the smallest crop.
  std::vector<std::optional<NormRect>> tiny{NormRect{0.5f, 0.5f, 0.51f, 0.51f}};
  NormRect t = auto_crop_rect(tiny, huge);
  EXPECT_GE(t.right - t.left, 0.2f - 1e-6f);
  EXPECT_GE(t.bottom - t.top, 0.2f - 1e-6f);
}

}  // namespace
}  // namespace shared::document_geometry
