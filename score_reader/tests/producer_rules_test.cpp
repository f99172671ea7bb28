// How a few producers' paths are painted: SCORE retraced and slanted strokes, dvipdfm thick rules,
// abcm2ps white fills and drawn accidentals, iText small closed curves.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <string>
#include <vector>

#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/pdf/observer.hpp"

using namespace score_reader::pdf;
using score_reader::primitives::PagePrimitives;

namespace {

struct Painted {
  Path path;
  bool stroked = false;
  bool filled = false;
};

// Keeps what the interpreter reports while it runs. A path that a producer's rule drops or holds
// back simply never arrives here, which is how the tests see it.
struct Recorder : Observer {
  std::vector<Painted> paints;
  int white_fills = 0;
  // Copies the path, so tests can inspect it after the run, when the reference passed in may no
  // longer be good.
  void painted(const Path& p, bool s, bool f, const std::optional<Box>&) override { paints.push_back({p, s, f}); }
  void white_fill(const Path&, const std::optional<Box>&) override { ++white_fills; }
  int strokes() const {
    int n = 0;
    for (const auto& p : paints) n += p.stroked;
    return n;
  }
  // Leaves out paths both filled and stroked, which strokes() already counts, so no path is
  // counted twice.
  int fills() const {
    int n = 0;
    for (const auto& p : paints) n += p.filled && !p.stroked;
    return n;
  }
};

// One run of the interpreter over `content` on a 612 by 792 page made by `producer`.
struct PageRun {
  // Members are destroyed in reverse order, so the document, primitives and recorder outlive the
  // interpreter declared after them. Keep in last.
  QPDF doc;
  PagePrimitives prims;
  std::vector<ObjRef> off;
  GlyphOverrides overrides;
  Recorder seen;
  std::unique_ptr<Interpreter> in;

  PageRun(const std::string& producer, const std::string& content,
          std::vector<score_reader::primitives::Blob>* plain_blobs = nullptr) {
    doc.emptyPDF();
    prims.page_size = {612, 792};
    // Set before the interpreter is made, because the producer's name decides which painting rules
    // apply.
    prims.producer = producer;
    in = std::make_unique<Interpreter>(doc, prims, off, overrides, P{0, 792}, P{612, 792}, false);
    // Must be set before run, which does all the painting. It points into this object, so a
    // PageRun has to stay where it was built.
    in->observer = &seen;
    in->plain_blobs = plain_blobs;
    in->run(content, Resources{}, Matrix{}, 0);
  }
};

// A closed 40 by 10 rectangle without a painting operator; each case appends f or S, so a fill and
// its retrace have identical points.
const std::string kSquare = "10 10 m 50 10 l 50 20 l 10 20 l h";

// A dropped stroke shows as 1 fill and 0 strokes. The 70 by 30 rectangle shares a corner with the
// fill but is another path, so its stroke stays. "made by SCORE" has the right letters, yet not at
// the start, and gets no special treatment.
TEST(ProducerRules, ScoreDropsStrokesThatRetraceTheLastFill) {
  struct Case {
    const char* producer;
    std::string content;
    int fills, strokes;
  };
  const std::vector<Case> cases = {
      {"SCORE 4.1", kSquare + " f 0 g " + kSquare + " S", 1, 0},
      // Other operators between the fill and its retrace change nothing.
      {"SCORE 4.1", kSquare + " f 0 0 1 1 re n 1 w " + kSquare + " S", 1, 0},
      {"SCORE 4.1", kSquare + " f 10 10 m 80 10 l 80 40 l 10 40 l h S", 1, 1},
      // The producer test is on the exact letters.
      {"Score 4.1", kSquare + " f " + kSquare + " S", 1, 1},
      {"made by SCORE", kSquare + " f " + kSquare + " S", 1, 1},
  };
  for (const Case& c : cases) {
    PageRun r(c.producer, c.content);
    EXPECT_EQ(r.seen.fills(), c.fills) << c.producer << " | " << c.content;
    EXPECT_EQ(r.seen.strokes(), c.strokes) << c.producer << " | " << c.content;
  }
}

// Keeping a stroke in score_strokes is in addition to painting it. A slant of 15 by 15 points is
// kept, while one 25 points across, a level one, or one from another producer is not.
TEST(ProducerRules, ScoreKeepsSmallSlantedStrokesForAssembly) {
  struct Case {
    const char* producer;
    const char* content;
    std::size_t kept;
  };
  const std::vector<Case> cases = {
      {"SCORE", "2 w 100 100 m 115 115 l S", 1},
      {"SCORE", "2 w 100 100 m 125 100 l 125 125 l S", 0},  // 25 points wide
      {"SCORE", "2 w 100 100 m 125 125 l S", 0},
      {"SCORE", "2 w 100 100 m 110 100 l S", 0},  // horizontal
      {"Acrobat", "2 w 100 100 m 115 115 l S", 0},
  };
  for (const Case& c : cases) {
    PageRun r(c.producer, c.content);
    ASSERT_EQ(r.in->score_strokes.size(), c.kept) << c.content;
    EXPECT_EQ(r.seen.strokes(), 1) << c.content;  // painted either way
    if (c.kept) {
      // One entry per kept stroke: its subpaths as lists of points, and half the line width, so "2
      // w" gives 1.
      const auto& [parts, hw] = r.in->score_strokes[0];
      EXPECT_FLOAT_EQ(hw, 1.0f);
      ASSERT_EQ(parts.size(), 1u);
      ASSERT_EQ(parts[0].size(), 2u);
      // Points measured from the page's top-left corner.
      EXPECT_FLOAT_EQ(parts[0][0].x, 100);
      // The y axis is flipped on the 792 point page: 792 − 100 = 692, and 792 − 115 = 677.
      EXPECT_FLOAT_EQ(parts[0][0].y, 692);
      EXPECT_FLOAT_EQ(parts[0][1].y, 677);
    }
  }
}

// A single level or upright segment of enough width is reported as a fill instead of a stroke.
// Width 2 along y = 100 from x 10 to 60 grows by 1 on either side, giving {10, 99, 60, 101}; the
// ends are not lengthened. Thin, slanted and two-segment strokes stay strokes. The producer's name
// may stand anywhere in the string but must be in lower case.
TEST(ProducerRules, DvipdfmThickRulesBecomeFilledRectangles) {
  struct Case {
    const char* producer;
    const char* content;
    bool filled;
    Box box;
  };
  const std::vector<Case> cases = {
      {"pdfTeX with dvipdfmx", "2 w 10 100 m 60 100 l S", true, {10, 99, 60, 101}},
      {"dvipdfmx (20220710)", "2 w 10 100 m 10 150 l S", true, {9, 100, 11, 150}},
      {"dvipdfmx (20220710)", "0.8 w 10 100 m 60 100 l S", false, {}},
      {"dvipdfmx (20220710)", "2 w 10 100 m 60 120 l S", false, {}},
      {"dvipdfmx (20220710)", "2 w 10 100 m 60 100 l 60 120 l S", false, {}},
      {"DVIPDFMX", "2 w 10 100 m 60 100 l S", false, {}},
  };
  for (const Case& c : cases) {
    PageRun r(c.producer, c.content);
    ASSERT_EQ(r.seen.paints.size(), 1u) << c.producer << " | " << c.content;
    const Painted& p = r.seen.paints[0];
    EXPECT_EQ(p.filled && !p.stroked, c.filled) << c.producer << " | " << c.content;
    if (c.filled) {
      ASSERT_TRUE(p.path.bbox);
      // This box is in the content's own coordinates, with y upwards, unlike the points in
      // score_strokes.
      EXPECT_EQ(*p.path.bbox, c.box);
      EXPECT_EQ(p.path.quads.size(), 1u);
    }
  }
}

// The two verticals are held back until it is known whether bars follow. If they do, one fill of
// four subpaths comes out, two verticals and two bars, whether the bars were filled or stroked. If
// something else follows, the verticals are released.
TEST(ProducerRules, Abcm2psDrawnAccidentalsAreAssembledIntoOneShape) {
  const std::string strokes = "0.5 w 10 100 m 10 110 l 12 100 m 12 110 l S ";
  const std::string bars = "9 103 m 13 104 l 13 105 l 9 104 l h f 9 106 m 13 107 l 13 108 l 9 107 l h f ";
  const std::string bar_stroke = "1.2 w 9.5 103.5 m 12.5 104.5 l 9.5 106.5 m 12.5 107.5 l S ";
  struct Case {
    const char* what;
    std::string content;
    int fills, strokes;
    uint32_t sign_subpaths;  // of the one shape, when there is one
    std::size_t vlines;
  };
  const std::vector<Case> cases = {
      {"two filled bars", strokes + bars, 1, 0, 4, 0},
      {"one stroke of both bars", strokes + bar_stroke, 1, 0, 4, 0},
      // A staff line closes the sign: its two strokes are painted alone, as two filled quads.
      {"a staff line after the strokes", strokes + "0.8 w 0 50 m 200 50 l S", 0, 1, 0, 2},
      // Verticals too far apart are no sign: the stroke is painted as it is.
      {"verticals 6 apart", "0.5 w 10 100 m 10 110 l 16 100 m 16 110 l S", 0, 1, 0, 2},
  };
  for (const Case& c : cases) {
    PageRun r("abcm2ps-8.14.13", c.content);
    EXPECT_EQ(r.seen.fills(), c.fills) << c.what;
    EXPECT_EQ(r.seen.strokes(), c.strokes) << c.what;
    // Verticals taken into a sign must not also count as lines, so this is 0 for a finished sign
    // and 2 when they were released or never held.
    EXPECT_EQ(r.prims.vlines.size(), c.vlines) << c.what;
    if (c.sign_subpaths) {
      ASSERT_EQ(r.seen.paints.size(), 1u);
      EXPECT_EQ(r.seen.paints[0].path.subpath_count, c.sign_subpaths) << c.what;
    }
    // Nothing may still be held when the content ends, or those strokes would be missing from the
    // page.
    EXPECT_FALSE(r.in->pending_sign.has_value()) << c.what;
  }
  // Elsewhere the verticals are a plain stroke.
  PageRun other("LilyPond", strokes + bars);
  // Both verticals belong to one S operator, hence one stroke, and the two bars are two separate
  // fills.
  EXPECT_EQ(other.seen.strokes(), 1);
  EXPECT_EQ(other.seen.fills(), 2);
}

// The white box, x 5 to 105 and y 95 to 105, wholly covers the black rule, x 10 to 90 and y 100 to
// 100.8. Under abcm2ps's rules the rule must survive it in hlines.
TEST(ProducerRules, Abcm2psWhiteFillsAreNeitherPaintedNorPaintedOut) {
  PageRun abc("abcm2ps-8.14.13", "0 g 10 100 80 0.8 re f 1 g 5 95 100 10 re f");
  EXPECT_EQ(abc.seen.white_fills, 0);
  EXPECT_EQ(abc.seen.fills(), 1);
  EXPECT_TRUE(abc.prims.painted_out.empty());
  EXPECT_EQ(abc.prims.hlines.size(), 1u);
  PageRun other("LilyPond", "0 g 10 100 80 0.8 re f 1 g 5 95 100 10 re f");
  EXPECT_EQ(other.seen.white_fills, 1);
  EXPECT_EQ(other.prims.painted_out.size(), 1u);
}

// A closed curve w wide and h high around (100, 100).
std::string oval(float w, float h) {
  auto f = [](float v) { return std::to_string(v); };
  const float x0 = 100, y0 = 100, x1 = 100 + w, ym = 100 + h / 2, y1 = 100 + h, xm = 100 + w / 2;
  // Four curves run from the left middle over the top, right and bottom and back. The painting
  // operator S must remain the last character, since another test swaps it for f.
  return "0.5 w " + f(x0) + " " + f(ym) + " m " + f(x0) + " " + f(y1) + " " + f(xm) + " " + f(y1) + " " + f(xm) + " " +
         f(y1) + " c " + f(x1) + " " + f(y1) + " " + f(x1) + " " + f(ym) + " " + f(x1) + " " + f(ym) + " c " + f(x1) +
         " " + f(y0) + " " + f(xm) + " " + f(y0) + " " + f(xm) + " " + f(y0) + " c " + f(x0) + " " + f(y0) + " " +
         f(x0) + " " + f(ym) + " " + f(x0) + " " + f(ym) + " c h S";
}

// A page read under abcm2ps's rules keeps beside its own filled shapes those the same page gives
// under no producer's rules: there a white fill paints a shape or erases those beneath it, and a
// drawn accidental's strokes and bars stay apart.
TEST(ProducerRules, Abcm2psRulesKeepThePlainShapesBeside) {
  std::string filled_oval = oval(8, 8);
  filled_oval.replace(filled_oval.size() - 1, 1, "f");
  const std::string accidental = "0.5 w 10 100 m 10 110 l 12 100 m 12 110 l S 9 103 m 13 104 l 13 105 l 9 104 l h f "
                                 "9 106 m 13 107 l 13 108 l 9 107 l h f ";
  struct Case {
    const char* what;
    std::string content;
    // The counts differ where the rules do. A white box drawn after a black shape erases it under
    // no producer's rules, giving 1 and 0; drawn before, it erases nothing, giving 1 and 1.
    std::size_t own, plain;  // filled shapes under abcm2ps's rules and under none
  };
  const std::vector<Case> cases = {
      {"a drawn accidental", accidental, 1, 0},
      {"a white round shape", "1 g " + filled_oval, 0, 1},
      {"a white box over a black round shape", "0 g " + filled_oval + " 1 g 90 90 30 30 re f", 1, 0},
      {"a white box before a black round shape", "1 g 90 90 30 30 re f 0 g " + filled_oval, 1, 1},
      {"an accidental, then a shape erased", accidental + "0 g " + filled_oval + " 1 g 90 90 30 30 re f", 2, 0},
  };
  for (const Case& c : cases) {
    std::vector<score_reader::primitives::Blob> kept;
    // One run under abcm2ps's rules fills both lists: its own shapes in prims.blobs and the plain
    // ones in kept, which is declared first so that it outlives the run.
    PageRun abc("abcm2ps (unlabelled)", c.content, &kept);
    PageRun plain("", c.content);
    EXPECT_EQ(abc.prims.blobs.size(), c.own) << c.what;
    EXPECT_EQ(plain.prims.blobs.size(), c.plain) << c.what;
    // Compares whole blobs in order, not just their number, with those of a run that has no
    // producer.
    EXPECT_EQ(kept, plain.prims.blobs) << c.what;
  }
}

TEST(ProducerRules, ITextSmallClosedCurvesAddABlob) {
  struct Case {
    const char* producer;
    float w, h;
    std::size_t added;
  };
  const std::vector<Case> cases = {
      {"iText 2.1.7", 8, 5, 1},
      {"iText 2.1.7", 5, 8, 0},   // taller than wide
      {"iText 2.1.7", 20, 5, 0},  // too wide
      {"itext", 8, 5, 0},
  };
  for (const Case& c : cases) {
    // The same curve under another producer is the baseline, so the case counts just the blobs the
    // rule adds.
    PageRun plain("Acrobat", oval(c.w, c.h));
    PageRun r(c.producer, oval(c.w, c.h));
    EXPECT_EQ(r.seen.strokes(), 1) << c.producer << " " << c.w << "x" << c.h;
    ASSERT_EQ(r.prims.blobs.size(), plain.prims.blobs.size() + c.added) << c.producer << " " << c.w << "x" << c.h;
    if (c.added) {
      // The added blob comes last. The size check above must be an ASSERT, as back() on an empty
      // list is undefined.
      const auto& b = r.prims.blobs.back();
      EXPECT_EQ(b.subpaths, 2);
      EXPECT_TRUE(b.curved);
      // Edges are fractions of the page, hence the factors 612 and 792. They include half of the
      // 0.5 line width: 100 − 0.25 = 99.75 and 108 + 0.25 = 108.25.
      EXPECT_NEAR(b.left * 612, 99.75, 1e-3);
      EXPECT_NEAR(b.right * 612, 108.25, 1e-3);
      EXPECT_NEAR(b.top * 792, 792 - 105.25, 1e-3);
      EXPECT_NEAR(b.bottom * 792, 792 - 99.75, 1e-3);
      EXPECT_TRUE(b.ink.lo != 0 || b.ink.hi != 0);
    }
  }
}

}  // namespace
