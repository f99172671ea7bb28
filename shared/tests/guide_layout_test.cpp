// The bounds of a guide layout: nothing gives an empty box, texts count by their characters,
// strokes by half their width, bands as stored, and points that are not numbers widen nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "shared/src/violin_guide/guide_layout.hpp"

namespace {

using namespace shared::violin_guide;
using B = std::array<float, 4>;

TEST(GuideLayoutBounds, Cases) {
  EXPECT_EQ(GuideLayout{}.bounds(), (B{0, 0, 0, 0}));
  GuideLayout text;
  text.texts.push_back({"W.B.", {50, 20}, 10});
  EXPECT_EQ(text.bounds(), (B{38, 15, 62, 25}));
  GuideLayout stroke;
  stroke.strokes.push_back({{{0, 0}, {10, 0}}, 2, false});
  EXPECT_EQ(stroke.bounds(), (B{-1, -1, 11, 1}));
  GuideLayout band;
  band.bands.push_back({30, 5, 10, 8, {0, 0, 0, 255}});
  // As stored, not reordered: alone, its left lies right of its right and the box is empty.
  EXPECT_EQ(band.bounds(), (B{0, 0, 0, 0}));
  band.dots.push_back({{20, 6}, 1});
  EXPECT_EQ(band.bounds(), (B{19, 5, 21, 8}));
  GuideLayout empty_stroke;
  empty_stroke.strokes.push_back({{}, 3, false});
  EXPECT_EQ(empty_stroke.bounds(), (B{0, 0, 0, 0}));
  GuideLayout nan;
  nan.dots.push_back({{NAN, NAN}, 2});
  EXPECT_EQ(nan.bounds(), (B{0, 0, 0, 0}));
  nan.dots.push_back({{4, 6}, 1});
  EXPECT_EQ(nan.bounds(), (B{3, 5, 5, 7}));
  GuideLayout sharp;
  sharp.texts.push_back({"C\u266f", {0, 0}, 10});
  EXPECT_EQ(sharp.bounds(), (B{-6, -5, 6, 5}));
}

}  // namespace
