/*
 * Checks the page geometry of the canvas: quarter turns of points and records, normalised
 * rectangles and crops, the search for a page's inked area, and the stored forms of a crop.
 * Coordinates are fractions of the page from 0 to 1, with y growing downwards. The small helpers
 * build stored bytes by hand and compare rectangles side by side, so that most expectations do not
 * lean on the code under test. The scans for ink are checked first on small hand-made pages and
 * then against each other on pseudo-random ones, and their boxes are the kind of input that the
 * automatic crop joins.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"
#include "client/src/geometry/geometry.hpp"

using namespace client::geometry;

namespace {

// NaN compares unequal even to itself, so the tests pass it in and compare the result with the
// finite rectangle that must come back.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds a crop's stored bytes without calling encode: left, top, right and bottom as 32-bit
// floats, then the rotation as 16 bits, each with its lowest byte first. It does no checking, so
// the tests can also make records with values that are out of range.
std::vector<uint8_t> stored(float l, float t, float r, float b, uint16_t rot) {
  std::vector<uint8_t> out;
  for (float f : {l, t, r, b}) {
    uint32_t u = std::bit_cast<uint32_t>(f);
    // Shifting the bits out gives the same byte order on any host, which copying the float's
    // memory would not.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  out.push_back(static_cast<uint8_t>(rot));
  out.push_back(static_cast<uint8_t>(rot >> 8));
  return out;
}

// With eps 0 the sides must match exactly, which the scan tests ask for. A NaN side fails at any
// tolerance.
void expect_rect(const client::geometry::NormRect& r, float l, float t, float rr, float b, float eps = 1e-5f) {
  EXPECT_NEAR(r.left, l, eps);
  EXPECT_NEAR(r.top, t, eps);
  EXPECT_NEAR(r.right, rr, eps);
  EXPECT_NEAR(r.bottom, b, eps);
}

// A record with two anchor points and a length that must not move.
struct TwoPointRecord {
  client::geometry::NormPoint start{0.1f, 0.2f};
  client::geometry::NormPoint end{0.7f, 0.4f};
  float aperture = 0.05f;
  // Replaces the anchors in place, start before end, and does not hand the aperture to the
  // function, so a turn cannot change it.
  template <class F>
  void map_points(F&& f) {
    start = f(start.x, start.y);
    end = f(end.x, end.y);
  }
};
// Stops the build if the record no longer meets the MapPoints concept that the geometry code
// offers for such types.
static_assert(client::geometry::MapPoints<TwoPointRecord>);

}  // namespace

TEST(CanvasRotation, DegreesAndPointFunctions) {
  EXPECT_EQ(client::geometry::Rotation::from_degrees(90).quarter_turns, 1);
  EXPECT_EQ(client::geometry::Rotation::from_degrees(180).quarter_turns, 2);
  EXPECT_EQ(client::geometry::Rotation::from_degrees(270).quarter_turns, 3);
  // Degrees are matched exactly and not wrapped: 450 is not read as 90, nor -90 as 270. Such
  // values count as no turn.
  for (int d : {0, 45, 360, -90, 450}) EXPECT_EQ(client::geometry::Rotation::from_degrees(d).quarter_turns, 0) << d;

  struct Case {
    uint8_t q;
    client::geometry::NormPoint view;
  };
  // Canonical (0.2, 0.3) seen under each turn.
  for (auto c : {Case{0, {0.2f, 0.3f}}, Case{1, {0.7f, 0.2f}}, Case{2, {0.8f, 0.7f}}, Case{3, {0.3f, 0.8f}}}) {
    // One turn takes (x, y) to (1 - y, x), so (0.2, 0.3) becomes (0.7, 0.2). Two turns give (1 -
    // x, 1 - y), and three give (y, 1 - x).
    client::geometry::Rotation q{c.q};
    client::geometry::NormPoint v = q.to_view_point(0.2f, 0.3f);
    EXPECT_NEAR(v.x, c.view.x, 1e-6) << int(c.q);
    EXPECT_NEAR(v.y, c.view.y, 1e-6) << int(c.q);
    client::geometry::NormPoint back = q.to_canonical_point(v.x, v.y);
    EXPECT_NEAR(back.x, 0.2f, 1e-6);
    EXPECT_NEAR(back.y, 0.3f, 1e-6);
    // The inverse turn's view function is this turn's canonical function.
    client::geometry::NormPoint inv = q.inverse().to_view_point(v.x, v.y);
    // For one turn the inverse is three turns, which takes (0.7, 0.2) to (0.2, 1 - 0.7), the
    // starting point.
    EXPECT_NEAR(inv.x, 0.2f, 1e-6);
    EXPECT_NEAR(inv.y, 0.3f, 1e-6);
  }
}

TEST(CanvasMapPoints, TurnsAnchorsBothWaysAndLeavesSizes) {
  for (uint8_t q = 0; q < 4; ++q) {
    TwoPointRecord r;
    client::geometry::to_view(r, client::geometry::Rotation{q});
    // One turn is checked by value as well, since a pair of functions that both did nothing would
    // pass the round trip below.
    if (q == 1) {
      EXPECT_NEAR(r.start.x, 0.8f, 1e-6);
      EXPECT_NEAR(r.start.y, 0.1f, 1e-6);
    }
    client::geometry::to_canonical(r, client::geometry::Rotation{q});
    EXPECT_NEAR(r.start.x, 0.1f, 1e-6);
    EXPECT_NEAR(r.start.y, 0.2f, 1e-6);
    EXPECT_NEAR(r.end.x, 0.7f, 1e-6);
    EXPECT_NEAR(r.end.y, 0.4f, 1e-6);
    EXPECT_EQ(r.aperture, 0.05f);
  }
  // A stateful point function sees every anchor once, in order.
  TwoPointRecord r;
  int calls = 0;
  r.map_points([&](float x, float y) {
    // The count rises before it is used, so the first anchor moves by 0.1 and the second by 0.2:
    // 0.1 becomes 0.2 and 0.7 becomes 0.9. Swapped or repeated calls would give other numbers.
    ++calls;
    return client::geometry::NormPoint{x + 0.1f * calls, y};
  });
  EXPECT_EQ(calls, 2);
  EXPECT_NEAR(r.start.x, 0.2f, 1e-6);
  EXPECT_NEAR(r.end.x, 0.9f, 1e-6);
}

// The smallest side is 0.2. clamped() brings a whole rectangle into the page and up to that size,
// while with_edge() moves one side and stops it 0.2 short of the opposite one.
TEST(CanvasNormRect, ClampedAndWithEdge) {
  // Growing from 0.9 by 0.2 would pass the page's edge, so the box is moved back to start at 0.8.
  expect_rect(client::geometry::NormRect{0.9f, 0.9f, 0.95f, 0.95f}.clamped(), 0.8f, 0.8f, 1.0f, 1.0f);
  // The sides are first cut to the page. The height of 0.1 then grows downwards, taking the bottom
  // from 0.6 to 0.7.
  expect_rect(client::geometry::NormRect{-1, 0.5f, 2, 0.6f}.clamped(), 0, 0.5f, 1, 0.7f);
  expect_rect(client::geometry::NormRect{0.5f, 0.1f, 0.2f, 0.9f}.clamped(), 0.5f, 0.1f, 0.7f, 0.9f);  // inverted
  // A single side that is not finite discards the whole rectangle, whereas with_edge() below
  // ignores a NaN and keeps the rectangle it had.
  EXPECT_EQ((client::geometry::NormRect{kNaN, 0, 1, 1}.clamped()), client::geometry::NormRect::full());
  EXPECT_EQ((client::geometry::NormRect{0, 0, std::numeric_limits<float>::infinity(), 1}.clamped()), client::geometry::NormRect::full());

  const client::geometry::NormRect r{0.3f, 0, 1, 1};
  // The left side is at 0.3, so the right one stops at 0.5 although 0.1 was asked for.
  EXPECT_NEAR(r.with_edge(client::geometry::Edge::Right, 0.1f).right, 0.5f, 1e-6);
  EXPECT_EQ(r.with_edge(client::geometry::Edge::Left, -3).left, 0);
  EXPECT_NEAR(r.with_edge(client::geometry::Edge::Left, 0.95f).left, 0.8f, 1e-6);
  EXPECT_EQ(r.with_edge(client::geometry::Edge::Top, kNaN), r);
  EXPECT_NEAR(r.with_edge(client::geometry::Edge::Bottom, 0.05f).bottom, 0.2f, 1e-6);
  EXPECT_EQ(r.with_edge(client::geometry::Edge::Top, 0.5f), (client::geometry::NormRect{0.3f, 0.5f, 1, 1}));
}

// Four floats of four bytes and a rotation of two make the 18. The layout is stored data, so a
// change to it would make existing crops unreadable.
TEST(CanvasDocumentCrop, StoredFormIsEighteenBytes) {
  const client::geometry::DocumentCrop c{0.1f, 0.2f, 0.6f, 0.9f, 270};
  auto bytes = c.encode();
  ASSERT_EQ(bytes.size(), 18u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), stored(0.1f, 0.2f, 0.6f, 0.9f, 270));
  EXPECT_EQ(bytes[16], 0x0E);  // 270 little-endian
  EXPECT_EQ(bytes[17], 0x01);
  EXPECT_EQ(client::geometry::DocumentCrop::decode(bytes), c);
}

// Decoding gives back a usable crop whatever the bytes are: too few give the full page unturned,
// extra ones at the end are ignored, and bad values are corrected.
TEST(CanvasDocumentCrop, DecodeIsLenient) {
  auto full = client::geometry::DocumentCrop{};
  auto s17 = stored(0.1f, 0.1f, 0.9f, 0.9f, 90);
  s17.pop_back();
  EXPECT_EQ(client::geometry::DocumentCrop::decode(s17), full);
  EXPECT_EQ(client::geometry::DocumentCrop::decode({}), full);

  auto s20 = stored(0.1f, 0.1f, 0.9f, 0.9f, 90);
  s20.push_back(0xAA);
  s20.push_back(0xBB);
  EXPECT_EQ(client::geometry::DocumentCrop::decode(s20), (client::geometry::DocumentCrop{0.1f, 0.1f, 0.9f, 0.9f, 90}));

  client::geometry::DocumentCrop odd = client::geometry::DocumentCrop::decode(stored(-0.5f, 0.1f, 1.7f, 0.15f, 45));
  // Left and right are cut to 0 and 1, and the bottom moves from 0.15 to 0.3 to give the smallest
  // height. The 45 degrees are no quarter turn and become 0.
  expect_rect(odd.rect(), 0, 0.1f, 1, 0.3f);
  EXPECT_EQ(odd.rotation_degrees, 0);

  client::geometry::DocumentCrop nan = client::geometry::DocumentCrop::decode(stored(0.1f, kNaN, 0.9f, 0.9f, 180));
  // The NaN resets the rectangle to the full page but leaves the valid rotation of 180 alone.
  EXPECT_EQ(nan, (client::geometry::DocumentCrop{0, 0, 1, 1, 180}));
}

TEST(CanvasDocumentCrop, QuarterTurns) {
  const client::geometry::DocumentCrop c{0.1f, 0.2f, 0.6f, 0.9f, 0};
  client::geometry::DocumentCrop cw = c.rotated_cw();
  // The rectangle turns along with the page: left is 1 - 0.9, top is the old left 0.1, right is 1
  // - 0.2 and bottom is the old right 0.6. The crop therefore keeps covering the same part of the
  // page.
  expect_rect(cw.rect(), 0.1f, 0.1f, 0.8f, 0.6f);
  EXPECT_EQ(cw.rotation_degrees, 90);
  client::geometry::DocumentCrop back = cw.rotated_ccw();
  expect_rect(back.rect(), 0.1f, 0.2f, 0.6f, 0.9f);
  EXPECT_EQ(back.rotation_degrees, 0);

  client::geometry::DocumentCrop four = c;
  for (int i = 0; i < 4; ++i) four = four.rotated_cw();
  expect_rect(four.rect(), 0.1f, 0.2f, 0.6f, 0.9f);
  EXPECT_EQ(four.rotation_degrees, 0);
  // 45 counts as 0 here too, and a step back from 0 wraps round to 270.
  EXPECT_EQ((client::geometry::DocumentCrop{0, 0, 1, 1, 45}.rotated_ccw().rotation_degrees), 270);
}

TEST(CanvasDocumentCrop, DisplayPointsCornersAndAspect) {
  client::geometry::DocumentCrop turned{0, 0, 1, 1, 90};
  client::geometry::NormPoint p = turned.display_to_canonical(0, 0);
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_NEAR(p.y, 1, 1e-6);  // the displayed top-left is the page's bottom-left

  client::geometry::DocumentCrop crop{0.1f, 0.2f, 0.6f, 0.9f, 0};
  // The corners run clockwise as displayed, from the top left: top right, bottom right, bottom
  // left. They are given in the coordinates of the unturned page, so at 180 degrees the first one
  // is (1, 1).
  auto c = crop.uv_corners();
  EXPECT_NEAR(c[0].x, 0.1f, 1e-6);
  EXPECT_NEAR(c[0].y, 0.2f, 1e-6);
  EXPECT_NEAR(c[1].x, 0.6f, 1e-6);
  EXPECT_NEAR(c[1].y, 0.2f, 1e-6);
  EXPECT_NEAR(c[2].x, 0.6f, 1e-6);
  EXPECT_NEAR(c[2].y, 0.9f, 1e-6);
  EXPECT_NEAR(c[3].x, 0.1f, 1e-6);
  EXPECT_NEAR(c[3].y, 0.9f, 1e-6);

  auto t = client::geometry::DocumentCrop{0, 0, 1, 1, 180}.uv_corners();
  EXPECT_NEAR(t[0].x, 1, 1e-6);
  EXPECT_NEAR(t[0].y, 1, 1e-6);
  EXPECT_NEAR(t[2].x, 0, 1e-6);
  EXPECT_NEAR(t[2].y, 0, 1e-6);

  EXPECT_NEAR((client::geometry::DocumentCrop{}.display_aspect(600, 800)), 0.75f, 1e-6);
  // A quarter turn swaps the page's sides, so the 600 by 800 page shows as 800 by 600.
  EXPECT_NEAR((client::geometry::DocumentCrop{0, 0, 1, 1, 90}.display_aspect(600, 800)), 800.f / 600.f, 1e-5);
  // A crop of no height gives an aspect of 1 instead of a division by zero.
  EXPECT_EQ((client::geometry::DocumentCrop{0, 0.5f, 1, 0.5f, 0}.display_aspect(600, 800)), 1.0f);
}

// ---- content bounds ---------------------------------------------------------------------------

TEST(CanvasContentBounds, RunsShorterThanTheMinimumDoNotCount) {
  const uint32_t w = 400, h = 400;  // minimum run 2
  std::vector<uint8_t> g(w * h, 255);
  EXPECT_FALSE(client::geometry::detect_content_bounds(g, w, h));  // blank page

  g[200 * w + 100] = 0;  // a single speck
  EXPECT_FALSE(client::geometry::detect_content_bounds(g, w, h));

  std::vector<uint8_t> dots(w * h, 255);  // a 1-pixel dot grid
  // Steps of two in both directions leave no two dark pixels side by side or one above the other,
  // so there is no run of 2 anywhere on the page.
  for (uint32_t y = 0; y < h; y += 2)
    for (uint32_t x = 0; x < w; x += 2) dots[y * w + x] = 0;
  EXPECT_FALSE(client::geometry::detect_content_bounds(dots, w, h));

  g[200 * w + 101] = 0;  // now a 2-pixel dash
  auto b = client::geometry::detect_content_bounds(g, w, h);
  ASSERT_TRUE(b);
  // The right and bottom sides lie one past the last dark pixel: columns 100 and 101 give 100/400
  // to 102/400.
  expect_rect(*b, 100.f / w, 200.f / h, 102.f / w, 201.f / h, 0);
}

TEST(CanvasContentBounds, InkThresholdColumnsAndScaleOfTheMinimum) {
  const uint32_t w = 50, h = 40;
  std::vector<uint8_t> g(w * h, 240);
  EXPECT_FALSE(client::geometry::detect_content_bounds(g, w, h));          // 240 is paper
  // Each row has a single dark pixel here, so it is the run of four down the column that counts.
  // The box is one pixel wide.
  for (uint32_t y = 5; y < 9; ++y) g[y * w + 30] = 239;  // a vertical stroke, grey 239
  auto b = client::geometry::detect_content_bounds(g, w, h);
  ASSERT_TRUE(b);
  expect_rect(*b, 30.f / w, 5.f / h, 31.f / w, 9.f / h, 0);
  // A buffer one byte short of w * h gives no box, as does a width of 0.
  EXPECT_FALSE(client::geometry::detect_content_bounds(std::span(g).first(w * h - 1), w, h));
  EXPECT_FALSE(client::geometry::detect_content_bounds(g, 0, h));

  // 4096 pixels on the longer side: runs of 10 count, runs of 9 do not.
  const uint32_t W = 4096, H = 16;
  std::vector<uint8_t> big(W * H, 255);
  // The minimum is the longer side divided by 400, here 4096 / 400 = 10 in whole numbers. Columns
  // 100 to 108 make 9, and the next pixel completes the run.
  for (uint32_t x = 100; x < 109; ++x) big[3 * W + x] = 0;
  EXPECT_FALSE(client::geometry::detect_content_bounds(big, W, H));
  big[3 * W + 109] = 0;
  auto bb = client::geometry::detect_content_bounds(big, W, H);
  ASSERT_TRUE(bb);
  EXPECT_FLOAT_EQ(bb->left, 100.f / W);
  EXPECT_FLOAT_EQ(bb->right, 110.f / W);
}

// The RGBA scan, which tests four or eight pixels at a time, and the RGB scan, sixteen at a time,
// against the grey scan of the same pixels turned grey one at a time, on pages of scattered marks
// with colours either side of the ink threshold and transparent ones, at widths that leave partial
// words and partial groups.
TEST(CanvasContentBounds, RgbaAgreesWithGreyOnScatteredMarks) {
  // A constant seed gives the same pages on each run, so the size and page number in a failure
  // message are enough to reproduce it. Adding or moving a call to next() changes the pages that
  // follow.
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, and the small remainders taken
    // below would show it, so the lowest eight are dropped.
    return seed >> 8;
  };
  struct Size {
    uint32_t w, h;
  };
  for (Size size : {Size{67, 41}, Size{130, 257}, Size{301, 23}, Size{5, 900}, Size{64, 64}, Size{1300, 1700}}) {
    for (int page = 0; page < 12; ++page) {
      const uint32_t w = size.w, h = size.h;
      std::vector<uint8_t> px(std::size_t{w} * h * 4, 255);
      // Zero marks is a possible draw, which also puts pages without marks through the comparison.
      const int marks = int(next() % 12);
      for (int k = 0; k < marks; ++k) {
        const uint32_t x0 = next() % w, y0 = next() % h;
        // Marks are 1 to 20 pixels on a side and are cut off at the page's edge, so some touch the
        // last column or row.
        const uint32_t x1 = std::min(w, x0 + 1 + next() % 20), y1 = std::min(h, y0 + 1 + next() % 20);
        // Greys at 238..242 sit on the threshold; others are plainly ink or paper.
        const uint8_t tone = uint8_t(next() % 3 == 0 ? 238 + next() % 5 : next() % 256);
        const uint8_t alpha = uint8_t(next() % 5 == 0 ? 0 : 255);
        const int channel = int(next() % 4);  // 3: all three channels alike
        for (uint32_t y = y0; y < y1; ++y)
          for (uint32_t x = x0; x < x1; ++x) {
            uint8_t* p = &px[(std::size_t{y} * w + x) * 4];
            // With channel 0 to 2 that channel takes the tone and the others stay 255, which gives
            // coloured marks and brings the grey weights into play.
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
        // Draws shortest - 1 pixels: one, or three on the largest page. Specks may still touch and
        // add up to a run that counts, which does no harm, as the scans are compared on the same
        // pixels.
        for (uint32_t i = 0; i + 1 < shortest; ++i) {
          const uint32_t x = down ? x0 : x0 + i, y = down ? y0 + i : y0;
          // The three colour bytes are written and the alpha is left, so a speck that falls in a
          // transparent mark stays paper.
          if (x < w && y < h) std::fill_n(&px[(std::size_t{y} * w + x) * 4], 3, uint8_t(0));
        }
      }
      std::vector<uint8_t> grey(std::size_t{w} * h);
      for (std::size_t i = 0; i < grey.size(); ++i) {
        const uint8_t* p = &px[i * 4];
        // The weights add up to 256, so white stays exactly 255 after the shift. Transparent
        // pixels become paper whatever their colour.
        grey[i] = p[3] == 0 ? 255 : uint8_t((77u * p[0] + 150u * p[1] + 29u * p[2]) >> 8);
      }
      auto a = client::geometry::detect_content_bounds_rgba(px, w, h);
      auto b = client::geometry::detect_content_bounds(grey, w, h);
      // Both scans must agree on whether there is a box before either one is read.
      ASSERT_EQ(a.has_value(), b.has_value()) << w << "x" << h << " page " << page;
      if (a) {
        SCOPED_TRACE("rgba");
        // The tolerance is 0: the scans must find the very same pixels, not merely a similar box.
        expect_rect(*a, b->left, b->top, b->right, b->bottom, 0);
      }
      // The same page as opaque RGB (a transparent pixel is paper there): the same box.
      std::vector<uint8_t> rgb(std::size_t{w} * h * 3);
      for (std::size_t i = 0; i < std::size_t{w} * h; ++i)
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = px[i * 4 + 3] == 0 ? uint8_t(255) : px[i * 4 + c];
      // The last argument is the number of bytes per pixel.
      auto r = client::geometry::detect_content_bounds_pixels(rgb, w, h, 3);
      ASSERT_EQ(r.has_value(), b.has_value()) << "rgb " << w << "x" << h << " page " << page;
      if (r) {
        SCOPED_TRACE("rgb");
        expect_rect(*r, b->left, b->top, b->right, b->bottom, 0);
      }
    }
  }
}

TEST(CanvasContentBounds, RgbaGreyAndTransparency) {
  const uint32_t w = 10, h = 10;
  std::vector<uint8_t> px(w * h * 4, 255);
  EXPECT_FALSE(client::geometry::detect_content_bounds_rgba(px, w, h));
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
  EXPECT_FALSE(client::geometry::detect_content_bounds_rgba(px, w, h));
  // Pure red is grey 76: ink.
  set(4, 6, 255, 0, 0, 255);
  set(5, 6, 255, 0, 0, 255);
  auto b = client::geometry::detect_content_bounds_rgba(px, w, h);
  ASSERT_TRUE(b);
  expect_rect(*b, 0.4f, 0.6f, 0.6f, 0.7f, 0);
  EXPECT_FALSE(client::geometry::detect_content_bounds_rgba(std::span(px).first(px.size() - 1), w, h));
}

TEST(CanvasAutoCrop, UnionWithMarginsOfTheFirstThirtyPages) {
  // Thirty pages with nothing found on them leave no union to take, and the result is the full
  // page.
  std::vector<std::optional<client::geometry::NormRect>> none(30);
  EXPECT_EQ(client::geometry::auto_crop_rect(none, {}), client::geometry::NormRect::full());

  std::vector<std::optional<client::geometry::NormRect>> one{client::geometry::NormRect{0.1f, 0.1f, 0.9f, 0.9f}};
  std::vector<client::geometry::PageSize> letter{{612, 792}};
  // The margin is 10 units of the page's size on each side, so as a fraction it differs by axis:
  // 10 / 612 is about 0.0163 across and 10 / 792 about 0.0126 down.
  expect_rect(client::geometry::auto_crop_rect(one, letter), 0.1f - 10.f / 612, 0.1f - 10.f / 792, 0.9f + 10.f / 612, 0.9f + 10.f / 792);
  expect_rect(client::geometry::auto_crop_rect(one, letter), 0.0837f, 0.0874f, 0.9163f, 0.9126f, 1e-4f);
  // A missing size counts as letter.
  expect_rect(client::geometry::auto_crop_rect(one, {}), 0.0837f, 0.0874f, 0.9163f, 0.9126f, 1e-4f);

  std::vector<std::optional<client::geometry::NormRect>> edge{client::geometry::NormRect{0, 0.2f, 1, 1}};
  // Margins that would pass the page's edge are cut there, and just the top side has room for its
  // own.
  expect_rect(client::geometry::auto_crop_rect(edge, letter), 0, 0.2f - 10.f / 792, 1, 1);

  std::vector<std::optional<client::geometry::NormRect>> two{client::geometry::NormRect{0.1f, 0.2f, 0.5f, 0.6f}, client::geometry::NormRect{0.4f, 0.1f, 0.8f, 0.5f}};
  // On pages this large the margin shrinks to 0.00001, so the result is the plain union within the
  // tolerance.
  std::vector<client::geometry::PageSize> huge{{1e6f, 1e6f}, {1e6f, 1e6f}};
  expect_rect(client::geometry::auto_crop_rect(two, huge), 0.1f, 0.1f, 0.8f, 0.6f, 1e-4f);

  // Page 31 and later are not looked at, even when the first thirty have nothing.
  std::vector<std::optional<client::geometry::NormRect>> late(31);
  // Index 30 is the thirty-first page.
  late[30] = client::geometry::NormRect{0.3f, 0.3f, 0.6f, 0.6f};
  EXPECT_EQ(client::geometry::auto_crop_rect(late, {}), client::geometry::NormRect::full());

  // The union is made legal: a tiny box grows to the smallest crop.
  std::vector<std::optional<client::geometry::NormRect>> tiny{client::geometry::NormRect{0.5f, 0.5f, 0.51f, 0.51f}};
  // The union is 0.01 wide and high, far below the smallest side of 0.2.
  client::geometry::NormRect t = client::geometry::auto_crop_rect(tiny, huge);
  EXPECT_GE(t.right - t.left, 0.2f - 1e-6f);
  EXPECT_GE(t.bottom - t.top, 0.2f - 1e-6f);
}

// ---- the stored forms through the shared record codec and JSON --------------------------------

TEST(CanvasDocumentCrop, SharedCodecWritesTheSameEighteenBytes) {
  const client::geometry::DocumentCrop c{0.125f, 0.25f, 0.75f, 0.875f, 90};
  auto ours = c.encode();
  // The record codec and encode() are two ways to the same bytes, and a crop written by one must
  // be readable by the other.
  auto shared = base::encode_record(c);
  EXPECT_EQ(shared, std::vector<uint8_t>(ours.begin(), ours.end()));
  auto back = base::decode_strict<client::geometry::DocumentCrop>(shared);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, c);
  // A rectangle has no rotation, so it takes the 16 bytes of its four floats.
  EXPECT_EQ(base::encode_record(client::geometry::NormRect{0, 0, 1, 1}).size(), 16u);
}

TEST(CanvasDocumentCrop, JsonFormsOfCropAndRect) {
  // Unknown keys such as "extra" are skipped, and below an array in field order is read as well.
  auto crop = base::json::read<client::geometry::DocumentCrop>(
      R"({"left":0.1,"top":0.2,"right":0.9,"bottom":0.8,"rotation_degrees":180,"extra":[1]})");
  ASSERT_TRUE(crop) << crop.error();
  EXPECT_EQ(*crop, (client::geometry::DocumentCrop{0.1f, 0.2f, 0.9f, 0.8f, 180}));
  auto arr = base::json::read<client::geometry::DocumentCrop>("[0.1,0.2,0.9,0.8,270]");
  ASSERT_TRUE(arr) << arr.error();
  EXPECT_EQ(arr->rotation_degrees, 270);
  // JSON is stricter than the byte form: a missing field is an error and is not filled in with a
  // default.
  EXPECT_FALSE(base::json::read<client::geometry::DocumentCrop>(R"({"left":0.1,"top":0.2,"right":0.9,"bottom":0.8})"));

  // The keys may come in any order when read. Writing uses left, top, right, bottom and gives
  // whole numbers a ".0".
  auto rect = base::json::read<client::geometry::NormRect>(R"({"bottom":1,"right":0.5,"top":0,"left":0.25})");
  ASSERT_TRUE(rect) << rect.error();
  EXPECT_EQ(*rect, (client::geometry::NormRect{0.25f, 0, 0.5f, 1}));
  EXPECT_TRUE(base::json::read<client::geometry::NormRect>("[0,0,1,1]"));
  EXPECT_FALSE(base::json::read<client::geometry::NormRect>(R"({"left":0,"top":0,"right":1})"));
  EXPECT_EQ(base::json::write(client::geometry::NormRect{0, 0, 1, 0.5f}), R"({"left":0.0,"top":0.0,"right":1.0,"bottom":0.5})");
}
