#include "score_reader/src/pdf/path.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using score_reader::pdf::Box;
using score_reader::pdf::P;
using score_reader::pdf::Path;

namespace {
Path rect_path(float x, float y, float w, float h) {
  Path p;
  p.move_to({x, y});
  p.line_to({x + w, y});
  p.line_to({x + w, y + h});
  p.line_to({x, y + h});
  p.close_subpath();
  return p;
}
// A curve as the interpreter adds it: the curve, then the flag, the box and the current point.
void curve(Path& p, P c1, P c2, P end) {
  p.curve_to(c1, c2, end);
  p.has_curves = true;
  p.grow(c1);
  p.grow(c2);
  p.grow(end);
  p.current = end;
  p.corners.clear();
}
}  // namespace

TEST(Path, LoneMovesDoNotCount) {
  Path p;
  p.move_to({0, 0});
  p.move_to({5, 5});
  EXPECT_EQ(p.subpath_count, 1u);
  EXPECT_EQ(p.subpaths.size(), 1u);
}

TEST(Path, RectanglesAndQuads) {
  Path re = rect_path(0, 0, 10, 5);
  EXPECT_EQ(re.quads.size(), 1u);
  ASSERT_EQ(re.rects.size(), 1u);
  EXPECT_EQ(re.rects[0], (Box{0, 0, 10, 5}));
  EXPECT_EQ(re.segments.size(), 4u);

  // Drawn back to the start and then closed: no closing segment, the repeated corner dropped.
  Path back;
  back.move_to({0, 0});
  back.line_to({10, 0});
  back.line_to({10, 5});
  back.line_to({0, 5});
  back.line_to({0, 0});
  back.close_subpath();
  EXPECT_EQ(back.segments.size(), 4u);
  EXPECT_EQ(back.rects.size(), 1u);

  Path skew;
  skew.move_to({0, 0});
  skew.line_to({10, 0.3f});
  skew.line_to({10, 5});
  skew.line_to({0, 5});
  skew.close_subpath();
  EXPECT_EQ(skew.quads.size(), 1u);
  EXPECT_TRUE(skew.rects.empty());

  Path five;
  five.move_to({0, 0});
  five.line_to({5, 0});
  five.line_to({10, 0});
  five.line_to({10, 5});
  five.line_to({0, 5});
  Path five_copy = five;
  five.close_subpath();
  EXPECT_TRUE(five.quads.empty());
  EXPECT_TRUE(five.rects.empty());
  five_copy.line_to({0, 0});
  five_copy.drop_collinear();
  five_copy.close_rect_check();
  EXPECT_EQ(five_copy.rects.size(), 1u);
}

TEST(Path, InkBitmap) {
  Path full = rect_path(0, 0, 8, 16);
  auto ink = full.shape(*full.bbox);
  EXPECT_EQ(ink.lo, ~uint64_t(0));
  EXPECT_EQ(ink.hi, ~uint64_t(0));
  // A frame of two nested rectangles (even-odd) leaves its middle clear.
  Path frame = rect_path(0, 0, 8, 16);
  Path inner = rect_path(2, 4, 4, 8);
  frame.move_to({2, 4});
  frame.line_to({6, 4});
  frame.line_to({6, 12});
  frame.line_to({2, 12});
  frame.close_subpath();
  auto fi = frame.shape(*frame.bbox);
  EXPECT_TRUE(fi.bit(0, 0));
  EXPECT_FALSE(fi.bit(7, 3));
  EXPECT_FALSE(fi.bit(8, 4));
  EXPECT_TRUE(fi.bit(15, 7));
  EXPECT_EQ(Path().shape(Box{0, 0, 1, 1}).lo, 0u);
  // Row 0 is the top (largest y): a shape in the upper half sets only low rows.
  Path upper = rect_path(0, 8, 8, 8);
  auto ui = upper.shape(Box{0, 0, 8, 16});
  EXPECT_EQ(ui.lo, ~uint64_t(0));
  EXPECT_EQ(ui.hi, 0u);
}

namespace {

// Each cell's centre tested on its own against every edge: the even-odd rule written out.
score_reader::primitives::Ink ink_cell_by_cell(const Path& p, Box box) {
  score_reader::primitives::Ink ink;
  const float w = box.x1 - box.x0, h = box.y1 - box.y0;
  for (int r = 0; r < 16; ++r) {
    const float sy = box.y1 - (float(r) + 0.5f) * h / 16.0f;
    for (int col = 0; col < 8; ++col) {
      const float sx = box.x0 + (float(col) + 0.5f) * w / 8.0f;
      bool inside = false;
      for (const auto& poly : p.subpaths)
        for (std::size_t k = 0; k < poly.size(); ++k) {
          const P a = poly[k], b = poly[(k + 1) % poly.size()];
          if ((a.y > sy) == (b.y > sy)) continue;
          if (sx < a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x)) inside = !inside;
        }
      if (inside) ink.set(r, col);
    }
  }
  return ink;
}

}  // namespace

TEST(Path, InkBitmapIsTheEvenOddRuleAtEveryCell) {
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<float> coord(-5.0f, 105.0f);
  std::uniform_int_distribution<int> sizes(1, 40);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int trial = 0; trial < 400; ++trial) {
    Path p;
    for (int sub = 0, subs = 1 + trial % 3; sub < subs; ++sub) {
      p.move_to({coord(rng), coord(rng)});
      for (int k = 0, n = sizes(rng); k < n; ++k) {
        // Some points on a row's centre line or level with the last, as edges of a grid are.
        float x = coord(rng), y = coord(rng);
        if (k % 7 == 3) y = 100.0f - (float(k % 16) + 0.5f) * 100.0f / 16.0f;
        if (k % 11 == 5) y = p.subpaths.back().back().y;
        if (trial % 50 == 49 && k == 2) y = nan;
        p.line_to({x, y});
      }
      p.close_subpath();
    }
    // The path's own box, a fixed one it overflows, one of no height and one upside down.
    const std::vector<Box> boxes = {*p.bbox, Box{0, 0, 100, 100}, Box{0, 50, 100, 50}, Box{0, 100, 100, 0}};
    for (const Box& b : boxes) {
      const auto got = p.shape(b), want = ink_cell_by_cell(p, b);
      EXPECT_EQ(got.lo, want.lo) << "trial " << trial;
      EXPECT_EQ(got.hi, want.hi) << "trial " << trial;
    }
  }
}

TEST(Path, CutToClip) {
  Path p;
  p.move_to({0, 10});
  p.line_to({100, 10});
  Path untouched = p;
  EXPECT_FALSE(untouched.cut_to(Box{-50, 0, -10, 20}));
  EXPECT_EQ(untouched.segments.size(), 1u);
  ASSERT_TRUE(p.cut_to(Box{20, 0, 50, 20}));
  ASSERT_EQ(p.segments.size(), 1u);
  EXPECT_EQ(p.segments[0].a.x, 20.0f);
  EXPECT_EQ(p.segments[0].b.x, 50.0f);

  Path r = rect_path(0, 0, 100, 5);
  ASSERT_TRUE(r.cut_to(Box{10, -10, 30, 10}));
  ASSERT_EQ(r.rects.size(), 1u);
  EXPECT_EQ(r.rects[0], (Box{10, 0, 30, 5}));
  // A band with near-vertical ends is cut at the clip's x range, its edges followed.
  ASSERT_EQ(r.quads.size(), 1u);
  for (const P& c : r.quads[0]) EXPECT_TRUE(c.x == 10.0f || c.x == 30.0f);
}

TEST(Path, TipsBandsAndLenses) {
  Path curves;
  curves.move_to({0, 0});
  curve(curves, {5, 10}, {15, 10}, {20, 0});
  auto t = curves.tips();
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->first, (P{0, 0}));
  EXPECT_EQ(t->second, (P{20, 0}));
  EXPECT_FALSE(Path().tips().has_value());

  Path narrow;
  narrow.move_to({1, 0});
  narrow.line_to({1.0005f, 10});
  EXPECT_TRUE(narrow.arc_band(false, true).empty());
  auto band = curves.arc_band(false, true);
  ASSERT_FALSE(band.empty());
  EXPECT_LE(band.size(), 40u);
  EXPECT_EQ(std::get<0>(band.front()), 0.0f);
  EXPECT_EQ(std::get<0>(band.back()), 20.0f);

  // A crescent: two curves bulging the same way, meeting at both ends.
  Path lens;
  lens.move_to({0, 0});
  curve(lens, {5, 6}, {15, 6}, {20, 0});
  curve(lens, {15, 4}, {5, 4}, {0, 0});
  auto h = lens.lens_ink_height_capped(0.6f);
  ASSERT_TRUE(h.has_value());
  EXPECT_GT(*h, 2.0f);
  Path three = lens;
  curve(three, {1, 1}, {2, 2}, {3, 3});
  EXPECT_FALSE(three.lens_ink_height_capped(0.6f).has_value());
  Path capped = lens;
  capped.segments.push_back({{0, 0}, {1, 0}});
  EXPECT_FALSE(capped.lens_ink_height_capped(0.6f).has_value());
}
