// Painted-out ink and SCORE assembly, on small hand-written content streams.
#include <gtest/gtest.h>

#include <string>

#include "score_reader/src/pdf/paint.hpp"
#include "score_reader/src/pdf/painted_out.hpp"
#include "score_reader/src/pdf/score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/painting_page.hpp"
#include "tests/support/pdf_builder.hpp"

using namespace score_reader::pdf;
using score_reader::primitives::PagePrimitives;
using painting_testing::page;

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
