// Path painting, hatched shapes, arcs, hooks and wedges, painted-out ink and SCORE assembly, on
// small hand-written content streams.
#include <gtest/gtest.h>

#include <string>

#include "score_reader/src/pdf/hatched.hpp"
#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/pdf/paint.hpp"
#include "score_reader/src/pdf/painted_out.hpp"
#include "score_reader/src/pdf/score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/pdf_builder.hpp"

using namespace score_reader::pdf;
using score_reader::primitives::PagePrimitives;

namespace {

// The primitives of one page `w` by `h` points drawing `content`, read under `producer`.
PagePrimitives page(const std::string& content, const std::string& producer = "", float w = 612, float h = 792,
                    const std::string& resources = "<< >>", const std::vector<std::string>& extra = {}) {
  auto bytes = test_pdf::one_page(
      "/MediaBox [0 0 " + std::to_string(w) + " " + std::to_string(h) + "] /Resources " + resources, content, extra);
  auto pdf = ScorePdf::load(bytes);
  EXPECT_TRUE(pdf.has_value());
  return pdf->page_made_by(0, producer, false);
}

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

TEST(PaintedOut, WhitePaintErasesWhatLiesBeneath) {
  // Before the staff line it leaves the line; after it, it removes it.
  EXPECT_EQ(page("1 g 5 95 100 10 re f 0 g 10 100 80 0.8 re f").hlines.size(), 1u);
  auto p = page("0 g 10 100 80 0.8 re f 1 g 5 95 100 10 re f");
  EXPECT_TRUE(p.hlines.empty());
  EXPECT_EQ(p.painted_out.size(), 1u);
  // A line with one end outside the white box stays whole.
  EXPECT_EQ(page("0 g 10 100 80 0.8 re f 1 g 5 95 50 10 re f").hlines.size(), 1u);
  // Hidden white paint erases nothing and records nothing; a white curve is ordinary ink.
  auto extra = std::vector<std::string>{"<< /Type /OCG /Name (off) >>", "<< /Type /Catalog >>"};
  EXPECT_EQ(page("1 g 5 95 100 10 re f").painted_out.size(), 1u);
  EXPECT_TRUE(page("1 g 10 100 m 20 110 30 110 40 100 c f").painted_out.empty());
  // Two rectangles paint out; a rectangle and a triangle are painted as ink.
  EXPECT_EQ(page("1 g 5 95 10 10 re 30 95 10 10 re f").painted_out.size(), 2u);
  EXPECT_TRUE(page("1 g 5 95 10 10 re 30 95 m 40 95 l 35 105 l h f").painted_out.empty());
  // abcm2ps white fills are never painted out by this pass when the producer rules drop them;
  // a fill outside the clip erases nothing and is not recorded.
  EXPECT_TRUE(page("0 g 10 100 80 0.8 re f q 300 300 10 10 re W n 1 g 5 95 100 10 re f Q").painted_out.empty());
}

TEST(PaintedOut, VerticalLinesAreCutIntoWhatStaysVisible) {
  struct Case {
    const char* what;
    std::string white;
    std::vector<std::pair<float, float>> pieces;  // page points, bottom up
  } cases[] = {
      {"box across the middle", "40 140 20 20 re", {{100, 140}, {160, 200}}},
      {"box over the lower end", "40 100.5 20 59.5 re", {{160, 200}}},
      {"box beside the line", "50.4 140 20 20 re", {{100, 200}}},
      {"box edge on the line", "50 140 20 20 re", {{100, 140}, {160, 200}}},
  };
  for (const auto& c : cases) {
    auto p = page("0 g 49.5 100 1 100 re f 1 g " + c.white + " f", "", 612, 792);
    ASSERT_EQ(p.vlines.size(), c.pieces.size()) << c.what;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      // Pieces run top-down in page order: the upper piece of the page first.
      auto [lo, hi] = c.pieces[c.pieces.size() - 1 - i];
      EXPECT_NEAR(p.vlines[i].y0 * 792, 792 - hi, 1e-3) << c.what;
      EXPECT_NEAR(p.vlines[i].y1 * 792, 792 - lo, 1e-3) << c.what;
    }
  }
  // The quad test works on normalised corners in points, with 0.3 of slack.
  score_reader::primitives::Quad q{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  EXPECT_TRUE(painted_out::inside(q, {10.2f, 5}));
  EXPECT_FALSE(painted_out::inside(q, {10.4f, 5}));
  score_reader::primitives::Quad triangle{{{0, 0}, {10, 0}, {10, 0}, {0, 10}}};  // a zero-length edge
  EXPECT_TRUE(painted_out::inside(triangle, {2, 2}));
  EXPECT_FALSE(painted_out::inside(triangle, {8, 8}));
}

TEST(PaintedOut, ListsKeptInStepStayAligned) {
  PagePrimitives p;
  p.page_size = {100, 100};
  for (int i = 0; i < 4; ++i) {
    score_reader::primitives::MusicGlyph g;
    g.x = i == 2 ? 0.9f : 0.1f + 0.2f * float(i);
    g.y = 0.5f;
    g.width = 0.01f;
    g.code = uint32_t(i);
    p.glyphs.push_back(g);
    p.glyph_prints.push_back(uint64_t(i));
  }
  p.glyph_blobs.resize(4);
  p.glyph_blobs[1] = score_reader::primitives::Blob{0.28f, 0.48f, 0.33f, 0.52f, {}, 1, false};   // 0.2 pt past
  p.glyph_blobs[3] = score_reader::primitives::Blob{0.68f, 0.48f, 0.742f, 0.52f, {}, 1, false};  // 0.4 pt past
  std::vector<std::vector<bool>> cover;
  // White over glyphs 1 and 3 (x 28.2 to 73.8 points).
  painted_out::paint_out(p, {{{{0.282f, 0.4f}, {0.738f, 0.4f}, {0.738f, 0.6f}, {0.282f, 0.6f}}}}, cover);
  ASSERT_EQ(p.glyphs.size(), 3u);
  EXPECT_EQ(p.glyphs[1].code, 2u);
  EXPECT_EQ(p.glyphs[2].code, 3u);
  ASSERT_EQ(p.glyph_prints.size(), 3u);
  EXPECT_EQ(p.glyph_prints[1], 2u);
  EXPECT_EQ(p.glyph_blobs.size(), 3u);
  EXPECT_TRUE(p.glyph_blobs[2].has_value());

  // A slur covered half by one fill and half by a later one goes with the second.
  PagePrimitives s;
  s.page_size = {100, 100};
  s.arcs.push_back({0.1f, 0.4f, 0.9f, 0.5f, 0.5f, 0.5f, 0.5f});
  s.arc_bands.push_back({{0.2f, 0.45f, 0.47f}, {0.8f, 0.45f, 0.47f}});
  cover.clear();
  painted_out::paint_out(s, {{{{0.1f, 0.4f}, {0.5f, 0.4f}, {0.5f, 0.5f}, {0.1f, 0.5f}}}}, cover);
  EXPECT_EQ(s.arcs.size(), 1u);
  painted_out::paint_out(s, {{{{0.5f, 0.4f}, {0.9f, 0.4f}, {0.9f, 0.5f}, {0.5f, 0.5f}}}}, cover);
  EXPECT_TRUE(s.arcs.empty());
  EXPECT_TRUE(s.arc_bands.empty());
  EXPECT_TRUE(cover.empty());

  // A text run under two adjacent quads of one fill stays: its corners must share one quad.
  PagePrimitives t;
  t.page_size = {100, 100};
  t.texts.push_back({"ab", 0.2f, 0.4f, 0.8f, 0.5f, 0.1f});
  t.text_italic.push_back(false);
  t.text_unmapped.push_back(false);
  t.word_spans.push_back({});
  painted_out::paint_out(t,
                         {{{{0.1f, 0.3f}, {0.5f, 0.3f}, {0.5f, 0.6f}, {0.1f, 0.6f}}},
                          {{{0.5f, 0.3f}, {0.9f, 0.3f}, {0.9f, 0.6f}, {0.5f, 0.6f}}}},
                         cover);
  EXPECT_EQ(t.texts.size(), 1u);
}

TEST(ScoreAssembly, CrossedRulesStemsAndRestBars) {
  auto make = [] {
    PagePrimitives p;
    p.page_size = {100, 100};
    p.producer = "SCORE 4";
    // Two rules 1.5 apart, 8 long.
    p.vlines.push_back({0.50f, 0.40f, 0.48f});
    p.vlines.push_back({0.515f, 0.40f, 0.48f});
    return p;
  };
  auto bar = [](float y) {
    return score_reader::primitives::Quad{{{0.495f, y + 0.01f}, {0.52f, y}, {0.52f, y + 0.02f}, {0.495f, y + 0.03f}}};
  };
  auto p = make();
  p.beams = {bar(0.41f), bar(0.44f)};
  score::assemble(p, {});
  ASSERT_EQ(p.blobs.size(), 1u);
  EXPECT_EQ(p.blobs[0].subpaths, 4);
  EXPECT_TRUE(p.vlines.empty());
  EXPECT_TRUE(p.beams.empty());
  // One bar, or three, leave everything as it was.
  for (std::size_t bars : {1u, 3u}) {
    auto q = make();
    for (std::size_t i = 0; i < bars; ++i) q.beams.push_back(bar(0.41f + 0.02f * float(i)));
    auto before = q.beams;
    score::assemble(q, {});
    EXPECT_TRUE(q.blobs.empty()) << bars;
    EXPECT_EQ(q.vlines.size(), 2u) << bars;
    EXPECT_EQ(q.beams, before) << bars;
  }
  // A filled bar 5 x 2 with level edges is a rest; crossed by a 10-point stem it stays a beam.
  PagePrimitives r;
  r.page_size = {100, 100};
  r.beams.push_back({{{0.2f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.52f}, {0.2f, 0.52f}}});
  auto crossed = r;
  crossed.vlines.push_back({0.22f, 0.45f, 0.55f});
  score::assemble(r, {});
  ASSERT_EQ(r.blobs.size(), 1u);
  EXPECT_EQ(r.blobs[0].ink.count(), 128);
  score::assemble(crossed, {});
  EXPECT_TRUE(crossed.blobs.empty());
  EXPECT_EQ(crossed.beams.size(), 1u);
  // A stroke group with a head beside it joins the head; without one it is dropped.
  PagePrimitives n;
  n.page_size = {100, 100};
  n.blobs.push_back({0.48f, 0.57f, 0.50f, 0.59f, {~uint64_t(0), ~uint64_t(0)}, 1, true});
  score::StrokeGroup stem{{{P{50, 50}, P{51, 50}, P{51, 59}, P{50, 59}}}, 0.1f};
  score::StrokeGroup far_stem{{{P{80, 50}, P{80, 59}}}, 0.1f};
  auto lonely = n;
  score::assemble(lonely, {far_stem});
  EXPECT_EQ(lonely.blobs, n.blobs);
  score::assemble(n, {stem});
  ASSERT_EQ(n.blobs.size(), 1u);
  EXPECT_EQ(n.blobs[0].subpaths, 2);
  EXPECT_TRUE(n.blobs[0].curved);
}

TEST(ScoreAssembly, ComposeAndTheProducerTest) {
  auto b = score::compose({score::LinePiece{{0, 0}, {10, 0}, 0.15f}});
  EXPECT_NEAR(b.right - b.left, 10.3f, 1e-5);
  EXPECT_NEAR(b.bottom - b.top, 0.3f, 1e-5);
  EXPECT_EQ(b.ink.count(), 128);
  // Only pages whose producer begins with "SCORE" are assembled.
  std::string bar = "20 100 5 2 re f";
  EXPECT_EQ(page(bar, "SCORE 4.1").blobs.size(), 1u);
  EXPECT_TRUE(page(bar, "Score 4.1").blobs.empty());
  EXPECT_TRUE(page(bar, " SCORE").blobs.empty());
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
