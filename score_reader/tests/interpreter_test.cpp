// The content-stream interpreter on small hand-written pages: matrices, paths and clips, colours,
// saved states, the operation budget, marked content and text placement.
#include "score_reader/src/pdf/interpreter.hpp"

#include <gtest/gtest.h>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/interpreter_recorder.hpp"
#include "tests/support/pdf_builder.hpp"

using namespace score_reader::pdf;
using namespace interpreter_testing;

TEST(Interpreter, TransformationMatrix) {
  auto r = run("2 0 0 2 10 10 cm 1 1 m 3 1 l S 1 0 0 1 5 cm 0 0 m 1 0 l S 1 0 0 1 5 5 5 cm 0 0 m 1 0 l S");
  ASSERT_EQ(r.paths.size(), 3u);
  EXPECT_EQ(r.paths[0].path.subpaths[0][0], (P{12, 12}));
  EXPECT_EQ(r.paths[1].path.subpaths[0][0], (P{10, 10}));  // five numbers: ignored
  EXPECT_EQ(r.paths[2].path.subpaths[0][0], (P{10, 10}));  // seven numbers: ignored
  EXPECT_FLOAT_EQ(r.paths[0].path.line_width, 2.0f);       // 1 unit under a scale of 2
}

TEST(Interpreter, RectanglesCurvesAndClip) {
  auto r = run("10 re f 0 0 m 10 0 10 10 5 5 c 10 0 10 10 5 5 20 20 c S 0 0 m 4 4 v 30 30 y S");
  ASSERT_EQ(r.paths.size(), 3u);
  ASSERT_EQ(r.paths[0].path.subpaths.size(), 1u);
  for (const P& p : r.paths[0].path.subpaths[0]) EXPECT_EQ(p, (P{10, 0}));  // zero width and height
  const Path& c = r.paths[1].path;
  ASSERT_EQ(c.curves.size(), 2u);
  EXPECT_EQ(c.curves[0][1], (P{10, 0}));
  EXPECT_EQ(c.curves[0][2], (P{10, 10}));
  EXPECT_EQ(c.curves[0][3], (P{5, 5}));
  EXPECT_EQ(c.curves[1][1], (P{10, 0}));  // four pairs: read like y
  EXPECT_EQ(c.curves[1][2], (P{20, 20}));
  EXPECT_EQ(c.curves[1][3], (P{20, 20}));
  EXPECT_TRUE(c.has_curves);
  const Path& short_ops = r.paths[2].path;
  EXPECT_TRUE(short_ops.curves.empty());
  EXPECT_EQ(short_ops.current, (P{30, 30}));

  auto clip = run("q 10 10 50 50 re W n 0 0 m 100 0 l S Q 0 0 m 1 1 l S 0 0 5 5 re 20 20 5 5 re W n 0 0 m 1 1 l S");
  ASSERT_EQ(clip.paths.size(), 3u);
  EXPECT_EQ(clip.paths[0].clip, (Box{10, 10, 60, 60}));
  EXPECT_FALSE(clip.paths[1].clip.has_value());  // restored by Q
  EXPECT_FALSE(clip.paths[2].clip.has_value());  // two rectangles set no clip
}

TEST(Interpreter, FillColoursAndPaintedOutAreas) {
  struct Case {
    std::string colour;
    bool painted;
  };
  for (const Case& c :
       {Case{"1 g", false}, Case{"0.98 g", true}, Case{"1 1 1 rg", false}, Case{"1 1 rg", true},
        Case{"0 0 0 0 k", false}, Case{"1 g /Cs cs 0.5 scn", false}, Case{"1 g 0 G", false}, Case{"0 g", true}}) {
    auto r = run(c.colour + " 0 0 10 10 re f");
    EXPECT_EQ(r.paths.size(), c.painted ? 1u : 0u) << c.colour;
  }
  // A curved white fill is painted like any other.
  EXPECT_EQ(run("1 g 0 0 m 10 0 10 10 0 10 c f").paths.size(), 1u);
}

TEST(Interpreter, SavedStatesNestAThousandDeep) {
  auto bytes = test_pdf::read_file(test_pdf::fixture("nested-states.pdf"));
  auto pdf = ScorePdf::load(bytes);
  ASSERT_TRUE(pdf.has_value());
  Recorder r;
  pdf->page_made_by(0, "", false, &r);
  ASSERT_EQ(r.paths.size(), 1001u);
  EXPECT_EQ(r.paths[999].path.segments[0].b, (P{999, 10}));
  EXPECT_EQ(r.paths[1000].path.segments[0].b, (P{5, 5}));
  // Q without q and EMC without BMC are ignored.
  EXPECT_EQ(run("Q Q EMC 0 0 m 1 1 l S").paths.size(), 1u);
  // More saved states than are kept: balance survives past the cap.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "q ";
  deep += "2 0 0 2 0 0 cm ";
  for (int i = 0; i < 5000; ++i) deep += "Q ";
  deep += "0 0 m 3 3 l S";
  auto d = run(deep);
  ASSERT_EQ(d.paths.size(), 1u);
  EXPECT_EQ(d.paths[0].path.segments[0].b, (P{3, 3}));
}

TEST(Interpreter, OperationBudget) {
  // 1,333,334 strokes of three operations: the last one's line is the 4,000,001st operation.
  std::string content;
  content.reserve(14 * 1333334);
  for (int i = 0; i < 1333334; ++i) content += "0 0 m 1 1 l S\n";
  struct Counter : Observer {
    uint64_t paths = 0, operations = 0;
    void painted(const Path&, bool, bool, const std::optional<Box>&) override { ++paths; }
    void finished(uint64_t ops) override { operations = ops; }
  } counter;
  auto pdf = ScorePdf::load(test_pdf::one_page("", content));
  ASSERT_TRUE(pdf.has_value());
  pdf->page_made_by(0, "", false, &counter);
  EXPECT_EQ(counter.paths, 1333333u);
  EXPECT_EQ(counter.operations, kOperationBudget + 1);
}

TEST(Interpreter, HostilePagesEndWithinTheBudget) {
  for (const char* name : {"hostile-many-operators.pdf", "hostile-deep-forms.pdf", "hostile-huge-stream.pdf"}) {
    auto pdf = ScorePdf::load(test_pdf::read_file(test_pdf::fixture(name)));
    ASSERT_TRUE(pdf.has_value()) << name;
    Recorder r;
    auto prims = pdf->page_made_by(0, "", false, &r);
    EXPECT_LE(r.operations, kOperationBudget + 1) << name;
    if (std::string(name) == "hostile-deep-forms.pdf") {
      EXPECT_EQ(r.paths.size(), 255u);  // 8 form levels
    }
    if (std::string(name) == "hostile-huge-stream.pdf") {
      EXPECT_EQ(r.operations, 0u);  // over 64 MiB
    }
    if (std::string(name) == "hostile-many-operators.pdf") {
      EXPECT_EQ(r.operations, kOperationBudget + 1);
    }
  }
}

TEST(Interpreter, MarkedContentHidesOffGroups) {
  std::vector<std::string> extra = {"<< /Type /OCG /Name (Off) >>", "<< /Type /OCG /Name (On) >>",
                                    "<< /Type /OCMD /OCGs [6 0 R 7 0 R] /P /AllOn >>"};
  std::string res = "<< /Font << /F1 5 0 R >> /Properties << /Off 6 0 R /On 7 0 R /Md 8 0 R >> >>";
  auto bytes = test_pdf::build(
      {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R 7 0 R] /D << /OFF [6 0 R] >> >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources " + res + " >>",
       test_pdf::stream("/OC /Off BDC 0 0 m 1 1 l S EMC /OC /On BDC 0 0 m 2 2 l S EMC "
                        "/Span BMC 0 0 m 3 3 l S EMC /OC /Md BDC 0 0 m 4 4 l S EMC "
                        "/OC /Off BDC /Tx BMC 0 0 m 5 5 l S EMC 0 0 m 6 6 l S EMC 0 0 m 7 7 l S"),
       kFont, extra[0], extra[1], extra[2]});
  auto pdf = ScorePdf::load(bytes);
  ASSERT_TRUE(pdf.has_value());
  ASSERT_EQ(pdf->off_groups().size(), 1u);
  Recorder r;
  pdf->page_made_by(0, "", false, &r);
  std::vector<float> ends;
  for (const auto& p : r.paths) ends.push_back(p.path.segments[0].b.x);
  EXPECT_EQ(ends, (std::vector<float>{2, 3, 7}));
}

TEST(Interpreter, TextPlacementAndMatrixAdvance) {
  // Widths: A 500, B 250, C 0 (advances 0, placed as 0.5 em); other codes 0.5 em.
  auto r =
      run("BT /F1 10 Tf 20 30 Td (AB) Tj (C) Tj (D) Tj ET "
          "BT /F1 10 Tf 200 Tz 0 0 Td (AA) Tj ET "
          "BT /F1 10 Tf 100 Tz 2 Tc 0 50 Td [(A) -1000 (B)] TJ ET "
          "BT /F1 10 Tf 0 Tc 3 Tr 0 60 Td (A) Tj 0 Tr (B) Tj ET "
          "BT /F1 10 Tf 1.0 Tr 0 70 Td (A) Tj ET");
  ASSERT_EQ(r.shows.size(), 7u);
  auto x_of = [&](std::size_t show, std::size_t code) { return r.shows[show].second[code].origin.x; };
  EXPECT_FLOAT_EQ(x_of(0, 0), 20);
  EXPECT_FLOAT_EQ(x_of(0, 1), 25);
  EXPECT_FLOAT_EQ(r.shows[0].second[1].origin.y, 30);
  EXPECT_FLOAT_EQ(x_of(1, 0), 27.5f);  // after A and B
  EXPECT_FLOAT_EQ(r.shows[1].second[0].width, 0.5f);
  EXPECT_FLOAT_EQ(x_of(2, 0), 27.5f);       // C advanced by 0
  EXPECT_FLOAT_EQ(x_of(3, 1), 10);          // horizontal scaling doubles the advance
  EXPECT_FLOAT_EQ(x_of(4, 1), 5 + 2 + 10);  // A, char spacing, then the -1000 adjustment
  // Render mode 3 records nothing but the text matrix still advances.
  EXPECT_EQ(r.shows[5].second.size(), 1u);
  EXPECT_FLOAT_EQ(x_of(5, 0), 5);
  EXPECT_EQ(r.shows[5].second[0].raw, uint32_t('B'));
  EXPECT_FLOAT_EQ(r.shows[6].second[0].origin.y, 70);  // Tr 1.0 (a real) reads as 0: visible
}
