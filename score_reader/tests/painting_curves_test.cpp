// Path painting of curves, circles, arcs, crescents, hooks and wedges, on small hand-written
// content streams.
#include <gtest/gtest.h>

#include <string>

#include "score_reader/src/pdf/paint.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/painting_page.hpp"
#include "tests/support/pdf_builder.hpp"

using namespace score_reader::pdf;
using score_reader::primitives::PagePrimitives;
using painting_testing::page;

TEST(PathPainting, CurvesCirclesAndArcs) {
  // A circle of four curves 10 across.
  std::string circle =
      "105 100 m 105 102.8 102.8 105 100 105 c 97.2 105 95 102.8 95 100 c "
      "95 97.2 97.2 95 100 95 c 102.8 95 105 97.2 105 100 c f";
  auto p = page(circle);
  EXPECT_EQ(p.round_shapes.size(), 1u);
  EXPECT_EQ(p.enclosures.size(), 1u);
  EXPECT_EQ(p.blobs.size(), 1u);
  // A filled lens 80 x 6 is an arc with its band; 80 x 30 is not.
  auto lens = [](float h) {
    std::string t = std::to_string(100 + h), b = std::to_string(100 + h * 0.7f);
    return "10 100 m 30 " + t + " 70 " + t + " 90 100 c 70 " + b + " 30 " + b + " 10 100 c f";
  };
  p = page(lens(8));
  ASSERT_EQ(p.arcs.size(), 1u);
  ASSERT_EQ(p.arc_bands.size(), 1u);
  EXPECT_FALSE(p.arc_bands[0].empty());
  for (auto [x, top, bottom] : p.arc_bands[0]) EXPECT_LE(top, bottom);
  EXPECT_TRUE(page(lens(40)).arcs.empty());
  // A small curved piece 3 x 2: only a dash elsewhere, an arc on Dorico pages too.
  std::string dash = "10 100 m 11 102 12 102 13 100 c 12 100.5 11 100.5 10 100 c f";
  EXPECT_TRUE(page(dash).arcs.empty());
  EXPECT_EQ(page(dash, "Dorico 4").arcs.size(), 1u);
  // Three dashes in a row make one flat arc at the end of the page.
  p = page(
      "10 100 m 10.6 101 11.2 101 11.8 100 c 11.2 100.5 10.6 100.5 10 100 c f "
      "13.8 100 m 14.4 101 15 101 15.6 100 c 15 100.5 14.4 100.5 13.8 100 c f "
      "17.6 100 m 18.2 101 18.8 101 19.4 100 c 18.8 100.5 18.2 100.5 17.6 100 c f");
  ASSERT_EQ(p.arcs.size(), 1u);
  EXPECT_TRUE(p.arc_bands[0].empty());
}

TEST(PathPainting, CrescentPolygonsAreArcs) {
  auto crescent = [](float long_piece) {
    std::string s = "10 100 m ";
    // upper edge: 10 short steps, lower edge back: 10 short steps (a thin crescent 60 x 5)
    for (int i = 1; i <= 10; ++i) {
      float x = 10 + 6.0f * float(i), t = float(i) / 10;
      s += std::to_string(x) + " " + std::to_string(100 + 20 * t * (1 - t)) + " l ";
    }
    for (int i = 9; i >= 0; --i) {
      float x = 10 + 6.0f * float(i), t = float(i) / 10;
      s += std::to_string(x) + " " + std::to_string(100 + 14 * t * (1 - t)) + " l ";
    }
    if (long_piece > 0) s = "10 100 m " + std::to_string(10 + long_piece) + " 101 l " + s.substr(9);
    return s + "h f";
  };
  EXPECT_EQ(page(crescent(0)).arcs.size(), 1u);
  EXPECT_TRUE(page(crescent(25)).arcs.empty());
}

TEST(PathPainting, HooksFromStrokesAndFilledOutlines) {
  // An L of two strokes: horizontal 20, vertical 5 at one end.
  auto p = page("1 w 10 100 m 30 100 l 30 95 l S");
  ASSERT_EQ(p.hooks.size(), 1u);
  EXPECT_NEAR(p.hooks[0].tip_x, 30.0f / 612, 1e-6);
  EXPECT_NEAR(p.hooks[0].tip_y, (792 - 95.0f) / 792, 1e-6);
  EXPECT_TRUE(page("1 w 10 100 m 12 100 l 12 95 l S").hooks.empty());
  // abcm2ps brackets: two hooks when the ends point the same way, none otherwise.
  EXPECT_EQ(page("1 w 10 95 m 10 100 l 50 100 l 50 95 l S", "abcm2ps-8.14").hooks.size(), 2u);
  EXPECT_TRUE(page("1 w 10 95 m 10 100 l 50 100 l 50 105 l S", "abcm2ps-8.14").hooks.empty());
  // A bracket slanted with its notes (rising 4 over 30): both halves stand at the long side's
  // middle height, each tip as far from it as from its own corner; steeper than one in two, none.
  p = page("1 w 10 97 m 10 100 l 40 104 l 40 101 l S", "abcm2ps-8.14");
  ASSERT_EQ(p.hooks.size(), 2u);
  for (const auto& hook : p.hooks) {
    EXPECT_NEAR(hook.y, (792 - 102.0f) / 792, 1e-6);
    EXPECT_NEAR(hook.tip_y, (792 - 99.0f) / 792, 1e-6);
  }
  EXPECT_NEAR(p.hooks[0].tip_x, 10.0f / 612, 1e-6);
  EXPECT_NEAR(p.hooks[1].tip_x, 40.0f / 612, 1e-6);
  EXPECT_TRUE(page("1 w 10 97 m 10 100 l 40 120 l 40 117 l S", "abcm2ps-8.14").hooks.empty());
  // MuseScore's half of a bracket over two close notes: 5 long with a hook of 5, one hook; a
  // stroke 2 long is still none.
  EXPECT_EQ(page("1 w 10 95 m 10 100 l 15 100 l S", "MuseScore Version: 3.2.3").hooks.size(), 1u);
  EXPECT_TRUE(page("1 w 10 95 m 10 100 l 12 100 l S", "MuseScore Version: 3.2.3").hooks.empty());
  // A filled L-shaped outline of six segments.
  p = page("10 100 m 40 100 l 40 94 l 39.5 94 l 39.5 99.5 l 10 99.5 l h f");
  EXPECT_EQ(p.hooks.size(), 1u);
}

TEST(PathPainting, Wedges) {
  // "<" as one stroke of two segments: a wedge triangle.
  auto p = page("1 w 60 110 m 10 100 l 60 90 l S");
  EXPECT_EQ(p.filled_wedges.size(), 1u);
  // The same as two separate strokes: a wedge pair.
  p = page("1 w 10 100 m 60 112 l S 10 99 m 60 88 l S");
  ASSERT_EQ(p.wedges.size(), 1u);
  EXPECT_NEAR(p.wedges[0][0].second, (792 - 99.0f) / 792, 1e-6);  // the lower line's left end first

  struct Case {
    const char* what;
    Segment a, b;
    bool wedge;
  } cases[] = {
      {"meeting at the left, 12 apart at the right", {{10, 100}, {50, 106}}, {{10, 100}, {50, 94}}, true},
      {"gaps 0.5 and 12, not crossing", {{10, 100.5f}, {50, 106}}, {{10, 100}, {50, 94}}, true},
      {"crossing between the ends", {{10, 104}, {50, 94}}, {{10, 100}, {50, 98}}, false},
      {"parallel", {{10, 100}, {50, 104}}, {{10, 90}, {50, 94}}, false},
      {"six points long", {{10, 100}, {16, 106}}, {{10, 100}, {16, 94}}, false},
      {"opening 31", {{10, 100}, {50, 115.5f}}, {{10, 100}, {50, 84.5f}}, false},
      {"opening 0.9", {{10, 100}, {50, 100.45f}}, {{10, 100.05f}, {50, 99.55f}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(wedge_pair(c.a, c.b).has_value(), c.wedge) << c.what;

  auto outline = [](std::vector<P> pts) {
    std::vector<Segment> s;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) s.push_back({pts[i], pts[i + 1]});
    return s;
  };
  std::vector<P> hairpin = {{10, 100}, {60, 106}, {60, 105}, {20, 100}, {60, 95}, {60, 94}, {10, 100.5f}};
  auto w = filled_wedge(outline(hairpin));
  ASSERT_TRUE(w.has_value());
  EXPECT_FLOAT_EQ((*w)[1].x, 10);
  auto closed = hairpin;
  closed.push_back(hairpin[0]);
  EXPECT_TRUE(filled_wedge(outline(closed)).has_value());
  closed.back() = P{10.3f, 100};
  EXPECT_FALSE(filled_wedge(outline(closed)).has_value());
  auto notch = hairpin;
  notch[3] = P{70, 100};  // beyond the open end
  EXPECT_FALSE(filled_wedge(outline(notch)).has_value());
}
