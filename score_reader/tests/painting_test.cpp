// Path painting and hatched shapes: rules, rectangles, size limits, thin strokes, clips and
// hatched beams, on small hand-written content streams (curves, hooks and wedges are in
// painting_curves_test.cpp; painted-out ink and SCORE assembly in painted_out_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "score_reader/src/pdf/hatched.hpp"
#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/pdf/paint.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/painting_page.hpp"
#include "tests/support/pdf_builder.hpp"

using namespace score_reader::pdf;
using score_reader::primitives::PagePrimitives;
using painting_testing::page;

namespace {

std::vector<Segment> horizontal_stack(int n, float step, float width = 30, float y0 = 100) {
  std::vector<Segment> out;
  for (int i = 0; i < n; ++i) out.push_back({{10, y0 - step * float(i)}, {10 + width, y0 - step * float(i)}});
  return out;
}

}  // namespace

TEST(HatchedShapes, RulesMergeStacksOfHairlines) {
  auto horizontal = [](int n, float step) {
    std::vector<Segment> s;
    for (int i = 0; i < n; ++i) s.push_back({{0, 100 + step * float(i)}, {50, 100 + step * float(i)}});
    return s;
  };
  auto vertical = [](int n, float step) {
    std::vector<Segment> s;
    for (int i = 0; i < n; ++i) s.push_back({{10 + step * float(i), 0}, {10 + step * float(i), 40}});
    return s;
  };
  struct Case {
    const char* what;
    std::vector<Segment> in;
    std::size_t out;
  } cases[] = {
      {"five horizontal 0.1 apart", horizontal(5, 0.1f), 1},
      {"three horizontal 0.3 apart", horizontal(3, 0.3f), 3},
      {"four vertical 0.15 apart", vertical(4, 0.15f), 1},
      {"five vertical 0.3 apart", vertical(5, 0.3f), 5},
      {"thirteen vertical 0.1 apart (1.2 thick)", vertical(13, 0.1f), 13},
  };
  for (const auto& c : cases) EXPECT_EQ(hatched_rules(c.in).size(), c.out) << c.what;
  auto merged = hatched_rules(horizontal(5, 0.1f));
  EXPECT_FLOAT_EQ(merged[0].a.y, 100.2f);
  EXPECT_FLOAT_EQ(merged[0].b.x, 50);
  // Different extents never merge, stacked or not; slanted segments come back after the merged.
  std::vector<Segment> mixed = {
      {{0, 100}, {50, 100}}, {{0, 100.1f}, {40, 100.1f}}, {{0, 100.2f}, {50, 100.2f}}, {{0, 0}, {5, 5}}};
  EXPECT_EQ(hatched_rules(mixed), mixed);
}

TEST(HatchedShapes, StacksOfParallelSegments) {
  auto six = hatched_stacks(horizontal_stack(6, 0.25f), true, 6, 0.3f);
  ASSERT_EQ(six.size(), 1u);
  EXPECT_EQ(six[0][0], (P{10, 100}));
  EXPECT_EQ(six[0][2], (P{40, 100 - 5 * 0.25f}));
  EXPECT_TRUE(hatched_stacks(horizontal_stack(5, 0.25f), true, 6, 0.3f).empty());
  // Steps alternating 0.2 and 0.25: the strict stack ends at the change; the loose one goes on.
  std::vector<Segment> uneven;
  float y = 100;
  for (int i = 0; i < 8; ++i) {
    uneven.push_back({{10, y}, {40, y}});
    y -= i % 2 == 0 ? 0.2f : 0.25f;
  }
  EXPECT_TRUE(hatched_stacks(uneven, true, 4, 0.3f).empty());
  EXPECT_EQ(hatched_stacks(uneven, false, 4, 0.3f).size(), 1u);
  // The loose stack ends where the direction turns back.
  auto back = horizontal_stack(5, 0.3f);
  back.push_back({{10, back.back().a.y + 0.3f}, {40, back.back().b.y + 0.3f}});
  auto loose = hatched_stacks(back, false, 4, 0.45f);
  ASSERT_EQ(loose.size(), 1u);
  EXPECT_FLOAT_EQ(loose[0][3].y, 100 - 4 * 0.3f);
}

TEST(HatchedShapes, ArcBundlesSameSegmentsAndSignBars) {
  auto chain = [](float dy) { return std::vector<Cubic>{{P{0, dy}, P{10, 5 + dy}, P{20, 5 + dy}, P{30, dy}}}; };
  std::vector<Cubic> four, three;
  for (int i = 0; i < 4; ++i) {
    auto c = chain(0.2f * float(i));
    four.insert(four.end(), c.begin(), c.end());
    if (i < 3) three.insert(three.end(), c.begin(), c.end());
  }
  auto arcs = hatched_arcs(four);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(std::get<0>(arcs[0]), (P{0, 0}));
  EXPECT_FLOAT_EQ(std::get<1>(arcs[0]).y, 5.6f);
  EXPECT_TRUE(hatched_arcs(three).empty());

  std::vector<Segment> a = {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}};
  EXPECT_TRUE(same_segments(a, a));
  EXPECT_FALSE(same_segments({}, a));
  EXPECT_FALSE(same_segments(a, {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10.5f}}}));

  Box sharp{10, 0, 14, 12};  // left, low, right, high
  EXPECT_TRUE(sign_bar({P{10, 4}, P{14, 5}, P{14, 6.5f}, P{10, 5.5f}}, sharp));
  EXPECT_FALSE(sign_bar({P{10, 4}, P{14, 4}, P{14, 6}, P{10, 6}}, sharp));  // level top and bottom
}

TEST(PathPainting, RulesAndRectangles) {
  // A filled 100 x 0.8 rectangle: one HLine, one thickness sample and one beam quad.
  auto p = page("10 700 100 0.8 re f");
  ASSERT_EQ(p.hlines.size(), 1u);
  EXPECT_NEAR(p.hlines[0].y, (792 - 700.4f) / 792, 1e-6);
  ASSERT_EQ(p.hline_sizes.size(), 1u);
  EXPECT_NEAR(p.hline_sizes[0].first, 100.0f / 612, 1e-6);
  EXPECT_NEAR(p.hline_sizes[0].second, 0.8f, 1e-4);
  EXPECT_EQ(p.beams.size(), 1u);
  // Stroked with a visible pen it is four edges, no quad.
  p = page("1 w 10 700 100 0.8 re S");
  EXPECT_EQ(p.hlines.size(), 2u);
  EXPECT_EQ(p.vlines.size(), 2u);
  EXPECT_TRUE(p.beams.empty());
  // Vertical rules: 1.2 wide gets a thick-line entry, 0.9 wide does not.
  p = page("10 10 1.2 30 re f 20 10 0.9 30 re f");
  EXPECT_EQ(p.vlines.size(), 2u);
  EXPECT_EQ(p.vline_sizes.size(), 2u);
  ASSERT_EQ(p.vline_widths.size(), 1u);
  EXPECT_FLOAT_EQ(p.vline_widths[0].second, 1.2f);
  // One 10 x 10 rectangle: a small box and a quad but no shape; two in one path: two small
  // boxes and one shape of two contours.
  p = page("10 10 10 10 re f");
  EXPECT_EQ(p.enclosures.size(), 1u);
  EXPECT_TRUE(p.blobs.empty());
  EXPECT_EQ(p.beams.size(), 1u);
  p = page("10 10 10 10 re 30 10 10 10 re f");
  EXPECT_EQ(p.enclosures.size(), 2u);
  ASSERT_EQ(p.blobs.size(), 1u);
  EXPECT_EQ(p.blobs[0].subpaths, 2);
}

TEST(PathPainting, ShapeSizeLimitFollowsThePageWidth) {
  auto triangle = [](float w) { return "10 10 m " + std::to_string(10 + w) + " 10 l 10 30 l h f"; };
  EXPECT_EQ(page(triangle(59)).blobs.size(), 1u);
  EXPECT_EQ(page(triangle(60)).blobs.size(), 0u);
  EXPECT_EQ(page(triangle(119), "", 1224).blobs.size(), 1u);
  EXPECT_EQ(page(triangle(120), "", 1224).blobs.size(), 0u);
  auto b = page(triangle(20)).blobs.at(0);
  EXPECT_GT(b.ink.count(), 40);  // about half of the 128 cells of a right triangle
  EXPECT_LT(b.ink.count(), 90);
}

TEST(PathPainting, ThinStrokesKeepRuleSegmentsUntilThePageEnds) {
  // Width 0.25: a thickness sample, and the rule only after the page-level merge.
  auto p = page("0.25 w 10 100 m 90 100 l S");
  EXPECT_EQ(p.hline_sizes.size(), 1u);
  EXPECT_EQ(p.hlines.size(), 1u);  // from the merged rule segments at the end of the page
  p = page("0.3 w 10 100 m 90 100 l S");
  EXPECT_EQ(p.hlines.size(), 1u);
  EXPECT_FLOAT_EQ(p.hline_sizes.at(0).second, 0.3f);
  // A 0.2 by 0.2 segment is neither.
  p = page("1 w 10 100 m 10.2 100.2 l S");
  EXPECT_TRUE(p.hlines.empty());
  EXPECT_TRUE(p.vlines.empty());
  // Five hairlines 0.1 apart become one line.
  p = page(
      "0.1 w 10 100 m 90 100 l S 10 100.1 m 90 100.1 l S 10 100.2 m 90 100.2 l S 10 100.3 m 90 100.3 l S "
      "10 100.4 m 90 100.4 l S");
  ASSERT_EQ(p.hlines.size(), 1u);
  EXPECT_NEAR(p.hlines[0].y, (792 - 100.2f) / 792, 1e-6);
}

TEST(PathPainting, ClipsDropOrCutWhatTheyMiss) {
  EXPECT_TRUE(page("q 300 300 10 10 re W n 10 10 100 0.8 re f Q").hlines.empty());
  auto p = page("q 20 0 30 800 re W n 10 10 100 0.8 re f Q");
  ASSERT_EQ(p.hlines.size(), 1u);
  EXPECT_NEAR(p.hlines[0].x0, 20.0f / 612, 1e-6);
  EXPECT_NEAR(p.hlines[0].x1, 50.0f / 612, 1e-6);
  // Two clips that do not meet leave no area: a curve drawn under them paints nothing.
  p = page("q 0 0 10 10 re W n 100 100 10 10 re W n 0 0 m 50 80 100 80 150 0 c f Q");
  EXPECT_TRUE(p.blobs.empty());
  EXPECT_TRUE(p.arcs.empty());
  EXPECT_TRUE(p.enclosures.empty());
}

TEST(PathPainting, HatchedBeamsFromThinStrokes) {
  std::string strokes;
  for (int i = 0; i < 6; ++i) {
    std::string y = std::to_string(100 - 0.25f * float(i));
    strokes += "10 " + y + " m 40 " + y + " l S ";
  }
  auto p = page("0.2 w " + strokes);
  EXPECT_EQ(p.beams.size(), 1u);
  // On NoteWorthy pages the lone strokes are grouped instead; none here are lone enough: same.
  EXPECT_EQ(hatched_strokes({}, P{0, 792}, P{612, 792}).size(), 0u);
}

TEST(PathPainting, PendingSignsPaintTheirFirstTwoQuads) {
  QPDF doc;
  doc.emptyPDF();
  PagePrimitives prims;
  prims.page_size = {612, 792};
  std::vector<ObjRef> off;
  GlyphOverrides overrides;
  Interpreter in(doc, prims, off, overrides, P{0, 792}, P{612, 792}, false);
  end_sign(in, std::nullopt);  // nothing pending: nothing happens
  EXPECT_TRUE(prims.beams.empty());
  Path sign;
  for (float x : {10.0f, 20.0f, 30.0f}) close_onto(sign, {P{x, 100}, P{x + 1, 100}, P{x + 1, 110}, P{x, 110}});
  in.pending_sign = std::make_pair(std::move(sign), false);
  end_sign(in, std::nullopt);
  EXPECT_FALSE(in.pending_sign.has_value());
  ASSERT_EQ(prims.beams.size(), 2u);
  EXPECT_NEAR(prims.beams[1][0].first, 20.0f / 612, 1e-6);
  EXPECT_EQ(prims.vlines.size(), 2u);
}

TEST(PathPainting, HatchedStrokesMergeAcrossGroups) {
  // Two groups of five strokes, the second continuing the first's slope to the right: one beam.
  std::vector<Segment> strokes;
  for (int g = 0; g < 2; ++g)
    for (int i = 0; i < 5; ++i) {
      float x0 = 10 + 20.0f * float(g), y0 = 100 + 2.0f * float(g) - 0.3f * float(i);
      strokes.push_back({{x0 + 20, y0 + 2}, {x0, y0}});  // drawn right to left: oriented first
    }
  auto quads = hatched_strokes(strokes, P{0, 792}, P{612, 792});
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_NEAR(quads[0][0].first, 10.0f / 612, 1e-6);
  EXPECT_NEAR(quads[0][1].first, 50.0f / 612, 1e-6);
  // Four strokes are too few for a stack of its own.
  strokes.resize(4);
  EXPECT_TRUE(hatched_strokes(strokes, P{0, 792}, P{612, 792}).empty());
}
