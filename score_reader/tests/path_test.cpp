#include "score_reader/src/pdf/path.hpp"

#include <gtest/gtest.h>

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

TEST(Path, SegmentListings) {
  Path p;
  p.move_to({0, 0});
  p.line_to({10, 0.01f});
  p.line_to({10.01f, 8});
  p.line_to({0, 0});
  auto axis = p.axis_segments();
  ASSERT_EQ(axis.size(), 2u);
  EXPECT_TRUE(axis[0].horizontal);
  EXPECT_FALSE(axis[1].horizontal);
  EXPECT_EQ(axis[1].index, 1u);
  EXPECT_EQ(p.segment_ends().size(), 6u);
}
