// Glyph outlines through the document's cache: reader choice from the font dictionary, Type 3
// procedures, the first request deciding an outline, and the filled shape of an outline.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "score_reader/src/pdf/fonts/shape_cache.hpp"
#include "score_reader/src/pdf/fonts/type3.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/pdf/score_pdf_impl.hpp"
#include "tests/support/pdf_builder.hpp"

using namespace score_reader::pdf;
using namespace score_reader::pdf::fonts;

namespace {

// A tiny TrueType font drawn for the fuzz seeds: glyph 1 is a 300 × 500 square, mapped from 'A'.
std::string seed_truetype() {
  auto b = test_pdf::read_file(std::string(TESSALINE_SOURCE_DIR) + "/tests/font_fuzz/corpus/truetype.ttf");
  return std::string(b.begin(), b.end());
}

ScorePdf load(const std::vector<uint8_t>& bytes) {
  auto pdf = ScorePdf::load(std::span<const uint8_t>(bytes.data(), bytes.size()));
  EXPECT_TRUE(pdf.has_value());
  return std::move(*pdf);
}

}  // namespace

TEST(Type3Glyphs, FilledPathsUnderTheProceduresTransforms) {
  struct Case {
    const char* procedure;
    std::vector<Seg> want;  // empty: no outline
  };
  const std::vector<Case> cases = {
      {"0 0 10 20 re f",
       {seg_move(0, 0), seg_line(10, 0), seg_line(10, 20), seg_line(0, 20), seg_close(), seg_close()}},
      {"0 0 m 5 0 l 5 5 l h f", {seg_move(0, 0), seg_line(5, 0), seg_line(5, 5), seg_close(), seg_close()}},
      {"0 0 m 5 5 l S", {}},
      {"0 0 m 5 5 l", {}},
      {"q 2 0 0 2 0 0 cm 1 1 m 2 1 l f Q 1 1 m 2 1 l f",
       {seg_move(2, 2), seg_line(4, 2), seg_close(), seg_move(1, 1), seg_line(2, 1), seg_close()}},
      {"Q Q 3 m 4 4 l f", {seg_move(3, 0), seg_line(4, 4), seg_close()}},
      {"1 1 m 2 2 3 3 v 4 4 5 5 y f",
       {seg_move(1, 1), seg_curve(1, 1, 2, 2, 3, 3), seg_curve(4, 4, 5, 5, 5, 5), seg_close()}},
      {"7 0 0 m /x 1 l f", {seg_move(0, 0), seg_line(0, 1), seg_close()}},
  };
  for (const Case& c : cases) {
    auto got = type3_glyph(c.procedure);
    if (c.want.empty())
      EXPECT_FALSE(got) << c.procedure;
    else
      EXPECT_EQ(got, c.want) << c.procedure;
  }
}

TEST(ShapeCache, ReadsTheProgramTheFontDictionaryNames) {
  std::string tt = seed_truetype();
  ASSERT_FALSE(tt.empty());
  std::vector<std::string> objs = {
      // 5: a simple TrueType font
      "<< /Type /Font /Subtype /TrueType /BaseFont /Seed /FontDescriptor 6 0 R >>",
      "<< /Type /FontDescriptor /FontFile2 7 0 R >>",
      test_pdf::stream(tt),
      // 8: FontFile2 that fails, FontFile3 that would read: nothing is read
      "<< /Type /Font /Subtype /TrueType /FontDescriptor 9 0 R >>",
      "<< /Type /FontDescriptor /FontFile2 10 0 R /FontFile3 7 0 R >>",
      test_pdf::stream("not a font"),
      // 11: a CID-keyed font with the TrueType program in FontFile3 and a CIDToGIDMap stream
      "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [12 0 R] >>",
      "<< /Type /Font /Subtype /CIDFontType2 /FontDescriptor 13 0 R /CIDToGIDMap 14 0 R >>",
      "<< /Type /FontDescriptor /FontFile3 7 0 R >>",
      test_pdf::stream(std::string("\0\2\0\2", 4)),
      // 15: Type 3 fonts, with six and with five matrix numbers
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /a 17 0 R /b 18 0 R >> >>",
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0] /CharProcs << /a 17 0 R >> >>",
      test_pdf::stream("0 0 100 100 re f"),
      test_pdf::stream("0 0 m 50 50 l S"),
  };
  ScorePdf pdf = load(test_pdf::one_page("", "", objs));
  QPDF& q = *pdf.impl().qpdf;
  ShapeCache cache;
  auto font = [&](int n) { return q.getObjectByID(n, 0); };

  auto a = cache.glyph(font(5), 0x41, std::nullopt, U'A');
  ASSERT_TRUE(a);
  EXPECT_EQ(a->segs.front(), seg_move(100, 0));
  EXPECT_EQ(a->print, glyph_print(*a)) << "the print is kept with the outline";
  EXPECT_FLOAT_EQ(a->matrix[0], 0.001f);
  EXPECT_FALSE(cache.glyph(font(5), 0x5A, std::nullopt, U'Z'));

  EXPECT_FALSE(cache.glyph(font(8), 0x41, std::nullopt, U'A'));

  // CIDs are glyph ids for a TrueType program in FontFile3, whatever the map says.
  auto cid1 = cache.glyph(font(11), 1, std::nullopt, std::nullopt);
  ASSERT_TRUE(cid1);
  EXPECT_EQ(cid1->segs, a->segs);

  auto t3 = cache.glyph(font(15), 97, std::string("a"), std::nullopt);
  ASSERT_TRUE(t3);
  EXPECT_EQ(t3->segs.size(), 6u);
  EXPECT_FALSE(cache.glyph(font(15), 98, std::string("b"), std::nullopt)) << "strokes only";
  EXPECT_FALSE(cache.glyph(font(15), 99, std::nullopt, std::nullopt)) << "no name";
  EXPECT_FALSE(cache.glyph(font(16), 97, std::string("a"), std::nullopt)) << "five matrix numbers";

  // The first request for a font and code decides: a later name does not change it.
  auto again = cache.glyph(font(15), 97, std::string("b"), std::nullopt);
  EXPECT_EQ(again.get(), t3.get());
}

TEST(GlyphShapes, BoxInkAndContoursOnThePage) {
  auto identity = [](P p) { return p; };
  const std::array<float, 4> frame{0, 100, 100, 100};
  GlyphOutline square{{seg_move(0, 0), seg_line(10, 0), seg_line(10, 20), seg_line(0, 20), seg_close()},
                      {1, 0, 0, 1, 10, 10}};
  auto b = glyph_blob(square, identity, frame);
  ASSERT_TRUE(b);
  EXPECT_FLOAT_EQ(b->left, 0.1f);
  EXPECT_FLOAT_EQ(b->right, 0.2f);
  EXPECT_FLOAT_EQ(b->top, 0.7f);  // y from 10 to 30, counted down from 100
  EXPECT_FLOAT_EQ(b->bottom, 0.9f);
  EXPECT_EQ(b->subpaths, 1);
  EXPECT_FALSE(b->curved);
  EXPECT_EQ(b->ink.count(), 128u);

  GlyphOutline flat{{seg_move(0, 0), seg_line(10, 0), seg_close()}, {1, 0, 0, 1, 0, 0}};
  EXPECT_FALSE(glyph_blob(flat, identity, frame)) << "zero height";
  GlyphOutline lone{{seg_move(3, 3)}, {1, 0, 0, 1, 0, 0}};
  EXPECT_FALSE(glyph_blob(lone, identity, frame));
  GlyphOutline empty;
  EXPECT_FALSE(glyph_blob(empty, identity, frame));
  EXPECT_EQ(glyph_print(empty), kEmptyPrint);
}
